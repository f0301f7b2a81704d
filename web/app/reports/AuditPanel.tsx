import { ShieldCheck } from "lucide-react";
import type { AuditRow } from "../../backend/audit/auditRows";
import { auditActionLabel, auditReasonShown } from "../../domain/audit/auditLabels";
import { formatDateTime, formatMoney } from "../format/format";
import { type DbCall, failureText } from "../products/productsPageProps";
import { useLatestAnswer } from "../shared/useLatestAnswer";
import { NotLoaded } from "../ui/NotLoaded";

interface AuditPanelProps {
  dbCall: DbCall;
  /** The loaded invoices, expenses and debt movements: a change means new audit rows. */
  refreshKeys: readonly unknown[];
}

/** The last 50 things done in the shop, newest first. */
export function AuditPanel({ dbCall, refreshKeys }: AuditPanelProps) {
  const answer = useLatestAnswer(
    () => dbCall("getAuditLog", { limit: 50 }),
    [dbCall, ...refreshKeys],
  );
  if (answer.kind === "failed") console.info("[dafrel] audit log not read", answer.error);

  return (
    <section className="panel audit-panel">
      <div className="panel-title">
        <ShieldCheck size={18} aria-hidden="true" /> سجل التدقيق
      </div>
      {answer.kind === "ready" ? (
        <AuditRows rows={answer.value} />
      ) : (
        <NotLoaded
          failure={
            answer.kind === "failed" ? failureText(answer.error, "تعذّرت قراءة السجل") : null
          }
          onRetry={answer.retry}
        />
      )}
    </section>
  );
}

function AuditRows({ rows }: { rows: readonly AuditRow[] }) {
  if (rows.length === 0) return <div className="empty-state compact">لا توجد عمليات بعد</div>;
  return (
    <div className="table-wrap">
      <table>
        <thead>
          <tr>
            <th>العملية</th>
            <th>المستخدم</th>
            <th>على</th>
            <th>القيمة</th>
            <th>الوقت</th>
          </tr>
        </thead>
        <tbody>
          {rows.map((row) => {
            const reason = auditReasonShown(row.action, row.reason);
            return (
              <tr key={row.id}>
                <td>{auditActionLabel(row.action)}</td>
                <td>{row.user_name || "-"}</td>
                <td>
                  {row.target || "-"}
                  {reason && (
                    <>
                      <br />
                      <small>{reason}</small>
                    </>
                  )}
                </td>
                <td>{row.amount === null ? "-" : formatMoney(row.amount)}</td>
                <td>{formatDateTime(row.created_at)}</td>
              </tr>
            );
          })}
        </tbody>
      </table>
    </div>
  );
}
