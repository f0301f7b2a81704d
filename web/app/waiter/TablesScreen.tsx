// Every table as a button: busy ones dark with their order, free ones "فارغة".
import { formatMoney } from "../format/format";
import { waitedText } from "../format/waitedText";
import { WaiterBar } from "./WaiterBar";
import { minutesSince } from "./waiterDraft";
import type { WaiterData } from "./useWaiterData";

interface TablesScreenProps {
  data: WaiterData;
  onOpen(tableNo: number): void;
}

export function TablesScreen({ data, onOpen }: TablesScreenProps) {
  const { menu, tables, error } = data;
  // Minutes by the till's clock: a phone set a year ahead still says how long a table has waited.
  const now = Date.now() - data.aheadMs;
  return (
    <main className="wtr">
      <WaiterBar error={error} onRefresh={data.reloadAll}>
        <h1 className="wtr-title">{menu?.shop.name || "Dafrel"}</h1>
      </WaiterBar>
      {!menu || !tables ? (
        !error && <p className="wtr-loading">جارٍ التحميل…</p>
      ) : tables.length === 0 ? (
        <div className="wtr-empty">
          <strong>لا طاولات بعد</strong>
          <p>
            يكتب صاحب المحل عدد الطاولات في كمبيوتر الكاشير: الإعدادات ← «الطاولات وأجهزة الويتر».
          </p>
        </div>
      ) : (
        <div className="wtr-tables">
          {tables.map(({ no, order }) => (
            <button
              key={no}
              type="button"
              className={`wtr-table${order ? " wtr-table-busy" : ""}`}
              onClick={() => onOpen(no)}
            >
              <span className="wtr-table-no">{no}</span>
              {order ? (
                <>
                  <span>{order.order_no != null ? `طلب ${order.order_no}` : "مفتوحة"}</span>
                  <span>{formatMoney(order.total)}</span>
                  <span>{waitedText(minutesSince(order.updated_at, now), { since: true })}</span>
                </>
              ) : (
                <span>فارغة</span>
              )}
            </button>
          ))}
        </div>
      )}
    </main>
  );
}
