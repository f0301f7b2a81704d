import { memo } from "react";
import type { StatementWords } from "../../domain/documents/statementText";
import type { PanelStatementRow, TableLine } from "./statementRows";

/** Drawn again only when its lines or state change: a statement may hold thousands of rows. */
export const StatementTable = memo(function StatementTable(props: {
  lines: TableLine[];
  words: StatementWords;
  busy: boolean;
  onVoid: ((row: PanelStatementRow, label: string) => void) | null;
}) {
  const { lines, words } = props;
  return (
    <table className="statement-table">
      <thead>
        <tr>
          <th>التاريخ</th>
          <th>البيان</th>
          <th>{words.up}</th>
          <th>{words.down}</th>
          <th>الرصيد</th>
        </tr>
      </thead>
      <tbody>
        {lines.map((line) => {
          if (line.kind === "opening")
            return (
              <tr key="opening" className="statement-opening">
                <td />
                <td>رصيد سابق</td>
                <td />
                <td />
                <td>{line.balance}</td>
              </tr>
            );
          if (line.kind === "item")
            return (
              <tr key={line.key} className="statement-item">
                <td />
                <td>{line.text}</td>
                <td dir="ltr">{line.amount}</td>
                <td />
                <td />
              </tr>
            );
          const voidable = line.voidable;
          return (
            <tr key={line.key}>
              <td>
                {line.day}
                <small>{line.time}</small>
              </td>
              <td>
                {line.text}
                {voidable && props.onVoid && (
                  <button
                    type="button"
                    className="ghost-button"
                    disabled={props.busy}
                    onClick={() => props.onVoid?.(voidable, voidable.label)}
                  >
                    إلغاء
                  </button>
                )}
              </td>
              <td dir="ltr">{line.up}</td>
              <td dir="ltr" className="credit">
                {line.down}
              </td>
              <td>{line.balance}</td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
});
