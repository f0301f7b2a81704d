// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { DEFAULT_DAY_START_MINUTE } from "../../domain/dates";
import { parseEscPos } from "../../test/escposParser";
import { startLoopbackPrinter, type LoopbackPrinter } from "../../test/loopbackPrinter";
import { salePayload } from "../../test/postingFixture";
import { installFakeCanvas } from "../documents/testing/fakeCanvas";
import { installPageHostBridge, OPENERS } from "../../test/pageHostBridge";
import {
  type BridgedBackend,
  bridgedShop,
  LOADED_WITHIN,
  settleBridge,
  waitFor,
} from "../testing/desktopBackend";
import { Toast } from "../ui/Toast";
import { useToast } from "../ui/useToast";
import { buttonByText, click, renderInDom, type Rendered } from "../ui/testing/renderInDom";
import { WHATSAPP_NOT_OPENED } from "./reportOutputs";
import { SalesReportPanel } from "./SalesReportPanel";
import { TODAY_CHECK_MS } from "../shared/useBusinessToday";

let rendered: Rendered | null = null;
let printer: LoopbackPrinter | null = null;
afterEach(async () => {
  await settleBridge();
  await rendered?.unmount();
  rendered = null;
  await printer?.close();
  printer = null;
  vi.restoreAllMocks();
});

function Host() {
  const { toast, notify } = useToast();
  return (
    <>
      <SalesReportPanel
        token=""
        notify={notify}
        shopName="بقالية الخير"
        dayStart={DEFAULT_DAY_START_MINUTE}
        invoicesKey={0}
        expensesKey={0}
      />
      <Toast toast={toast} />
    </>
  );
}

const db = (test: BridgedBackend, action: string, payload: unknown) =>
  test.call("db", { action: action as never, payload: payload as never });

/** Two sales of tea by the owner now; with a cashier, a third by Reem. */
async function shopWithSales(cashier = false) {
  const test = await bridgedShop();
  test.clock.now = Date.now();
  await db(test, "insertProduct", {
    id: "P1",
    code: "1001",
    name: "شاي",
    sell: 1000,
    unit: "قطعة",
  });
  const sell = (id: string) =>
    db(
      test,
      "completeSaleFast",
      salePayload(id, [{ product_id: "P1", name: "شاي", qty: 1, price: 1000 }], {
        created_at: new Date(test.clock.now).toISOString(),
        total: 1000,
      }),
    );
  await sell("INV-1");
  await sell("INV-2");
  if (cashier) {
    const reem = await test.call("auth.addCashier", { name: "ريم", pin: "5555" });
    await test.call("auth.logout", {});
    await test.call("auth.login", { user_id: reem.id, pin: "5555" });
    await sell("INV-3");
    await test.call("auth.logout", {});
    await test.call("auth.login", { user_id: test.ownerId, pin: "1234" });
  }
  return test;
}

async function open() {
  rendered = await renderInDom(<Host />);
  const container = rendered.container;
  await waitFor(() => container.querySelector(".metric-grid"));
  return container;
}

const toast = () => document.querySelector(".toast")?.textContent ?? "";
const button = (scope: ParentNode, label: string) =>
  scope.querySelector<HTMLButtonElement>(`button[aria-label="${label}"]`)!;
const when = (scope: ParentNode) => scope.querySelector(".report-when")?.textContent ?? "";

describe("the sales report panel", () => {
  it("shows today's figures, twelve hours of the chart and one cashier without a total row", async () => {
    await shopWithSales();
    const container = await open();
    const sales = container.querySelector(".metric-card.blue")!;
    expect(sales.querySelector("strong")?.textContent).toContain("2,000");
    expect(sales.textContent).toContain("فاتورتان");
    expect(sales.textContent).toContain("أمس: ");
    expect(when(container).startsWith("اليوم")).toBe(true);
    expect(container.querySelectorAll(".chart-column")).toHaveLength(12);
    expect(container.textContent).toContain("المبيعات حسب الساعة");
    expect(container.querySelectorAll(".cashier-table tbody tr")).toHaveLength(1);
    expect(container.querySelector(".cashier-table tfoot")).toBeNull();
    expect(button(container, "اليوم التالي").disabled).toBe(true);
  });

  it("lists a weight in its unit and pieces counted among the best sellers", async () => {
    const test = await shopWithSales();
    await db(test, "insertProduct", {
      id: "P2",
      code: "1002",
      name: "سكر",
      sell: 4000,
      unit: "كيلو",
    });
    await db(
      test,
      "completeSaleFast",
      salePayload(
        "INV-W",
        [{ product_id: "P2", name: "سكر", qty: 1.25, price: 4000, unit: "كيلو" }],
        {
          created_at: new Date(test.clock.now).toISOString(),
          total: 5000,
        },
      ),
    );
    const container = await open();
    const best = [...container.querySelectorAll(".report-lists section")].find(
      (section) => section.querySelector(".panel-title")?.textContent === "الأكثر مبيعًا",
    )!;
    const rows = [...best.querySelectorAll(".mini-row")].map((row) => [
      row.querySelector("strong")?.textContent,
      row.querySelector("small")?.textContent,
    ]);
    expect(rows).toEqual([
      ["سكر", "1.25 كيلو · 5,000 ل.س"],
      ["شاي", "قطعتان · 2,000 ل.س"],
    ]);
  });

  it("adds a total row with two cashiers", async () => {
    await shopWithSales(true);
    const container = await open();
    await waitFor(() => container.querySelector(".cashier-table tfoot"));
    const footer = [...container.querySelectorAll(".cashier-table tfoot td")].map(
      (c) => c.textContent,
    );
    expect(footer[0]).toBe("المجموع");
    expect(footer[1]).toBe("3");
  });

  it("moves back a week and forward again, the way back shown only away from this week", async () => {
    await shopWithSales();
    const container = await open();
    await click(buttonByText(container, "أسبوعي"));
    await waitFor(() => when(container).startsWith("هذا الأسبوع"));
    expect(button(container, "الأسبوع التالي").disabled).toBe(true);
    expect(container.querySelectorAll(".chart-column")).toHaveLength(7);
    expect(container.textContent).toContain("اضغط يومًا لترى تقريره.");

    await click(button(container, "الأسبوع السابق"));
    await waitFor(() => when(container).startsWith("الأسبوع الماضي"));
    expect(buttonByText(container, "إلى هذا الأسبوع")).toBeDefined();
    expect(container.textContent).toContain("لا مبيعات في هذا الأسبوع");
    await click(button(container, "الأسبوع التالي"));
    await waitFor(() => when(container).startsWith("هذا الأسبوع"));
    expect(container.textContent).not.toContain("إلى هذا الأسبوع");
  });

  it("keeps the latest request's report when an older answer comes late, dimmed meanwhile", async () => {
    const test = await shopWithSales();
    let release = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    let first = true;
    const container = await open();
    test.editAnswers(async (op, payload, result) => {
      const { action, payload: asked } = payload as {
        action?: string;
        payload?: { period?: string };
      };
      if (op === "db" && action === "getReport" && asked?.period === "week" && first) {
        first = false;
        await held;
      }
      return result;
    });
    await click(buttonByText(container, "أسبوعي"));
    expect(container.querySelector(".sales-report")?.className).toContain("report-stale");
    await click(buttonByText(container, "شهري"));
    await waitFor(() => when(container).startsWith("هذا الشهر"));
    await act(async () => release());
    await settleBridge();
    expect(when(container).startsWith("هذا الشهر")).toBe(true);
    expect(container.querySelector(".sales-report")?.className).not.toContain("report-stale");
  });

  it("says a failed load, stops looking busy, and loads again on a retry", async () => {
    const test = await shopWithSales();
    const container = await open();
    let failing = true;
    test.editAnswers((op, payload, result) => {
      const { action } = payload as { action?: string };
      return op === "db" && action === "getReport" && failing
        ? { ok: false, code: "INTERNAL", message: "القرص لا يجيب" }
        : result;
    });
    await click(buttonByText(container, "أسبوعي"));
    const alert = await waitFor(() => container.querySelector(".sales-report [role=alert]"));
    expect(alert.textContent).toContain("تعذّر حساب التقرير.");
    expect(container.querySelector(".sales-report")?.getAttribute("aria-busy")).toBe("false");
    expect(toast()).toBe("القرص لا يجيب");

    failing = false;
    await click(buttonByText(alert, "إعادة المحاولة"));
    await waitFor(() => when(container).startsWith("هذا الأسبوع"));
    expect(container.querySelector(".sales-report [role=alert]")).toBeNull();
    expect(container.querySelector(".sales-report")?.className).not.toContain("report-stale");
  });

  it("moves on to the new business day when left open on today", async () => {
    const test = await shopWithSales();
    const days = () =>
      test.sent
        .map((call) => call.payload as { action?: string; payload?: { day?: string } })
        .filter((call) => call.action === "getReport")
        .map((call) => call.payload?.day);
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval", "Date"] });
    try {
      vi.setSystemTime(new Date(2026, 5, 10, 12));
      await open();
      expect(days().at(-1)).toBe("2026-06-10");
      vi.setSystemTime(new Date(2026, 5, 11, 12));
      await act(async () => vi.advanceTimersByTime(TODAY_CHECK_MS));
      await waitFor(() => days().at(-1) === "2026-06-11");
    } finally {
      vi.useRealTimers();
    }
  });

  it("answers the error text and sends nothing when no printer is chosen", async () => {
    const test = await shopWithSales();
    const container = await open();
    await click(buttonByText(container, "طباعة"));
    await waitFor(() => toast() === "حدّد طابعة الفواتير أولًا من الإعدادات ← هذا الجهاز");
    expect(test.sent.some((call) => call.op === "print.report")).toBe(false);
  });

  it("prints the report as one ESC/POS job to the receipt printer", async () => {
    const test = await shopWithSales();
    printer = await startLoopbackPrinter();
    await test.call("print.setConfig", { mode: "network", host: "127.0.0.1", port: printer.port });
    const canvas = installFakeCanvas();
    const container = await open();
    await click(buttonByText(container, "طباعة"));
    await waitFor(() => toast() === "أُرسل التقرير إلى الطابعة");
    const [job] = await printer.waitForJobs(1);
    expect(parseEscPos(job).filter((command) => command.kind === "init")).toHaveLength(1);
    expect(canvas.texts).toContain("بقالية الخير");
  });

  it("opens WhatsApp without a number, and saves the period's invoices as CSV, saying where", async () => {
    const test = await shopWithSales();
    const opened = vi.spyOn(window, "open").mockReturnValue(null);
    const path = "/home/shop/dafrel-invoices.csv";
    test.editAnswers((op, _payload, result) =>
      op === "files.save" ? { ok: true, data: { path } } : result,
    );
    const saves = () =>
      test.sent.filter((call) => call.op === "files.save").map((call) => call.payload) as Array<{
        kind: string;
        name: string;
      }>;
    const container = await open();
    await click(buttonByText(container, "واتساب"));
    await waitFor(() => opened.mock.calls.length === 1);
    const url = new URL(String(opened.mock.calls[0][0]));
    expect(url.pathname).toBe("/");
    expect(url.searchParams.get("text")).toContain("المبيعات: 2,000 ل.س");

    await click(buttonByText(container, "شهري"));
    await waitFor(() => when(container).startsWith("هذا الشهر"));
    await click(buttonByText(container, "CSV"));
    await waitFor(() => toast() === `حُفظت الفواتير: \u2066${path}\u2069`);
    expect(saves()).toEqual([
      expect.objectContaining({
        kind: "csv",
        name: expect.stringMatching(/^dafrel-invoices-\d{4}-\d{2}$/),
      }),
    ]);

    await click(button(container, "الشهر السابق"));
    await waitFor(() => when(container).startsWith("الشهر الماضي"));
    await click(buttonByText(container, "CSV"));
    await waitFor(() => toast() === "لا فواتير في هذه الفترة");
  });

  it("says so when the link opener finds no browser for WhatsApp", async () => {
    await shopWithSales();
    const container = await open();
    const host = installPageHostBridge(OPENERS.findsNoBrowser);
    vi.spyOn(window, "open").mockReturnValue(null);
    vi.spyOn(console, "info").mockImplementation(() => undefined);
    try {
      await click(buttonByText(container, "واتساب"));
      await waitFor(() => toast() === WHATSAPP_NOT_OPENED, LOADED_WITHIN);
    } finally {
      await host.close();
    }
    expect(host.errors).toEqual([
      "لم يُفتح الرابط: لم يجد الجهاز متصفحًا يفتحه (xdg-open exit status 3)",
    ]);
  });
});
