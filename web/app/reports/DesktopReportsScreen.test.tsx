// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from "vitest";
import { dbCall } from "../../boot/desktopCall";
import { formatDateTime } from "../format/format";
import { bridgedShop, LOADED_WITHIN, settleBridge, waitFor } from "../testing/desktopBackend";
import { buttonByText, click, renderInDom, type Rendered } from "../ui/testing/renderInDom";
import { DesktopReportsScreen, type DesktopReportsScreenProps } from "./DesktopReportsScreen";

let rendered: Rendered | null = null;
afterEach(async () => {
  await settleBridge();
  await rendered?.unmount();
  rendered = null;
});

const EMPTY_DATA: DesktopReportsScreenProps["data"] = {
  shop: { name: "بقالة الأمل" },
  invoices: [],
  expenses: [],
  debts: [],
};

const page = (data = EMPTY_DATA) => (
  <DesktopReportsScreen data={data} token="" notify={() => undefined} dbCall={dbCall} />
);

const auditRows = (scope: ParentNode) =>
  [...scope.querySelectorAll(".audit-panel tbody tr")].map((row) =>
    [...row.querySelectorAll("td")].map((cell) => cell.textContent),
  );

describe("the reports page", () => {
  it("hosts the drawer and lists the audit rows the real actions wrote, newest first", async () => {
    const test = await bridgedShop();
    const act = (action: string, payload: Record<string, unknown>) =>
      test.call("db", { action, payload } as never);
    await act("insertProduct", { id: "P1", name: "شاي", sell: 1000, dollar_price: 2 });
    await act("upsertShop", { exchange_rate: 15000 });
    await act("insertExpense", { id: "E1", title: "كهرباء", amount: 10 });
    await act("updateExpense", { id: "E1", upd: { amount: 12.5 } });
    await act("insertClient", { id: "C1", name: "ليلى" });
    await act("insertDebtTxn", { client_id: "C1", type: "debt", amount: 6000 });
    await act("countDrawer", { counted: 0, float_left: 0, holder_id: test.ownerId, device_no: 0 });
    const times = (
      await test.query<{ created_at: string }>("SELECT created_at FROM audit_log ORDER BY id DESC")
    ).map((row) => formatDateTime(row.created_at));

    rendered = await renderInDom(page());
    const container = rendered.container;
    expect(container.querySelector(".page-head h2")!.textContent).toBe("التقارير");
    await waitFor(() => container.querySelector(".cash-drawer .drawer-head"));
    await waitFor(() => auditRows(container).length > 0);
    expect(auditRows(container).slice(0, 6)).toEqual([
      ["عدّ الصندوق", "سامر", "سامرمطابق", "0 ل.س", times[0]],
      ["دين على زبون", "سامر", "ليلى", "6,000 ل.س", times[1]],
      ["تعديل مصروف", "سامر", "كهرباء", "12.5 ل.س", times[2]],
      ["إضافة مصروف", "سامر", "كهرباء", "10 ل.س", times[3]],
      // The shop's own rows are about no one: entity id "local".
      ["إعادة تسعير بالدولار", "سامر", "-", "-", times[4]],
      ["إضافة صنف", "سامر", "شاي", "-", times[5]],
    ]);
    expect(container.querySelector(".audit-panel tbody tr small")?.textContent).toBe("مطابق");
  });

  it("reads the log again when the loaded expenses change, and says that a failed read failed, never that there is nothing", async () => {
    const test = await bridgedShop();
    rendered = await renderInDom(page());
    const container = rendered.container;
    await waitFor(() => auditRows(container).length > 0);
    const before = auditRows(container).length;

    await test.call("db", {
      action: "insertExpense",
      payload: { id: "E1", title: "إيجار", amount: 50000 },
    } as never);
    await rendered.rerender(page({ ...EMPTY_DATA, expenses: [] }));
    await waitFor(() => auditRows(container).length === before + 1);
    expect(auditRows(container)[0].slice(0, 4)).toEqual([
      "إضافة مصروف",
      "سامر",
      "إيجار",
      "50,000 ل.س",
    ]);

    // Each held read waits here until the test lets it answer.
    const held: Array<() => void> = [];
    let failing = true;
    test.editAnswers(async (_op, payload, result) => {
      if ((payload as { action?: string }).action !== "getAuditLog") return result;
      await new Promise<void>((resolve) => held.push(resolve));
      return failing
        ? { ok: false, code: "INTERNAL", message: "حدث خطأ غير متوقع. لم تُحفظ العملية." }
        : result;
    });
    await rendered.rerender(page({ ...EMPTY_DATA, debts: [] }));
    const panel = container.querySelector(".audit-panel")!;
    await waitFor(() => panel.textContent!.includes("جارٍ التحميل…"));
    expect(auditRows(panel)).toEqual([]);
    await waitFor(() => held.length === 1, LOADED_WITHIN);
    held[0]();
    const failed = await waitFor(() => panel.querySelector(".not-loaded"), LOADED_WITHIN);
    expect(failed.textContent).toContain("حدث خطأ غير متوقع. لم تُحفظ العملية.");
    expect(panel.textContent).not.toContain("لا توجد عمليات بعد");

    failing = false;
    await click(buttonByText(failed, "أعد المحاولة"));
    await waitFor(() => panel.textContent!.includes("جارٍ التحميل…"));
    await waitFor(() => held.length === 2, LOADED_WITHIN);
    held[1]();
    await waitFor(() => auditRows(panel).length === before + 1, LOADED_WITHIN);
  });
});
