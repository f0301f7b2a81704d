// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { AppRoot } from "../root/AppRoot";
import {
  type BridgedBackend,
  bridgedShop,
  find,
  inputLabelled,
  settleBridge,
  waitFor,
} from "../testing/desktopBackend";
import { DialogHost } from "../ui/dialogs/DialogHost";
import {
  buttonByText,
  click,
  renderInDom,
  type Rendered,
  typeInto,
} from "../ui/testing/renderInDom";

let rendered: Rendered | null = null;
afterEach(async () => {
  await settleBridge();
  await rendered?.unmount();
  rendered = null;
});

interface StoredExpense {
  id: string;
  title: string;
  amount_minor: number;
  category: string | null;
  extra_json: string;
  voided_at: string | null;
}

const stored = (test: BridgedBackend) =>
  test.query<StoredExpense>(
    "SELECT id, title, amount_minor, category, extra_json, voided_at FROM expenses ORDER BY rowid",
  );
const toast = (scope: ParentNode) => scope.querySelector(".toast")?.textContent ?? "";
const toastKind = (scope: ParentNode) => scope.querySelector(".toast")?.className ?? "";
const row = (scope: ParentNode, title: string) => find(scope, ".expense-table tbody tr", title);

async function addExpense(test: BridgedBackend, payload: Record<string, unknown>) {
  await test.call("db", { action: "insertExpense", payload: payload as never });
}

async function openExpenses() {
  rendered = await renderInDom(
    <>
      <AppRoot boot={{ kind: "running" }} />
      <DialogHost />
    </>,
  );
  const container = rendered.container;
  await waitFor(() => container.querySelector(".pos"));
  await click(find(container, ".nav-list button", "المصاريف")!);
  await waitFor(() => container.querySelector(".expenses-page"));
  return container;
}

async function choose(select: HTMLSelectElement, value: string) {
  const setValue = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value")!.set!;
  await act(async () => {
    setValue.call(select, value);
    select.dispatchEvent(new Event("change", { bubbles: true }));
  });
}

const estimate = (scope: ParentNode) => scope.querySelector(".page-head p")?.textContent;

describe("the expenses page", () => {
  it("adds an expense, clears the form and shows it with the monthly estimate", async () => {
    const test = await bridgedShop();
    // The form stamps the expense with the page's clock, which in the program is the backend's.
    test.clock.now = Date.now();
    await addExpense(test, { title: "راتب العامل", amount: 10000, recurrence: "daily" });
    const container = await openExpenses();
    await waitFor(() => row(container, "راتب العامل"));
    expect(estimate(container)).toBe("إجمالي شهري تقديري: 300,000 ل.س");

    await typeInto(inputLabelled(container, "العنوان"), "إيجار المحل");
    await typeInto(inputLabelled(container, "المبلغ"), "50000");
    await choose(inputLabelled(container, "التصنيف") as never, "إيجار");
    await choose(inputLabelled(container, "التكرار") as never, "monthly");
    await typeInto(inputLabelled(container, "ملاحظة"), "أول الشهر");
    await click(buttonByText(container, "إضافة"));

    await waitFor(() => row(container, "إيجار المحل"));
    expect(toast(container)).toBe("تم إضافة المصروف");
    expect(estimate(container)).toBe("إجمالي شهري تقديري: 350,000 ل.س");
    expect(row(container, "إيجار المحل")!.textContent).toContain("50,000 ل.س");
    expect(row(container, "إيجار المحل")!.textContent).toContain("شهري");
    expect(inputLabelled(container, "العنوان").value).toBe("");
    const [, rent] = await stored(test);
    expect(rent).toMatchObject({ title: "إيجار المحل", amount_minor: 5000000, category: "إيجار" });
    expect(JSON.parse(rent.extra_json)).toEqual({ recurrence: "monthly", note: "أول الشهر" });
  });

  it("refuses an empty title or amount before sending anything", async () => {
    const test = await bridgedShop();
    const container = await openExpenses();
    await typeInto(inputLabelled(container, "العنوان"), "كهرباء");
    await click(buttonByText(container, "إضافة"));
    await waitFor(() => toast(container) === "أدخل اسم ومبلغ المصروف");
    expect(test.sent.some((call) => JSON.stringify(call.payload).includes("insertExpense"))).toBe(
      false,
    );
  });

  it("edits an expense in the form and leaves edit mode after saving", async () => {
    const test = await bridgedShop();
    await addExpense(test, { id: "EX1", title: "كهرباء", amount: 1200, category: "كهرباء" });
    const container = await openExpenses();
    await waitFor(() => row(container, "كهرباء"));
    await click(find(row(container, "كهرباء")!, "button", "تعديل")!);
    expect(inputLabelled(container, "العنوان").value).toBe("كهرباء");
    expect(inputLabelled(container, "التصنيف").value).toBe("كهرباء");

    await typeInto(inputLabelled(container, "المبلغ"), "1500");
    await click(buttonByText(container, "حفظ التعديل"));
    await waitFor(() => toast(container) === "تم تعديل المصروف");
    await waitFor(() => row(container, "1,500 ل.س"));
    expect(buttonByText(container, "إضافة")).not.toBeNull();
    expect((await stored(test))[0]).toMatchObject({ amount_minor: 150000, category: "كهرباء" });
  });

  it("keeps the form and shows the refusal when a save fails", async () => {
    const test = await bridgedShop();
    await addExpense(test, { id: "EX1", title: "توصيل", amount: 300 });
    const container = await openExpenses();
    await waitFor(() => row(container, "توصيل"));
    await click(find(row(container, "توصيل")!, "button", "تعديل")!);
    // Voided behind the page's back: the save that follows is refused by the backend.
    await test.call("db", { action: "deleteExpense", payload: { id: "EX1" } });
    await typeInto(inputLabelled(container, "العنوان"), "توصيل طلبات");
    await click(buttonByText(container, "حفظ التعديل"));

    await waitFor(() => toast(container) === "المصروف غير موجود");
    expect(toastKind(container)).toContain("err");
    expect(inputLabelled(container, "العنوان").value).toBe("توصيل طلبات");
    expect(buttonByText(container, "حفظ التعديل")).not.toBeNull();
  });

  it("deletes only after the confirmation is accepted", async () => {
    const test = await bridgedShop();
    await addExpense(test, { id: "EX1", title: "تسويق", amount: 700 });
    const container = await openExpenses();
    await waitFor(() => row(container, "تسويق"));

    await click(find(row(container, "تسويق")!, "button", "حذف")!);
    const question = await waitFor(() => document.querySelector(".confirm-panel"));
    expect(question.textContent).toContain("حذف المصروف «تسويق»؟");
    expect(question.textContent).toContain("يخرج من كل التقارير ومن الحسابات");
    await click(buttonByText(document.body, "تراجع"));
    await settleBridge();
    expect((await stored(test))[0].voided_at).toBeNull();

    await click(find(row(container, "تسويق")!, "button", "حذف")!);
    await click(await waitFor(() => find(document.body, ".confirm-panel button", "حذف المصروف")));
    await waitFor(() => toast(container) === "تم حذف المصروف");
    await waitFor(() => row(container, "تسويق") === null);
    expect((await stored(test))[0].voided_at).not.toBeNull();
  });
});
