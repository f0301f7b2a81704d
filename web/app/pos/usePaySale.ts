// Paying: the checks before the call, the call, and what a saved or failed sale changes. The cart
// is fixed from the press to the answer (the cart memory holds the sale as its work), so what is
// stored is what the cashier saw at the press, whichever screen is open when the answer comes.
import { useRef } from "react";
import { dbCall, desktopCall } from "../../boot/desktopCall";
import type { OrderType } from "../../domain/orderTypes";
import type { PageProps } from "../root/pageProps";
import { failureWords } from "../../domain/systemWords";
import { answerLost, diskFailed, errorCode, outcomeFollowed } from "./answerLost";
import type { CartLine } from "./cartLines";
import { type CartDesk, type CartState, emptiedCart } from "./cartMemory";
import type { CartSummary } from "./cartSummary";
import { WORK_WAIT } from "./cartWorkText";
import { cartUserName, sayTo } from "./cartWords";
import { addPrintNotice } from "./printNotices";
import type { SalePayload } from "../../backend/sales/salePayload";
import { type BuiltSale, buildSale, EMPTY_CART, type PaymentMethod } from "./saleBuilder";

/** What the send-before-pay of a table answers: the order to pay, or the cart to give back. */
export type TableSettled =
  | { ok: true; order: { id: string; version: number } | null }
  | { ok: false; after: (cart: CartState) => CartState };

interface PaySaleDeps {
  props: PageProps;
  userKey: string;
  desk: CartDesk;
  summary: CartSummary;
  orderType: OrderType | null;
  openDetails: () => void;
  reloadOffers: () => void;
  /** The disk failed a sale's write: the footer reads the disk's state again. */
  diskFailed?: () => void;
  /** The sale is saved and the cart emptied. */
  afterSale?: () => void;
  /** After a sale the cart column, not the window, goes back to its top. */
  scrollCartToTop: () => void;
  /** Restaurant: sends unsent lines of an open table first. */
  settleTable?: () => Promise<TableSettled>;
  /** Restaurant: the cart given back after a refusal about the table that was paid. */
  tableRefused?: (
    code: string | undefined,
    paid: CartState,
  ) => Promise<((cart: CartState) => CartState) | null>;
}

/** What a sale the disk failed to write adds to the disk's words. */
export const DISK_SALE_UNSURE =
  "قد يكون البيع حُفظ: لا تبعه من جديد، وأعد إرساله بعد إصلاح القرص ولن يُحسب مرتين.";

/** Each user's last saved sale: a print failure of an earlier one is late. */
const latestSales = new Map<string, string>();

/** A sale whose answer was lost, per user: it goes again exactly as it was sent. */
const unsureSales = new Map<string, { sale: BuiltSale; lines: CartLine[]; table: boolean }>();

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message.trim() : "";
}

const asGiven = (cart: CartState) => cart;

/** The users whose sales the disk failed to write have been asked for in this page's life. */
const recalled = new Set<string>();

/** The sale as it was sent, to go again unchanged under its id. */
function sentSale(invoiceId: string, payload: SalePayload): BuiltSale {
  const loyalty = payload.loyalty_client_upd as { id: string; upd?: object } | null | undefined;
  return {
    id: invoiceId,
    number: Number(payload.counter) || 0,
    payload,
    newClient: (payload.client as BuiltSale["newClient"]) ?? null,
    debt: (payload.debt_txn as BuiltSale["debt"]) ?? null,
    updatedClient: loyalty ? { id: loyalty.id, ...loyalty.upd } : null,
  };
}

/**
 * Asks, once per user and page life, for the user's sales the disk failed to write (kept by the
 * backend across a crash): one in the books is told as saved; one that is not comes back as the
 * cart, unsure, to be sent again under its id. Asked when the sales screen opens, before the
 * cashier can ring anything.
 */
export async function recallUnsureSales(
  userKey: string,
  desk: CartDesk,
  notify: (text: string, type?: "ok" | "err") => void,
): Promise<void> {
  if (recalled.has(userKey)) return;
  recalled.add(userKey);
  let answers;
  try {
    answers = await desktopCall("sales.unsure", {});
  } catch {
    recalled.delete(userKey);
    return;
  }
  for (const answer of answers) {
    const held = unsureSales.get(userKey);
    if (answer.in_books) {
      notify(`${answer.invoice_id}: ${UNSURE_SALE_STORED}`, "err");
      if (held?.sale.id === answer.invoice_id) {
        unsureSales.delete(userKey);
        desk.end(emptiedCart);
      }
      continue;
    }
    if (held?.sale.id === answer.invoice_id) continue;
    const payload = answer.payload as SalePayload;
    const lines = (Array.isArray(payload.items) ? payload.items : []) as CartLine[];
    // Never over a cart the cashier began: it comes back the next time the screen opens.
    const { work, cart } = desk.read();
    if (held || work || cart.lines.length > 0) {
      recalled.delete(userKey);
      continue;
    }
    desk.change((current) => ({ ...current, lines }));
    desk.begin("unsure");
    unsureSales.set(userKey, { sale: sentSale(answer.invoice_id, payload), lines, table: false });
    notify(`${answer.invoice_id}: ${UNSURE_SALE_BACK}`, "err");
  }
}

/** A sale the disk failed to write that the books hold after all. */
export const UNSURE_SALE_STORED =
  "البيع الذي تعطّل القرص أثناء حفظه محفوظ في الدفاتر. لا تبعه من جديد";
/** One that the books do not hold: its cart is back. */
export const UNSURE_SALE_BACK =
  "البيع الذي تعطّل القرص أثناء حفظه ليس في الدفاتر، وعاد إلى السلة كما كان. اضغط «أعد إرسال البيع» ليُحفظ مرة واحدة";

/** Tests start each case from a fresh page life. */
export function forgetRecalledSales(): void {
  recalled.clear();
  unsureSales.clear();
}

export function usePaySale(deps: PaySaleDeps) {
  const latest = useRef(deps);
  latest.current = deps;

  /** Sends the sale and applies its answer to the user's cart, wherever the cashier is by then. */
  const send = async (sale: BuiltSale, lines: CartLine[], table: boolean) => {
    const { props, userKey, desk } = latest.current;
    const notify = (text: string, type?: "ok" | "err") => sayTo(userKey, text, type);
    let stored;
    try {
      stored = (await dbCall("completeSaleFast", sale.payload)).invoice;
    } catch (error) {
      const message = messageOf(error) || "فشل حفظ البيع";
      if (outcomeFollowed(error)) {
        handOver(message, table);
        return;
      }
      const onFailingDisk = diskFailed(error);
      if (answerLost(error) || onFailingDisk) {
        unsureSales.set(userKey, { sale, lines, table });
        desk.shift("unsure");
        if (onFailingDisk) latest.current.diskFailed?.();
        notify(
          onFailingDisk
            ? `${message} ${DISK_SALE_UNSURE}`
            : `${message.replace(/\.\s*$/, "")}. قد يكون البيع حُفظ: أعد إرساله ولن يُحسب مرتين`,
          "err",
        );
        return;
      }
      unsureSales.delete(userKey);
      const code = errorCode(error);
      if (code === "OFFERS_CHANGED") latest.current.reloadOffers();
      const paid = desk.read().cart;
      const after = (await latest.current.tableRefused?.(code, paid)) ?? asGiven;
      const kept = desk.end(after);
      notify(
        kept.length > 0
          ? `${message.replace(/\.\s*$/, "")}. وأُضيف إلى الطلب ما أضفته أثناء الحفظ`
          : message,
        "err",
      );
      return;
    }
    unsureSales.delete(userKey);
    props.applySaleLocally(
      stored,
      lines,
      sale.newClient,
      sale.debt,
      sale.number,
      sale.updatedClient,
    );
    const kept = desk.end(emptiedCart);
    if (table) window.dispatchEvent(new Event("dafrel:tables-changed"));
    const orderNo = stored.order_no;
    const saved = orderNo
      ? `طلب ${String(orderNo)} · تم حفظ الفاتورة ${stored.id}`
      : `تم حفظ الفاتورة ${stored.id}`;
    notify(kept.length > 0 ? `${saved}. وما أضفته أثناء الحفظ باقٍ للبيع التالي` : saved);
    latest.current.scrollCartToTop();
    latest.current.afterSale?.();
    latestSales.set(userKey, stored.id);
    // The receipt never holds up the next sale.
    desktopCall("print.afterSale", { invoice_id: stored.id }).catch((error: unknown) => {
      const drawer = errorCode(error) === "DRAWER_FAILED";
      const text = messageOf(error);
      if (latestSales.get(userKey) === stored.id) {
        const lead = drawer
          ? "الفاتورة محفوظة، لكن تعذّر فتح الدرج"
          : "الفاتورة محفوظة، لكن تعذّرت الطباعة";
        notify(failureWords(lead, text), "err");
        return;
      }
      // A later sale's toast is showing: this one is told beside it, by its number.
      const number = String(stored.number);
      addPrintNotice(userKey, {
        invoiceId: stored.id,
        drawer,
        text: failureWords(
          drawer ? `لم يُفتح الدرج لفاتورة ${number}` : `لم تُطبع فاتورة ${number}`,
          text,
        ),
      });
    });
    void props.refreshAll();
  };

  /**
   * A table's payment whose fate the link strip will tell, with the receipt: the cart lets it go
   * and serves the next customer. Its lines are on the table's order at the main till already, so
   * a payment never made leaves the table open there to be paid again.
   */
  const handOver = (message: string, table: boolean) => {
    const { userKey, desk } = latest.current;
    unsureSales.delete(userKey);
    const kept = desk.end(emptiedCart);
    if (table) window.dispatchEvent(new Event("dafrel:tables-changed"));
    sayTo(
      userKey,
      kept.length > 0
        ? `${message.replace(/\s*$/, "")} وما أضفته أثناء الحفظ باقٍ للبيع التالي`
        : message,
      "err",
    );
    latest.current.scrollCartToTop();
    latest.current.afterSale?.();
  };

  const pay = async (payment: PaymentMethod) => {
    const { props, desk, userKey } = latest.current;
    const notify = (text: string, type?: "ok" | "err") => sayTo(userKey, text, type);
    const { cart, work } = desk.read();
    if (work === "unsure") {
      const unsure = unsureSales.get(userKey);
      if (!unsure) {
        desk.end(asGiven);
        return;
      }
      desk.shift("sale");
      await send(unsure.sale, unsure.lines, unsure.table);
      return;
    }
    if (work) {
      notify(WORK_WAIT[work], "err");
      return;
    }
    if (cart.lines.length === 0) {
      notify(EMPTY_CART, "err");
      return;
    }
    if (payment === "debt" && (!cart.customerName.trim() || !cart.customerPhone.trim())) {
      latest.current.openDetails();
      notify("اكتب اسم الزبون وهاتفه للبيع الآجل", "err");
      return;
    }
    // The figures and the order type are those of the press, as the cart is.
    const { summary, orderType } = latest.current;
    if (!desk.begin("sale")) return;
    try {
      let tableOrder: { id: string; version: number } | null = null;
      if (latest.current.settleTable) {
        const settled = await latest.current.settleTable();
        if (!settled.ok) {
          desk.end(settled.after);
          return;
        }
        tableOrder = settled.order;
      }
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
        desk.end(asGiven);
        notify(built.message, "err");
        return;
      }
      const sending = send(built.sale, cart.lines, tableOrder !== null);
      // Once the call is out: the cart's title and other users' words name this sale.
      desk.sent({
        sale: {
          number: built.sale.number,
          total: summary.grandTotal,
          who: cartUserName(props.session),
        },
      });
      await sending;
    } catch (error) {
      // Nothing was sent: the cart comes back as it was, with what was tapped meanwhile.
      if (desk.read().work === "sale") desk.end(asGiven);
      notify(messageOf(error) || "فشل حفظ البيع", "err");
    }
  };

  return { pay };
}
