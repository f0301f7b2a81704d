import { X } from "lucide-react";
import type { TableOrder } from "../../backend/tables/tableOrderRecords";
import { ORDER_TYPE_LABELS, ORDER_TYPES } from "../../domain/orderTypes";
import { countedText, ROUNDS } from "../../domain/countedNoun";
import { formatMoney, formatNumber } from "../format/format";
import { ChoiceChips } from "../ui/ChoiceChips";
import type { Restaurant } from "./useRestaurant";
import { roundPieces } from "../../domain/measuredUnits";
import { freeTables } from "./tableOrders";
import { payWaits, useCartWork } from "./usePosCart";

export function TablesStrip({ restaurant, owner }: { restaurant: Restaurant; owner: boolean }) {
  if (restaurant.tables.length === 0) return null;
  return (
    <div className="pos-strip" role="group" aria-label="طاولات تنتظر الدفع">
      <strong className="pos-strip-title">طاولات تنتظر الدفع</strong>
      <div className="pos-strip-items">
        {restaurant.tables.map((order: TableOrder) => (
          <div
            key={order.id}
            className={restaurant.table?.id === order.id ? "pos-table on" : "pos-table"}
          >
            <button
              type="button"
              className="pos-table-pick"
              onClick={() => void restaurant.pickWaiting(order)}
            >
              <strong>طاولة {order.table_no}</strong>
              <span>{formatMoney(order.total)}</span>
              <small>
                {order.order_no !== null && `طلب ${order.order_no}`}
                {order.rounds > 1 && ` · ${countedText(order.rounds, ROUNDS)}`}
              </small>
            </button>
            {owner && (
              <button
                type="button"
                className="icon-button pos-table-cancel"
                aria-label={`إلغاء طاولة ${order.table_no}`}
                onClick={() => void restaurant.cancel(order)}
              >
                <X size={14} aria-hidden="true" />
              </button>
            )}
          </div>
        ))}
      </div>
    </div>
  );
}

interface OrderControlsProps {
  restaurant: Restaurant;
  tableCount: number;
  owner: boolean;
  onOpenSettings: () => void;
}

export function OrderControls({
  restaurant,
  tableCount,
  owner,
  onOpenSettings,
}: OrderControlsProps) {
  const { table, orderType } = restaurant;
  // An order already on a table keeps its type; only a new order chooses.
  const existing = table !== null && table.id !== "";
  return (
    <div className="pos-order">
      {!existing && (
        <ChoiceChips
          label="نوع الطلب"
          className="pos-order-types"
          value={orderType}
          options={ORDER_TYPES.map((type) => [type, ORDER_TYPE_LABELS[type]] as const)}
          onChange={restaurant.setOrderType}
        />
      )}
      {!existing && orderType === "dine_in" && tableCount > 0 && table === null && (
        <div className="pos-free-tables" role="group" aria-label="الطاولة">
          <small>الطاولة</small>
          {freeTables(tableCount, restaurant.tables).map((tableNo) => (
            <button
              key={tableNo}
              type="button"
              className="chip"
              onClick={() => restaurant.chooseTable(tableNo)}
            >
              {tableNo}
            </button>
          ))}
        </div>
      )}
      {!existing && table !== null && (
        <button type="button" className="ghost-button" onClick={restaurant.dropTable}>
          غيّر الطاولة
        </button>
      )}
      {!existing && orderType === "dine_in" && tableCount === 0 && owner && (
        <button type="button" className="ghost-button" onClick={onOpenSettings}>
          لطلب برقم طاولة: اكتب عدد الطاولات في الإعدادات
        </button>
      )}
    </div>
  );
}

interface SendRoundButtonProps {
  restaurant: Restaurant;
  kitchenScreen: boolean;
  /** Whose cart it sends: it waits with the pay buttons. */
  userKey: string;
}

/** Sends a table's new lines; it stands with the totals, so it never scrolls out of view. */
export function SendRoundButton({ restaurant, kitchenScreen, userKey }: SendRoundButtonProps) {
  const busy = payWaits(useCartWork(userKey));
  const { table, toSend } = restaurant;
  if (table === null || toSend.length === 0) return null;
  return (
    <button
      type="button"
      className="primary-button pos-send"
      disabled={busy || restaurant.sending}
      onClick={() => void restaurant.send()}
    >
      {`${kitchenScreen ? "أرسل إلى المطبخ" : "احفظ على الطاولة"} (${formatNumber(roundPieces(toSend))})`}
    </button>
  );
}
