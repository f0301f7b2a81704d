// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { leftToRight } from "../../domain/isolates";
import { whatsappLink } from "../../domain/shareLinks";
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
  pressKey,
  renderInDom,
  type Rendered,
  typeInto,
} from "../ui/testing/renderInDom";

let rendered: Rendered | null = null;
afterEach(async () => {
  await settleBridge();
  await rendered?.unmount();
  rendered = null;
  delete window.webkit;
});

const toast = (scope: ParentNode) => scope.querySelector(".toast")?.textContent ?? "";
const toastKind = (scope: ParentNode) => scope.querySelector(".toast")?.className ?? "";
const names = (scope: ParentNode) =>
  [...scope.querySelectorAll(".party-row strong")].map((name) => name.textContent);
const row = (scope: ParentNode, name: string) => find(scope, ".party-row", name)!;

async function addParty(test: BridgedBackend, party: Record<string, unknown>) {
  await test.call("db", { action: "insertClient", payload: party as never });
}
async function addMove(test: BridgedBackend, move: Record<string, unknown>) {
  await test.call("db", { action: "insertDebtTxn", payload: move as never });
}

async function openClients() {
  rendered = await renderInDom(
    <>
      <AppRoot boot={{ kind: "running" }} />
      <DialogHost />
    </>,
  );
  const container = rendered.container;
  await waitFor(() => container.querySelector(".pos"));
  await click(find(container, ".nav-list button", "العملاء")!);
  await waitFor(() => container.querySelector(".clients-page"));
  return container;
}

/** Answers the open text dialog with the text (null cancels it). */
async function answerPrompt(text: string | null) {
  const ask = await waitFor(() => document.querySelector<HTMLElement>(".ask-panel"));
  const question = ask.querySelector("strong")!.textContent;
  const preset = ask.querySelector("input")!.value;
  if (text === null) await click(buttonByText(ask, "إلغاء"));
  else {
    await typeInto(ask.querySelector("input")!, text);
    await click(buttonByText(ask, "موافق"));
  }
  await waitFor(() => document.querySelector(".ask-panel") !== ask);
  return { question, preset };
}

const debtRows = (test: BridgedBackend) =>
  test.query<{ type: string; amount_minor: number; due_date: string | null }>(
    "SELECT type, amount_minor, due_date FROM debt_txns ORDER BY id",
  );

/** Records what the page asks of the host shell. */
function recordHostCommands() {
  const commands: unknown[] = [];
  window.webkit = {
    messageHandlers: {
      dafrelHost: {
        postMessage: async (message: unknown) => {
          commands.push(message);
          return JSON.stringify({ ok: true, value: null });
        },
      },
    },
  };
  return commands;
}

describe("the clients page", () => {
  it("lists a balance of 6,000 under the owing view, and searches name, phone, note and type", async () => {
    const test = await bridgedShop();
    await addParty(test, { id: "C1", name: "أبو سمير", phone: "0944 111 222", note: "جار المحل" });
    await addParty(test, { id: "C2", name: "ليلى", phone: "" });
    await addParty(test, { id: "C3", name: "رامي", phone: "0955" });
    await addParty(test, { id: "S1", name: "مؤسسة النور", phone: "011", type: "supplier" });
    await addMove(test, { client_id: "C1", type: "debt", amount: 10000 });
    await addMove(test, { client_id: "C1", type: "payment", amount: 4000 });
    await addMove(test, { client_id: "C3", type: "debt", amount: 9000 });
    const container = await openClients();
    await waitFor(() => row(container, "أبو سمير"));

    expect(row(container, "أبو سمير").textContent).toContain(
      `${leftToRight("0944 111 222")} · زبون · الرصيد 6,000 ل.س · نقاط 0 · زيارات 0`,
    );
    // No phone, no phone fact: the line starts with what is known.
    expect(row(container, "ليلى").querySelector("small")!.textContent).toMatch(
      /^زبون · الرصيد 0 ل\.س/,
    );
    expect(row(container, "مؤسسة النور").textContent).toContain(
      `${leftToRight("011")} · مورد · لا شيء له علينا`,
    );
    const chips = [...container.querySelectorAll('[aria-label="عرض"] button')].map(
      (chip) => chip.textContent,
    );
    expect(chips).toEqual(["الكل (4)", "الزبائن (3)", "الموردون (1)", "عليهم ديون (2)"]);

    await click(find(container, '[aria-label="عرض"] button', "عليهم ديون")!);
    expect(names(container)).toEqual(["رامي", "أبو سمير"]);
    expect(container.querySelector(".party-list .panel-title")!.textContent).toContain("نتيجتان");

    await click(find(container, '[aria-label="عرض"] button', "الكل")!);
    const search = container.querySelector<HTMLInputElement>(".party-search")!;
    for (const [text, expected] of [
      ["جار", ["أبو سمير"]],
      ["0955", ["رامي"]],
      ["SUPPLIER", ["مؤسسة النور"]],
      ["  ليلى ", ["ليلى"]],
    ] as const) {
      await typeInto(search, text);
      expect(names(container)).toEqual(expected);
    }
    await typeInto(search, "لا أحد");
    expect(container.textContent).toContain("لا يوجد عميل مطابق للبحث");
  });

  it("draws 20,000 clients a screenful at a time, and finds and charges one far down", async () => {
    const test = await bridgedShop();
    await test.query(
      `WITH RECURSIVE n(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM n WHERE k < 19999)
       INSERT INTO clients (id, name, phone, created_at, extra_json)
       SELECT printf('CL%05d', k), 'زبون ' || k, printf('09%08d', k),
         strftime('%Y-%m-%dT%H:%M:%fZ', 1700000000 + k, 'unixepoch'), '{"type":"client"}' FROM n`,
    );
    const container = await openClients();
    await waitFor(() => row(container, "زبون 0"));
    expect(container.querySelectorAll(".party-row").length).toBeLessThan(40);
    expect(container.querySelector(".party-list .panel-title")?.textContent).toContain("20,000");

    await typeInto(container.querySelector<HTMLInputElement>(".party-search")!, "0900019876");
    expect(names(container)).toEqual(["زبون 19876"]);
    await click(buttonByText(row(container, "زبون 19876"), "دين"));
    await answerPrompt("2500");
    await answerPrompt("");
    await waitFor(() => row(container, "الرصيد 2,500 ل.س"));
    expect(names(container)).toEqual(["زبون 19876"]);
    expect(await test.query("SELECT client_id FROM debt_txns")).toEqual([{ client_id: "CL19876" }]);
  });

  it("says an empty list has nobody yet, not that a search matched nothing, before any search", async () => {
    await bridgedShop();
    const container = await openClients();
    const empty = await waitFor(() => container.querySelector(".party-list .empty-state"));
    expect(empty.textContent).toBe("لا زبائن ولا موردون بعد. أضفهم من «إضافة» أعلاه.");
    expect(container.querySelector(".party-list .panel-title")!.textContent).toContain("لا نتائج");
    await click(find(container, '[aria-label="عرض"] button', "عليهم ديون")!);
    expect(container.querySelector(".party-list .empty-state")!.textContent).toBe(
      "لا أحد عليه دين.",
    );
    await typeInto(container.querySelector<HTMLInputElement>(".party-search")!, "سمير");
    expect(container.querySelector(".party-list .empty-state")!.textContent).toBe(
      "لا يوجد عميل مطابق للبحث",
    );
  });

  async function customerPage() {
    const test = await bridgedShop();
    await addParty(test, { id: "C1", name: "أبو سمير", phone: "0944" });
    const container = await openClients();
    await waitFor(() => row(container, "أبو سمير"));
    const debt = () => click(buttonByText(row(container, "أبو سمير"), "دين"));
    return { test, container, debt };
  }

  it("refuses an amount of 0 and a due date not written YYYY-MM-DD, and records nothing on cancel", async () => {
    const { test, container, debt } = await customerPage();
    await debt();
    expect(await answerPrompt("0")).toEqual({ question: "قيمة الدين", preset: "0" });
    await waitFor(() => toast(container) === "أدخل مبلغ صحيح");

    await debt();
    await answerPrompt("2500");
    const due = await answerPrompt("15/1/2027");
    expect(due.question).toBe("تاريخ استحقاق الدين (اختياري)");
    expect(due.preset).toBe(new Date(Date.now() + 30 * 86_400_000).toISOString().slice(0, 10));
    await waitFor(() => toast(container) === "اكتب تاريخ الاستحقاق بالشكل YYYY-MM-DD");

    await debt();
    await answerPrompt("2500");
    await answerPrompt(null);
    await settleBridge();
    expect(await debtRows(test)).toEqual([]);
  });

  it("records debts with a due date and without one", async () => {
    const { test, container, debt } = await customerPage();
    await debt();
    await answerPrompt("2500");
    await answerPrompt("2027-01-15");
    await waitFor(() => toast(container) === "تم تسجيل الحركة");
    await waitFor(() => row(container, "الرصيد 2,500 ل.س"));
    await debt();
    await answerPrompt("1000");
    await answerPrompt("");
    await waitFor(() => row(container, "الرصيد 3,500 ل.س"));
    expect(await debtRows(test)).toEqual([
      { type: "debt", amount_minor: 250000, due_date: "2027-01-15" },
      { type: "debt", amount_minor: 100000, due_date: null },
    ]);
  });

  it("shows a payment that was not stored as an error and never as saved", async () => {
    const test = await bridgedShop();
    await addParty(test, { id: "C1", name: "أبو سمير", phone: "0944" });
    await addMove(test, { client_id: "C1", type: "debt", amount: 10000 });
    await test.query(
      "CREATE TRIGGER disk_full BEFORE INSERT ON debt_txns BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END",
    );
    const container = await openClients();
    await waitFor(() => row(container, "الرصيد 10,000 ل.س"));

    await click(buttonByText(row(container, "أبو سمير"), "دفعة"));
    expect((await answerPrompt("4000")).question).toBe("قيمة الدفعة");
    await waitFor(() => toast(container) !== "");
    expect(toast(container)).toBe(
      "القرص ممتلئ، فلم تُحفظ العملية. أفرغ مكانًا على القرص ثم أعد المحاولة.",
    );
    expect(toastKind(container)).toContain("err");
    expect(row(container, "أبو سمير").textContent).toContain("الرصيد 10,000 ل.س");
    expect(await debtRows(test)).toHaveLength(1);
  });

  it("adds a party, and keeps what was typed when the add fails", async () => {
    const test = await bridgedShop();
    const container = await openClients();
    await click(buttonByText(container, "إضافة"));
    await waitFor(() => toast(container) === "الاسم مطلوب");

    await typeInto(inputLabelled(container, "الاسم"), "مؤسسة النور");
    await typeInto(inputLabelled(container, "الهاتف"), "011 222");
    await typeInto(inputLabelled(container, "ملاحظة"), "خضار");
    const type = inputLabelled(container, "النوع") as unknown as HTMLSelectElement;
    await act(async () => {
      type.value = "supplier";
      type.dispatchEvent(new Event("change", { bubbles: true }));
    });
    await test.query(
      "CREATE TRIGGER disk_full BEFORE INSERT ON clients BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END",
    );
    await click(buttonByText(container, "إضافة"));
    await waitFor(
      () =>
        toast(container) ===
        "القرص ممتلئ، فلم تُحفظ العملية. أفرغ مكانًا على القرص ثم أعد المحاولة.",
    );
    expect(toastKind(container)).toContain("err");
    expect(inputLabelled(container, "الاسم").value).toBe("مؤسسة النور");
    expect(inputLabelled(container, "الهاتف").value).toBe("011 222");
    expect(inputLabelled(container, "ملاحظة").value).toBe("خضار");

    await test.query("DROP TRIGGER disk_full");
    await click(buttonByText(container, "إضافة"));
    await waitFor(() => toast(container) === "تمت الإضافة");
    await waitFor(() => row(container, "مؤسسة النور"));
    expect(row(container, "مؤسسة النور").textContent).toContain(`${leftToRight("011 222")} · مورد`);
    expect(inputLabelled(container, "الاسم").value).toBe("");
    const [stored] = await test.query<{ id: string; extra_json: string }>(
      "SELECT id, extra_json FROM clients",
    );
    expect(stored.id).toMatch(/^CL/);
    expect(JSON.parse(stored.extra_json)).toMatchObject({ type: "supplier", note: "خضار" });
  });

  it.each([
    ["a national number with spaces", "0944 123 456", "963944123456"],
    ["an international 00 number", "00963 944 123456", "963944123456"],
  ])("opens WhatsApp through the host for %s", async (_case, phone, number) => {
    const test = await bridgedShop({ shop_name: "بقالة الأمل" });
    await addParty(test, { id: "C1", name: "أبو سمير", phone });
    await addMove(test, { client_id: "C1", type: "debt", amount: 6000 });
    const container = await openClients();
    await waitFor(() => row(container, "الرصيد 6,000 ل.س"));
    const commands = recordHostCommands();
    await click(buttonByText(row(container, "أبو سمير"), "واتساب"));
    await waitFor(() => commands.length === 1);
    expect(commands).toEqual([
      {
        kind: "invoke",
        cmd: "open_url",
        args: {
          url: whatsappLink(
            number,
            "مرحباً أبو سمير، معك بقالة الأمل.\nرصيد حسابك الحالي: 6,000 ل.س.\nيسعدنا خدمتك.",
          ),
        },
      },
    ]);
  });

  it("refuses WhatsApp for a phone without digits, and disables it without a phone", async () => {
    const test = await bridgedShop();
    await addParty(test, { id: "C1", name: "أبو سمير", phone: "لا يوجد" });
    await addParty(test, { id: "C2", name: "ليلى" });
    const container = await openClients();
    await waitFor(() => row(container, "ليلى"));
    const commands = recordHostCommands();
    expect(buttonByText(row(container, "ليلى"), "واتساب").disabled).toBe(true);
    expect(buttonByText(row(container, "ليلى"), "واتساب").title).toBe("لا يوجد رقم هاتف");
    await click(buttonByText(row(container, "أبو سمير"), "واتساب"));
    await waitFor(() => toast(container) === "رقم هاتف الزبون غير صالح");
    expect(commands).toEqual([]);
  });

  it("opens the supplier's panels in their dialogs and reads the books again after a delivery", async () => {
    const test = await bridgedShop();
    await addParty(test, { id: "S1", name: "مؤسسة النور", phone: "0933", type: "supplier" });
    await test.call("db", {
      action: "insertProduct",
      payload: {
        id: "RICE",
        code: "R1",
        name: "رز",
        unit: "كيلو",
        sell: 15000,
        buy: 10000,
      } as never,
    });
    const container = await openClients();
    const supplier = () => row(container, "مؤسسة النور");
    await waitFor(() => supplier());

    for (const [button, title] of [
      ["ما يورّده", "ما يورّده مؤسسة النور"],
      ["تالف", "تالف من مؤسسة النور"],
      ["كشف حساب", "كشف حساب: مؤسسة النور"],
    ]) {
      await click(buttonByText(supplier(), button));
      const dialog = await waitFor(() => container.querySelector<HTMLElement>(".modal-panel"));
      expect(dialog.querySelector(".modal-head strong")!.textContent).toBe(title);
      await click(dialog.querySelector('[aria-label="إغلاق"]')!);
    }

    await click(buttonByText(supplier(), "توريد"));
    const dialog = await waitFor(() => container.querySelector<HTMLElement>(".modal-panel"));
    expect(dialog.querySelector(".modal-head strong")!.textContent).toBe("توريد من مؤسسة النور");
    const search = inputLabelled(dialog, "الصنف (اسم أو باركود)");
    await typeInto(search, "R1");
    await pressKey(search, "Enter");
    await waitFor(() => dialog.querySelector("tbody tr"));
    await click(buttonByText(dialog, "تسجيل التوريد"));
    await waitFor(() => container.querySelector(".modal-panel") === null);
    await waitFor(() => supplier().textContent!.includes("له علينا 10,000 ل.س"));
    expect(supplier().textContent).toContain("آخر توريد");

    await click(buttonByText(supplier(), "كشف حساب"));
    const statement = await waitFor(() => container.querySelector(".statement-summary"));
    expect(statement.textContent).toContain("الرصيد: له علينا 10,000 ل.س");
    expect(container.querySelector(".statement-table")?.textContent).toContain("• رز");
  });

  it("records a payment to a supplier and its opening balance with their notes", async () => {
    const test = await bridgedShop();
    await addParty(test, { id: "S1", name: "مؤسسة النور", phone: "0933", type: "supplier" });
    const container = await openClients();
    const supplier = () => row(container, "مؤسسة النور");
    await waitFor(() => supplier());

    await click(buttonByText(supplier(), "رصيد سابق"));
    expect(await answerPrompt("0")).toEqual({
      question: "ما له علينا من قبل البرنامج (اكتبه بالسالب إن كان لنا عليه)",
      preset: "",
    });
    await waitFor(() => toast(container) === "اكتب مبلغًا صحيحًا");

    await click(buttonByText(supplier(), "رصيد سابق"));
    await answerPrompt("50000");
    expect((await answerPrompt("من الدفتر القديم")).preset).toBe("من الدفتر");
    await waitFor(() => toast(container) === "سُجّلت الحركة: له علينا 50,000 ل.س");

    await click(buttonByText(supplier(), "دفعة له"));
    expect((await answerPrompt("20000")).question).toBe("دفعة لـمؤسسة النور");
    expect((await answerPrompt("نقدًا")).preset).toBe("نقدًا");
    await waitFor(() => toast(container) === "سُجّلت الدفعة: له علينا 30,000 ل.س");
    await waitFor(() => supplier().textContent!.includes("مورد · له علينا 30,000 ل.س"));
    expect(
      await test.query("SELECT type, amount_minor, note FROM supplier_txns ORDER BY id"),
    ).toEqual([
      { type: "opening", amount_minor: 5000000, note: "من الدفتر القديم" },
      { type: "payment", amount_minor: -2000000, note: "نقدًا" },
    ]);
  });
});
