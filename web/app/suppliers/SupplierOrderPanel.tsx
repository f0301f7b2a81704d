import { Copy, MessageCircle } from "lucide-react";
import { useState } from "react";
import { openWhatsApp } from "../shared/openWhatsApp";
import { suggestedOrderQty, supplierOrderText } from "../../domain/purchasing/supplierOrder";
import { whatsappLink, whatsappNumber } from "../../domain/shareLinks";
import { formatMoney, formatNumber, formatShortDay } from "../format/format";
import { NotLoaded } from "../ui/NotLoaded";
import { NumberInput } from "../ui/NumberInput";
import { QTY_BOUNDS } from "../ui/typedNumber";
import type { SupplierPanelProps } from "./supplierPanelProps";
import { useSuppliedProducts } from "./useSuppliedProducts";

/** What the supplier delivers, with a suggested order sent on WhatsApp or copied. */
export function SupplierOrderPanel({
  supplier,
  dbCall,
  notify,
  shopName,
}: Omit<SupplierPanelProps, "products"> & { shopName: string | null }) {
  const { supplied, failure, retry } = useSuppliedProducts(dbCall, supplier.id, notify);
  const [orders, setOrders] = useState<Record<string, number>>({});

  if (supplied === null) return <NotLoaded failure={failure} onRetry={retry} />;
  if (supplied.length === 0) {
    return (
      <div className="empty-state compact">
        لم يصل من هذا المورد شيء بعد. سجّل أول توريد منه، فتظهر هنا أصنافه بأسعارها.
      </div>
    );
  }

  const qtyOf = (p: (typeof supplied)[number]) => orders[p.product_id] ?? suggestedOrderQty(p);
  const lines = supplied.map((p) => ({ name: p.name, unit: p.unit, qty: qtyOf(p) }));
  const anything = lines.some((line) => line.qty > 0);
  const message = supplierOrderText(supplier.name, shopName, lines);

  const send = () => {
    if (!anything) return notify("اكتب كمية صنف واحد على الأقل", "err");
    const number = whatsappNumber(supplier.phone);
    if (!number) return notify("أضف رقم هاتف المورد أولًا", "err");
    void openWhatsApp(whatsappLink(number, message), notify);
  };
  const copy = async () => {
    if (!anything) return notify("اكتب كمية صنف واحد على الأقل", "err");
    try {
      await navigator.clipboard.writeText(message);
      notify("نُسخت الطلبية: الصقها في المحادثة");
    } catch (error) {
      notify(error instanceof Error && error.message ? error.message : "تعذّر النسخ", "err");
    }
  };

  return (
    <div className="supplier-order">
      <div className="table-wrap">
        <table>
          <thead>
            <tr>
              <th>الصنف</th>
              <th>آخر سعر</th>
              <th>آخر توريد</th>
              <th>المخزون الآن</th>
              <th>الطلبية</th>
            </tr>
          </thead>
          <tbody>
            {supplied.map((p) => {
              const low = p.track_stock && p.qty <= p.min_qty;
              return (
                <tr key={p.product_id} className={low ? "low-row" : undefined}>
                  <td>
                    <strong>{p.name}</strong>
                    <small>
                      {" "}
                      {p.times} {p.times > 1 ? "مرات" : "مرة"} · {formatNumber(p.total_qty)}{" "}
                      {p.unit ?? ""}
                    </small>
                  </td>
                  <td>{formatMoney(p.last_cost)}</td>
                  <td>{formatShortDay(p.last_at)}</td>
                  <td>
                    {p.track_stock ? (
                      <>
                        {formatNumber(p.qty)} {p.unit ?? ""}
                        {low && <small> ناقص (الحد {formatNumber(p.min_qty)})</small>}
                      </>
                    ) : (
                      <small>بلا مخزون</small>
                    )}
                  </td>
                  <td>
                    <NumberInput
                      aria-label={`طلبية ${p.name}`}
                      value={qtyOf(p)}
                      {...QTY_BOUNDS}
                      onValue={(qty) =>
                        setOrders((current) => ({ ...current, [p.product_id]: qty }))
                      }
                    />
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
      {anything && <pre className="order-message">{message}</pre>}
      <div className="button-grid">
        <button type="button" className="primary-button" onClick={send}>
          <MessageCircle size={16} aria-hidden="true" /> أرسل الطلبية على واتساب
        </button>
        <button type="button" className="ghost-button" onClick={() => void copy()}>
          <Copy size={16} aria-hidden="true" /> نسخ النص
        </button>
      </div>
    </div>
  );
}
