// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { OpResult } from "../../backend/envelope";
import { dbCall } from "../../boot/desktopCall";
import { businessDate, DEFAULT_DAY_START_MINUTE } from "../../domain/dates";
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
import { TODAY_CHECK_MS } from "../shared/useBusinessToday";
import { AccountsScreen } from "./AccountsScreen";

let rendered: Rendered | null = null;
afterEach(async () => {
  await settleBridge();
  await rendered?.unmount();
  rendered = null;
});

const toasts: string[] = [];
const notify = (text: string) => void toasts.push(text);

/** The page with the backend's own clock unless the test gives another. */
async function openAccounts(test: BridgedBackend, now = () => new Date(test.clock.now)) {
  toasts.length = 0;
  rendered = await renderInDom(
    <>
      <AccountsScreen shop={null} notify={notify} dbCall={dbCall} now={now} />
      <DialogHost />
    </>,
  );
  return rendered.container;
}

const tab = (scope: ParentNode, name: string) =>
  click(find(scope, '[aria-label="الحسابات"] button', name)!);
const period = (scope: ParentNode, name: string) =>
  click(find(scope, '[aria-label="الفترة"] button', name)!);
const ledgerCalls = (test: BridgedBackend, action: string) =>
  test.sent
    .map((call) => call.payload as { action?: string; payload?: Record<string, unknown> })
    .filter((call) => call.action === action)
    .map((call) => call.payload);

async function choose(select: HTMLSelectElement, value: string) {
  await act(async () => {
    select.value = value;
    select.dispatchEvent(new Event("change", { bubbles: true }));
  });
}

const field = (scope: ParentNode, label: string) =>
  scope.querySelector<HTMLInputElement>(`[aria-label="${label}"]`)!;

async function postEntry(test: BridgedBackend, memo: string, day: string | null = null) {
  const posted = await test.call("db", {
    action: "postJournalEntry",
    payload: {
      day,
      memo,
      lines: [
        { account: "12", debit: 500, credit: 0 },
        { account: "31", debit: 0, credit: 500 },
      ],
    },
  } as never);
  return (posted as { id: number }).id;
}

describe("the journal entry form", () => {
  it("clears the other side, keeps saving off while unbalanced or without an account, and posts", async () => {
    const test = await bridgedShop();
    const container = await openAccounts(test);
    await tab(container, "القيود");
    await click(await waitFor(() => find(container, "button", "قيد يدوي")));
    const form = await waitFor(() => container.querySelector<HTMLElement>(".journal-form"));
    await waitFor(() => form.querySelector("select")!.options.length > 1);
    const save = () => buttonByText(form, "احفظ القيد");
    const options = [...form.querySelector("select")!.options].map((option) => option.text);
    expect(options).toEqual([
      "اختر الحساب",
      "12 — البطاقة والمحفظة",
      "31 — جاري صاحب المحل",
      "32 — أرصدة سابقة",
    ]);
    const iconButtons = [...form.querySelectorAll("button")].filter(
      (button) => button.textContent?.trim() === "",
    );
    expect(iconButtons.map((button) => button.getAttribute("aria-label"))).toEqual([
      "اختر من التقويم",
      "احذف السطر 1",
      "احذف السطر 2",
    ]);
    expect(field(form, "احذف السطر 1").disabled).toBe(true);

    await typeInto(inputLabelled(form, "البيان"), "إيداع في البنك");
    await typeInto(field(form, "دائن السطر 1"), "200");
    await typeInto(field(form, "مدين السطر 1"), "500");
    expect(field(form, "دائن السطر 1").value).toBe("");
    await typeInto(field(form, "دائن السطر 2"), "450");
    expect(form.textContent).toContain("غير متوازن: الفرق 50");
    await choose(form.querySelector('[aria-label="حساب السطر 1"]')!, "12");
    await choose(form.querySelector('[aria-label="حساب السطر 2"]')!, "31");
    expect(save().disabled).toBe(true);

    await typeInto(field(form, "دائن السطر 2"), "500");
    expect(form.textContent).not.toContain("غير متوازن");
    expect(save().disabled).toBe(false);
    await click(buttonByText(form, "سطر"));
    expect(field(form, "احذف السطر 3").disabled).toBe(false);
    await typeInto(field(form, "مدين السطر 3"), "1");
    await typeInto(field(form, "دائن السطر 3"), "1");
    expect(save().disabled).toBe(true);
    await click(field(form, "احذف السطر 3"));
    expect(save().disabled).toBe(false);

    await click(save());
    await waitFor(() => container.querySelector(".journal-form") === null);
    const [entry] = await test.query<{ id: number }>("SELECT id FROM journal_entries");
    expect(toasts).toEqual([`حُفظ القيد ${entry.id}`]);
    const shown = await waitFor(() => find(container, ".journal-entry.manual", "إيداع في البنك"));
    expect(shown.textContent).toContain(` · قيد يدوي ${entry.id}`);
    expect(ledgerCalls(test, "postJournalEntry")).toEqual([
      {
        day: businessDate(new Date(test.clock.now), DEFAULT_DAY_START_MINUTE),
        memo: "إيداع في البنك",
        lines: [
          { account: "12", debit: 500, credit: 0 },
          { account: "31", debit: 0, credit: 500 },
        ],
      },
    ]);
  });
});

describe("the journal", () => {
  it("reverses a manual entry after its reason, and offers no reversal of either entry then", async () => {
    const test = await bridgedShop();
    const id = await postEntry(test, "رأس مال");
    const container = await openAccounts(test);
    await tab(container, "القيود");
    const original = () => find(container, ".journal-entry.manual", `قيد يدوي ${id}`)!;
    await waitFor(() => original());
    // The two amount columns say which side each amount is on.
    expect(
      [...original().querySelectorAll(".journal-lines th")].map((head) => head.textContent),
    ).toEqual(["الرمز", "الحساب", "مدين", "دائن"]);

    await click(buttonByText(original(), "عكس"));
    const ask = await waitFor(() => document.querySelector<HTMLElement>(".ask-panel"));
    expect(ask.textContent).toContain(
      `عكس القيد ${id}: «رأس مال». يُكتب قيد معاكس اليوم ويبقى الأصلي في السجل. ما السبب؟`,
    );
    await click(buttonByText(ask, "إلغاء"));
    await click(buttonByText(original(), "عكس"));
    const again = await waitFor(() => document.querySelector<HTMLElement>(".ask-panel"));
    await click(buttonByText(again, "موافق"));
    await settleBridge();
    expect(ledgerCalls(test, "reverseJournalEntry")).toEqual([]);

    await click(buttonByText(original(), "عكس"));
    const third = await waitFor(() => document.querySelector<HTMLElement>(".ask-panel"));
    await typeInto(third.querySelector("input")!, "مبلغ خطأ");
    await click(buttonByText(third, "موافق"));
    await waitFor(() => toasts.includes(`عُكس القيد ${id}`));
    await waitFor(() => original().textContent!.includes(" · عُكس"));
    expect(container.querySelectorAll(".journal-entry.manual")).toHaveLength(2);
    expect(
      [...container.querySelectorAll(".journal-entry button")].map((b) => b.textContent),
    ).toEqual([]);
  });

  it("asks last month in March 2026 for 2026-02-01 to 2026-02-28", async () => {
    const test = await bridgedShop();
    const container = await openAccounts(test, () => new Date(2026, 2, 14, 12));
    await tab(container, "القيود");
    await period(container, "الشهر الماضي");
    await waitFor(() => ledgerCalls(test, "getJournal").length === 2);
    expect(ledgerCalls(test, "getJournal")).toEqual([
      { from_day: "2026-03-01", to_day: null, limit: 300 },
      { from_day: "2026-02-01", to_day: "2026-02-28", limit: 300 },
    ]);
  });

  it("follows the business day when the page is left open past its start", async () => {
    const test = await bridgedShop();
    let clock = new Date(2026, 2, 31, 23, 0);
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    try {
      const container = await openAccounts(test, () => clock);
      await tab(container, "القيود");
      await waitFor(() => ledgerCalls(test, "getJournal").length === 1);
      clock = new Date(2026, 3, 1, 10, 0);
      await act(async () => vi.advanceTimersByTime(TODAY_CHECK_MS));
      await waitFor(() => ledgerCalls(test, "getJournal").length === 2);
      expect(ledgerCalls(test, "getJournal").map((asked) => asked!.from_day)).toEqual([
        "2026-03-01",
        "2026-04-01",
      ]);
    } finally {
      vi.useRealTimers();
    }
  });

  it("drops an answer that comes after the period was switched", async () => {
    const test = await bridgedShop();
    await postEntry(test, "قيد قديم", "2026-02-10");
    let release: () => void = () => undefined;
    const held = new Promise<void>((resolve) => (release = resolve));
    test.editAnswers(async (op, payload, result): Promise<OpResult> => {
      const call = payload as { action?: string; payload?: { from_day?: unknown } };
      if (op === "db" && call.action === "getJournal" && call.payload?.from_day === null)
        await held;
      return result;
    });
    const container = await openAccounts(test, () => new Date(2026, 2, 14, 12));
    await tab(container, "القيود");
    await period(container, "كل المدة");
    await period(container, "هذا الشهر");
    await waitFor(() => find(container, ".empty-state", "لا قيود في هذه الفترة"));
    release();
    await settleBridge();
    expect(find(container, ".journal-entry", "قيد قديم")).toBeNull();
    expect(find(container, ".empty-state", "لا قيود في هذه الفترة")).not.toBeNull();
  });
});

describe("the accounts tree", () => {
  it.each([
    [8, "اطوِ الزبائن", 8],
    [9, "افتح الزبائن", 0],
  ])("with %i clients shows the fold button %j and %i client rows", async (count, label, rows) => {
    const test = await bridgedShop();
    for (let n = 1; n <= count; n++) {
      await test.call("db", {
        action: "insertClient",
        payload: { id: `C${n}`, name: `زبون ${n}` },
      } as never);
    }
    const container = await openAccounts(test);
    const button = await waitFor(() =>
      container.querySelector<HTMLButtonElement>(".fold-button[aria-label$='الزبائن']"),
    );
    expect(button.getAttribute("aria-label")).toBe(label);
    const clientRows = () =>
      [...container.querySelectorAll(".accounts-tree tbody tr")].filter((row) =>
        row.textContent!.includes("زبون "),
      ).length;
    expect(clientRows()).toBe(rows);
    await click(button);
    expect(clientRows()).toBe(rows === 0 ? count : 0);
  });

  it("adds an account under its top account, and shows a refusal without closing the form", async () => {
    const test = await bridgedShop();
    const container = await openAccounts(test);
    await click(await waitFor(() => find(container, "button", "حساب جديد")));
    const form = await waitFor(() => container.querySelector<HTMLElement>(".new-account"));
    const add = () => buttonByText(form, "أضف الحساب");
    expect(add().disabled).toBe(true);
    await typeInto(inputLabelled(form, "اسم الحساب"), "الصندوق");
    await click(add());
    await waitFor(() => toasts.includes("يوجد حساب باسم «الصندوق»"));
    expect(container.querySelector(".new-account")).not.toBeNull();

    await typeInto(inputLabelled(form, "اسم الحساب"), "البنك");
    await click(add());
    await waitFor(() => toasts.includes("أُضيف الحساب 14 «البنك»"));
    expect(container.querySelector(".new-account")).toBeNull();
    await waitFor(() => find(container, ".accounts-tree tr", "البنك"));
    expect(find(container, ".accounts-tree tr", "البنك")!.textContent).toContain("14");
    expect(ledgerCalls(test, "getAccounts")).toHaveLength(2);
  });

  it("opens an account's statement from the tree and closes it on a tab change", async () => {
    const test = await bridgedShop();
    await postEntry(test, "رأس مال");
    const container = await openAccounts(test);
    await click(await waitFor(() => find(container, ".account-link", "البطاقة والمحفظة")));
    const statement = await waitFor(() =>
      container.querySelector<HTMLElement>(".account-statement"),
    );
    expect(statement.querySelector(".panel-title")!.textContent).toContain(
      "كشف حساب 12 — البطاقة والمحفظة",
    );
    await waitFor(() => find(statement, "td", "رأس مال"));
    expect(find(statement, "tr", "رصيد سابق")!.textContent).toContain("—");
    expect(statement.querySelector(".statement-summary")!.textContent).toContain("500 مدين");
    await tab(container, "الميزانية");
    expect(container.querySelector(".account-statement")).toBeNull();
  });
});

describe("the balance sheet", () => {
  it("refuses a day after today and an emptied day, keeps today, and balances", async () => {
    const test = await bridgedShop();
    await postEntry(test, "رأس مال");
    const container = await openAccounts(test);
    await tab(container, "الميزانية");
    await waitFor(() => container.querySelector(".sheet-status.ok"));
    const day = inputLabelled(container, "في نهاية يوم");
    const today = businessDate(new Date(test.clock.now), DEFAULT_DAY_START_MINUTE);
    const note = () => container.querySelector(".day-input .field-refusal")?.textContent;
    const shownToday = today.split("-").join("/");
    expect(day.value).toBe(shownToday);
    await typeInto(day, "2099/01/01");
    expect(note()).toBe(`بعد آخر يوم مسموح (\u2066${shownToday}\u2069)`);
    await typeInto(day, "");
    expect(note()).toBe("التاريخ مطلوب");
    await act(async () => day.dispatchEvent(new FocusEvent("focusout", { bubbles: true })));
    expect(day.value).toBe(shownToday);
    expect(note()).toBeUndefined();
    expect(new Set(ledgerCalls(test, "getBalanceSheet").map((payload) => payload!.at_day))).toEqual(
      new Set([today]),
    );
    expect(container.querySelector(".sheet-status")!.textContent).toBe(
      "متوازنة: الأصول 500 = الخصوم وحقوق صاحب المحل 500",
    );
  });
});
