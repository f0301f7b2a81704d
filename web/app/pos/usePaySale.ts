// Paying: the checks before the call, the call, and what a saved or failed sale changes.
import { useRef, useState } from "react";
import { dbCall, desktopCall } from "../../boot/desktopCall";
import type { OrderType } from "../../domain/orderTypes";
import type { PageProps } from "../root/pageProps";
import type { CartState } from "./cartMemory";
import { cartAfterSale } from "./cartMemory";
import type { CartSummary } from "./cartSummary";
import { buildSale, EMPTY_CART, type PaymentMethod } from "./saleBuilder";

interface PaySaleDeps {
  props: PageProps;
  cart: CartState;
  summary: CartSummary;
  orderType: OrderType | null;
  updateCart: (change: (cart: CartState) => CartState) => void;
  /** The cart as the last change left it. */
  readCart: () => CartState;
  openDetails: () => void;
  reloadOffers: () => void;
  /** After a sale the cart column, not the window, goes back to its top. */
  scrollCartToTop: () => void;
  /** Restaurant: sends unsent lines of an open table first; answers the order to pay, or null to stop. */
  settleTable?: () => Promise<{ id: string; version: number } | null | undefined>;
  onTableFailure?: (code: string | undefined) => void;
  afterSaved?: () => void;
}

function errorCode(error: unknown): string | undefined {
  const code = error && typeof error === "object" ? (error as { code?: unknown }).code : undefined;
  return typeof code === "string" ? code : undefined;
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message.trim() : "";
}

export function usePaySale(deps: PaySaleDeps) {
  const [busy, setBusy] = useState(false);
  const running = useRef(false);
  const latest = useRef(deps);
  latest.current = deps;

  const pay = async (payment: PaymentMethod) => {
    const { props, cart, updateCart } = latest.current;
    const { notify } = props;
    if (running.current) return;
    if (cart.lines.length === 0) {
      notify(EMPTY_CART, "err");
      return;
    }
    if (payment === "debt" && (!cart.customerName.trim() || !cart.customerPhone.trim())) {
      latest.current.openDetails();
      notify("اكتب اسم الزبون وهاتفه للبيع الآجل", "err");
      return;
    }
    running.current = true;
    setBusy(true);
    try {
      let tableOrder: { id: string; version: number } | null = null;
      if (latest.current.settleTable) {
        const settled = await latest.current.settleTable();
        if (settled === null) return;
        tableOrder = settled ?? null;
      }
      const { summary, orderType } = latest.current;
      const built = buildSale({
        lines: cart.lines,
        summary,
        customerName: cart.customerName,
        customerPhone: cart.customerPhone,
        discount: cart.discount,
        vatRate: cart.vatRate,
        roundingStep: cart.roundingStep,
        notes: cart.notes,
        payment,
        shop: props.data.shop,
        clients: props.data.clients,
        products: props.data.products,
        orderType,
        tableOrder,
        now: new Date(),
      });
      if (!built.ok) {
        notify(built.message, "err");
        return;
      }
      const { sale } = built;
      const answer = await dbCall("completeSaleFast", sale.payload);
      const stored = answer.invoice;
      props.applySaleLocally(
        stored,
        cart.lines,
        sale.newClient,
        sale.debt,
        sale.number,
        sale.updatedClient,
      );
      // Lines scanned or tapped while the sale was out are not in it: they stay for the next one.
      const after = cartAfterSale(latest.current.readCart(), cart);
      updateCart(() => after.cart);
      latest.current.afterSaved?.();
      const orderNo = stored.order_no;
      const saved = orderNo
        ? `طلب ${String(orderNo)} · تم حفظ الفاتورة ${stored.id}`
        : `تم حفظ الفاتورة ${stored.id}`;
      notify(after.kept.length > 0 ? `${saved}. وما أضفته أثناء الحفظ باقٍ للبيع التالي` : saved);
      latest.current.scrollCartToTop();
      running.current = false;
      setBusy(false);
      // The receipt never holds up the next sale.
      desktopCall("print.afterSale", { invoice_id: stored.id }).catch((error: unknown) => {
        const text = messageOf(error);
        notify(
          errorCode(error) === "DRAWER_FAILED"
            ? `الفاتورة محفوظة، لكن تعذّر فتح الدرج: ${text}`
            : `الفاتورة محفوظة، لكن تعذّرت الطباعة: ${text}`,
          "err",
        );
      });
      void props.refreshAll();
    } catch (error) {
      notify(messageOf(error) || "فشل حفظ البيع", "err");
      const code = errorCode(error);
      if (code === "OFFERS_CHANGED") latest.current.reloadOffers();
      latest.current.onTableFailure?.(code);
    } finally {
      running.current = false;
      setBusy(false);
    }
  };

  /** True from the press until the sale's answer is handled. */
  const paying = () => running.current;

  return { busy, pay, paying };
}
