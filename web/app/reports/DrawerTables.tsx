import type { DrawerAnswer, DrawerCountRecord } from "../../backend/drawer/drawerActions";
import { formatMoney } from "../format/format";
import { drawerTime, signedMoney } from "./drawerText";

export function DrawerUserTable({ rows }: { rows: DrawerAnswer["by_user"] }) {
  if (rows.length === 0)
    return <div className="empty-state compact">لا حركة نقدية بعد في هذه الفترة.</div>;
  return (
    <div className="table-wrap drawer-users">
      <table>
        <thead>
          <tr>
            <th>من</th>
            <th>مبيعات نقدية</th>
            <th>دفعات ديون</th>
            <th>فرق التعديل</th>
            <th>إرجاع وإلغاء</th>
            <th>الصافي</th>
          </tr>
        </thead>
        <tbody>
          {rows.map((row) => (
            <tr key={row.user_id}>
              <td>{row.name}</td>
              <td>{signedMoney(row.sales)}</td>
              <td>{signedMoney(row.debt_payments)}</td>
              <td>{signedMoney(row.amends, true)}</td>
              <td>{signedMoney(row.refunds)}</td>
              <td>
                <strong>{signedMoney(row.net)}</strong>
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

export function DrawerCountList({ counts }: { counts: DrawerCountRecord[] }) {
  if (counts.length === 0) return null;
  return (
    <>
      <div className="panel-title">آخر عدّات الصندوق</div>
      <div className="table-wrap drawer-counts">
        <table>
          <thead>
            <tr>
              <th>الوقت</th>
              <th>سلّمه</th>
              <th>المتوقع</th>
              <th>عُدّ</th>
              <th>الفرق</th>
              <th>أُخذ</th>
            </tr>
          </thead>
          <tbody>
            {counts.map((count) => (
              <tr key={count.id}>
                <td>
                  {drawerTime(count.until)}
                  {count.note && (
                    <>
                      <br />
                      <small>{count.note}</small>
                    </>
                  )}
                </td>
                <td>{count.holder_name}</td>
                <td>{formatMoney(count.expected)}</td>
                <td>{formatMoney(count.counted)}</td>
                <td>
                  {count.difference === 0 ? (
                    <span className="ok">مطابق</span>
                  ) : (
                    <span className={count.difference < 0 ? "short" : "over"}>
                      {signedMoney(count.difference, true)}
                    </span>
                  )}
                </td>
                <td>{formatMoney(count.taken)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </>
  );
}
