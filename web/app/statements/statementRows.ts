// The statement as the panel gets it from either action, and the lines of its table.
import { numbersInOrder } from "../../domain/isolates";
import {
  balanceCell,
  slashDate,
  statementFigure,
  statementItemAmount,
  statementItemText,
  timeHHMM,
  type StatementItem,
  type StatementWords,
} from "../../domain/documents/statementText";

export interface PanelStatementRow {
  id: number;
  date: string;
  label: string;
  note: string | null;
  debit: number;
  credit: number;
  balance: number;
  items: StatementItem[];
  /** Supplier statements: the purchase a row concerns, and whether it was voided. */
  purchase_id?: string | null;
  voided?: boolean;
}

export interface PanelStatement {
  client: { id?: string | number; name: string; phone?: string | null };
  from: string | null;
  to: string | null;
  opening: number;
  debit: number;
  credit: number;
  closing: number;
  rows: PanelStatementRow[];
}

export type TableLine =
  | { kind: "opening"; balance: string }
  | {
      kind: "row";
      key: number;
      day: string;
      time: string;
      text: string;
      up: string;
      down: string;
      balance: string;
      voidable: PanelStatementRow | null;
    }
  | { kind: "item"; key: string; text: string; amount: string };

export function tableLines(
  statement: PanelStatement,
  words: StatementWords,
  withItems: boolean,
): TableLine[] {
  const lines: TableLine[] = [];
  if (statement.from)
    lines.push({ kind: "opening", balance: words.balanceText(statement.opening) });
  for (const row of statement.rows) {
    const voided = row.purchase_id && row.voided ? " (أُلغي)" : "";
    lines.push({
      kind: "row",
      key: row.id,
      day: slashDate(row.date),
      time: timeHHMM(row.date),
      text: (row.note ? `${row.label} — ${numbersInOrder(row.note)}` : row.label) + voided,
      up: statementFigure(row.debit),
      down: statementFigure(row.credit),
      balance: balanceCell(row.balance, words),
      voidable: row.purchase_id && !row.voided ? row : null,
    });
    if (!withItems) continue;
    row.items.forEach((item, i) =>
      lines.push({
        kind: "item",
        key: `${row.id}:${i}`,
        text: `• ${statementItemText(item)}`,
        amount: statementItemAmount(item),
      }),
    );
  }
  return lines;
}
