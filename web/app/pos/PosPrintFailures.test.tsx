// @vitest-environment happy-dom
// What the sales screen says when a receipt does not print or the drawer does not open: at once
// for the current sale, and by the invoice's number beside the next sale's toast when it is late.
import { beforeEach, describe, expect, it } from "vitest";
import type { OpResult } from "../../backend/envelope";
import { failureWords } from "../../domain/systemWords";
import { type BridgedBackend, bridgedShop, find, waitFor } from "../testing/desktopBackend";
import { useSalesScreen } from "../testing/salesScreen";
import { buttonByText, click } from "../ui/testing/renderInDom";
import { forgetPrintNotices } from "./printNotices";

const screen = useSalesScreen();
beforeEach(() => forgetPrintNotices());

const TIMED_OUT = "تعذّر الاتصال بالطابعة: انتهت مهلة الاتصال (os error 110)";

const toast = (scope: ParentNode) => scope.querySelector(".toast")?.textContent ?? "";
const notices = (scope: ParentNode) =>
  Array.from(
    scope.querySelectorAll(".pos-print-notices li[role=alert] span"),
    (span) => span.textContent,
  );

async function sellTea(
  container: HTMLElement,
  test: BridgedBackend,
  sales: number,
  told = `تم حفظ الفاتورة INV-${1000 + sales}-`,
) {
  await click(find(container, ".pos-tile", "شاي")!);
  await click(find(container.querySelector(".pos-pay")!, "button", "دفع نقدي")!);
  await waitFor(() => toast(container).startsWith(told));
  await waitFor(() => test.sent.filter((call) => call.op === "print.afterSale").length === sales);
}

/** The first sale's print answer held, then failing with `failure`; later sales print. */
function failFirstPrint(test: BridgedBackend, failure: { code: string; message: string }) {
  let release!: () => void;
  const released = new Promise<void>((resolve) => (release = resolve));
  let first = true;
  test.editAnswers(async (op, _payload, result): Promise<OpResult> => {
    if (op === "print.invoice") return { ok: true, data: { printed: true } };
    if (op !== "print.afterSale" || !first) return result;
    first = false;
    await released;
    return { ok: false, ...failure };
  });
  return release;
}

async function shopWithTea() {
  const test = await bridgedShop();
  await test.call("db", {
    action: "insertProduct",
    payload: { id: "t", code: "t", name: "شاي", sell: 3000, unit: "قطعة", qty: 50 } as never,
  });
  return test;
}

describe("a receipt that did not print", () => {
  it("told late, names its invoice beside the next sale's toast, with a reprint at hand", async () => {
    const test = await shopWithTea();
    const release = failFirstPrint(test, { code: "PRINT_FAILED", message: TIMED_OUT });
    const container = await screen.open();

    await sellTea(container, test, 1);
    const [first] = await test.query<{ id: string }>("SELECT id FROM invoices");
    await sellTea(container, test, 2);
    const secondToast = toast(container);
    release();

    await waitFor(() => notices(container).length === 1);
    expect(notices(container)).toEqual([failureWords("لم تُطبع فاتورة 1001", TIMED_OUT)]);
    expect(notices(container)[0]).toMatch(/انتهت مهلة الاتصال \u2066\(os error 110\)\u2069$/);
    expect(toast(container)).toBe(secondToast);

    await click(buttonByText(container.querySelector(".pos-print-notices")!, "أعد الطباعة"));
    await waitFor(() => notices(container).length === 0);
    expect(
      test.sent.filter((call) => call.op === "print.invoice").map((call) => call.payload),
    ).toEqual([{ invoice_id: first.id }]);
    expect(toast(container)).toBe(`أُرسلت الفاتورة ${first.id} للطابعة`);
  });

  it("told at once for the current sale, in its toast as before", async () => {
    const test = await shopWithTea();
    const release = failFirstPrint(test, { code: "PRINT_FAILED", message: TIMED_OUT });
    release();
    const container = await screen.open();

    await sellTea(container, test, 1, "الفاتورة محفوظة");
    expect(toast(container)).toBe(failureWords("الفاتورة محفوظة، لكن تعذّرت الطباعة", TIMED_OUT));
    expect(notices(container)).toEqual([]);
  });

  it("a drawer that did not open for an earlier sale is told by its number, and the owner can open it", async () => {
    const test = await shopWithTea();
    const tooLate = "لم تأخذ الطابعة أمر فتح الدرج لحظة طلبه، فلن يُرسل بعدها";
    const release = failFirstPrint(test, { code: "DRAWER_FAILED", message: tooLate });
    const container = await screen.open();

    await sellTea(container, test, 1);
    await sellTea(container, test, 2);
    release();

    await waitFor(() => notices(container).length === 1);
    expect(notices(container)).toEqual([`لم يُفتح الدرج لفاتورة 1001: ${tooLate}`]);
    await click(buttonByText(container.querySelector(".pos-print-notices")!, "افتح الدرج"));
    await waitFor(() => test.sent.some((call) => call.op === "print.openDrawer"));
  });
});
