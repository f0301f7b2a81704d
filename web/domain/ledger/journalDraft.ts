/** The manual journal entry form's lines, sums and the rule for when it may be saved. */

export interface DraftLine {
  account: string;
  debit: number;
  credit: number;
}

export const TOLERANCE = 0.005;

export const emptyLine = (): DraftLine => ({ account: "", debit: 0, credit: 0 });

const cents = (n: number) => Math.round(n * 100) / 100;

/** Typing on one side of a line clears the other: a line is a debit or a credit, never both. */
export function withSide(line: DraftLine, side: "debit" | "credit", amount: number): DraftLine {
  const value = Number.isFinite(amount) && amount > 0 ? amount : 0;
  return side === "debit"
    ? { ...line, debit: value, credit: 0 }
    : { ...line, credit: value, debit: 0 };
}

const hasAmount = (line: DraftLine) => line.debit > 0 || line.credit > 0;

export function draftSums(lines: readonly DraftLine[]): { debit: number; credit: number } {
  return {
    debit: cents(lines.reduce((sum, line) => sum + line.debit, 0)),
    credit: cents(lines.reduce((sum, line) => sum + line.credit, 0)),
  };
}

/** The difference to show, when the debits are above 0 and the sides differ. */
export function unbalancedBy(lines: readonly DraftLine[]): number | null {
  const { debit, credit } = draftSums(lines);
  const difference = Math.abs(debit - credit);
  return debit > 0 && difference >= TOLERANCE ? cents(difference) : null;
}

export function canSaveDraft(memo: string, lines: readonly DraftLine[]): boolean {
  const { debit, credit } = draftSums(lines);
  return (
    memo.trim() !== "" &&
    debit > 0 &&
    Math.abs(debit - credit) < TOLERANCE &&
    lines.every((line) => !hasAmount(line) || line.account !== "")
  );
}

/** What is sent: only the lines with an amount. */
export function linesToPost(lines: readonly DraftLine[]): DraftLine[] {
  return lines.filter(hasAmount).map(({ account, debit, credit }) => ({ account, debit, credit }));
}
