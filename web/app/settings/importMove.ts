/**
 * A whole file moved in slices: each slice is one import call, so a sale pressed meanwhile waits
 * for one slice at most. A slice sent again adds nothing (what it brought is found by code, name
 * or phone), so a move cut short is finished by moving the same file again.
 */
import type { ClientImportAnswer } from "../../backend/import/clientImport";
import type { ProductImportAnswer } from "../../backend/import/productImport";
import { fromMinor } from "../../domain/money";

/** Rows per call: a slice's transaction stays short beside a sale. */
export const SLICE_ROWS = 2000;

/** An item the backend refused, by its row in the file. */
export interface RefusedRow {
  row: number;
  reason: string;
}

export interface ProductMoveAnswer extends Omit<ProductImportAnswer, "invalid"> {
  invalid: RefusedRow[];
}

export interface ClientMoveAnswer extends Omit<ClientImportAnswer, "invalid"> {
  invalid: RefusedRow[];
  opening: number;
}

interface MoveOptions<A> {
  /** The candidates and the file row of each. */
  items: readonly unknown[];
  itemRows: readonly number[];
  send: (slice: unknown[]) => Promise<A>;
  /** Items moved so far, after each slice. */
  progress?: (moved: number) => void;
  sliceRows?: number;
}

/** Sends the slices one after another; the answers with where each slice began. */
async function moveSlices<A extends { invalid: { index: number; reason: string }[] }>({
  items,
  itemRows,
  send,
  progress,
  sliceRows = SLICE_ROWS,
}: MoveOptions<A>): Promise<{ answers: A[]; invalid: RefusedRow[] }> {
  const answers: A[] = [];
  const invalid: RefusedRow[] = [];
  for (let from = 0; from < items.length; from += sliceRows) {
    const answer = await send(items.slice(from, from + sliceRows));
    answers.push(answer);
    for (const { index, reason } of answer.invalid) {
      invalid.push({ row: itemRows[from + index] ?? from + index + 1, reason });
    }
    progress?.(Math.min(items.length, from + sliceRows));
  }
  return { answers, invalid };
}

const sum = <A>(answers: readonly A[], field: (answer: A) => number) =>
  answers.reduce((total, answer) => total + field(answer), 0);

export async function moveProducts(
  options: MoveOptions<ProductImportAnswer>,
): Promise<ProductMoveAnswer> {
  const { answers, invalid } = await moveSlices(options);
  return {
    added: sum(answers, (answer) => answer.added),
    updated: sum(answers, (answer) => answer.updated),
    skipped: sum(answers, (answer) => answer.skipped),
    invalid,
  };
}

export async function moveClients(
  options: MoveOptions<ClientImportAnswer & { opening: number }>,
): Promise<ClientMoveAnswer> {
  const { answers, invalid } = await moveSlices(options);
  const openingMinor = sum(answers, (answer) => answer.opening_minor);
  return {
    added: sum(answers, (answer) => answer.added),
    skipped: sum(answers, (answer) => answer.skipped),
    invalid,
    opening_minor: openingMinor,
    opening: fromMinor(openingMinor),
  };
}
