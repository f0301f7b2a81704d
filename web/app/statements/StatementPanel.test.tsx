// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { dbCall } from "../../boot/desktopCall";
import { localDateKey } from "../../domain/dates";
import { salePayload } from "../../test/postingFixture";
import { installPageHostBridge, OPENERS } from "../../test/pageHostBridge";
import { installFakeCanvas } from "../documents/testing/fakeCanvas";
import { WHATSAPP_NOT_OPENED } from "../shared/openWhatsApp";
import {
  type BridgedBackend,
  bridgedShop,
  find,
  inputLabelled,
  settleBridge,
  waitFor,
} from "../testing/desktopBackend";
import { DialogHost } from "../ui/dialogs/DialogHost";
import { Toast } from "../ui/Toast";
import { useToast } from "../ui/useToast";
import {
  buttonByText,
  click,
  renderInDom,
  type Rendered,
  typeInto,
} from "../ui/testing/renderInDom";
import { StatementPanel, type StatementPanelProps } from "./StatementPanel";

let rendered: Rendered | null = null;
afterEach(async () => {
  await settleBridge();
  await rendered?.unmount();
  rendered = null;
  vi.restoreAllMocks();
});

const SHOP = { name: "بقالية الخير", phone: "011 222 333", address: "دمشق" };

function Host(props: Pick<StatementPanelProps, "person" | "party" | "onChange">) {
  const { toast, notify } = useToast();
  return (
    <>
      <StatementPanel {...props} shop={SHOP} dbCall={dbCall} notify={notify} />
      <Toast toast={toast} />
      <DialogHost />
    </>
  );
}

const db = (test: BridgedBackend, action: string, payload: unknown) =>
  test.call("db", { action: action as never, payload: payload as never });

const CLIENT = { id: "CL1", name: "أبو علي", phone: "0944111222" };

/** A credit sale of two lines (1,000 and 2,500) with a discount of 500, then a payment of 1,000. */
async function clientWithSale() {
  const test = await bridgedShop();
  await db(test, "insertProduct", {
    id: "P1",
    code: "1001",
    name: "شاي",
    sell: 1000,
    unit: "قطعة",
  });
  await db(test, "insertProduct", { id: "P2", code: "1002", name: "رز", sell: 2500, unit: "قطعة" });
  const at = new Date(test.clock.now).toISOString();
  await db(
    test,
    "completeSaleFast",
    salePayload(
      "INV-1",
      [
        { product_id: "P1", name: "شاي", qty: 1, price: 1000 },
        { product_id: "P2", name: "رز", qty: 1, price: 2500 },
      ],
      { payment: "debt", disc_amt: 500, total: 3000, created_at: at },
      {
        client: { ...CLIENT, type: "client", created_at: at },
        debt_txn: { id: "DT1", client_id: "CL1", amount: 3000, note: "" },
      },
    ),
  );
  test.clock.now += 60_000;
  await db(test, "insertDebtTxn", { client_id: "CL1", type: "payment", amount: 1000 });
  return test;
}

async function openPanel(props: Parameters<typeof Host>[0] = { person: CLIENT, party: "client" }) {
  rendered = await renderInDom(<Host {...props} />);
  const container = rendered.container;
  await waitFor(() => container.querySelector(".statement-summary"), 60_000);
  return container;
}

const toast = () => document.querySelector(".toast")?.textContent ?? "";
const cells = (scope: ParentNode) =>
  [...scope.querySelectorAll(".statement-table tbody tr")].map((row) =>
    [...row.querySelectorAll("td")].map((cell) => cell.textContent),
  );

describe("the statement panel", () => {
  it("lists the sale's lines and its discount under it, and the running balance", async () => {
    await clientWithSale();
    const container = await openPanel();
    expect(container.querySelector(".statement-summary")?.textContent).toBe(
      "عليه: 3,000له: 1,000الرصيد: عليه 2,000 ل.س",
    );
    const rows = cells(container);
    expect(rows.map((row) => row.slice(1))).toEqual([
      [expect.stringMatching(/^فاتورة \d+$/), "3,000", "", "3,000"],
      ["• شاي  \u20661 × 1,000\u2069", "1,000", "", ""],
      ["• رز  \u20661 × 2,500\u2069", "2,500", "", ""],
      ["• خصم", "−500", "", ""],
      ["دفعة", "", "1,000", "2,000"],
    ]);
    await click(inputLabelled(container, "الأصناف تحت كل فاتورة"));
    expect(cells(container).map((row) => row[1].replace(/\d+/, "n"))).toEqual(["فاتورة n", "دفعة"]);
  });

  it("asks again for a custom period, with the opening balance first, and says when nothing moved", async () => {
    const test = await clientWithSale();
    const container = await openPanel();
    await click(buttonByText(container, "من تاريخ إلى تاريخ"));
    const day = localDateKey(new Date(test.clock.now));
    // Typed as the fields write days, and day first with Arabic-Indic digits as written by hand.
    await typeInto(inputLabelled(container, "من"), "2020/01/01");
    await typeInto(inputLabelled(container, "إلى"), "٣١/٠١/٢٠٢٠");
    await waitFor(() => container.textContent?.includes("لا حركات في هذه الفترة"));
    expect(cells(container)).toEqual([["", "رصيد سابق", "", "", "لا شيء عليه"]]);
    await typeInto(inputLabelled(container, "إلى"), day.split("-").join("/"));
    await waitFor(() => cells(container).length === 6);
    expect(cells(container)[0]).toEqual(["", "رصيد سابق", "", "", "لا شيء عليه"]);
  });

  it("keeps the answer of the latest request when an older one comes late", async () => {
    const test = await clientWithSale();
    let release = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    let first = true;
    test.editAnswers(async (op, payload, result) => {
      const action = (payload as { action?: string }).action;
      if (op === "db" && action === "getClientStatement" && first) {
        first = false;
        await held;
      }
      return result;
    });
    rendered = await renderInDom(<Host person={CLIENT} party="client" />);
    const container = rendered.container;
    expect(container.textContent).toContain("جارٍ تجهيز الكشف…");
    await click(buttonByText(container, "من تاريخ إلى تاريخ"));
    await typeInto(inputLabelled(container, "من"), "2020-01-01");
    await typeInto(inputLabelled(container, "إلى"), "2020-01-31");
    await waitFor(() => container.textContent?.includes("لا حركات في هذه الفترة"));
    await act(async () => release());
    await settleBridge();
    expect(container.textContent).toContain("لا حركات في هذه الفترة");
    expect(container.querySelector(".statement-summary strong")?.textContent).toBe("0");
  });

  it("dims the previous period while the next one loads, and sends or saves nothing of it", async () => {
    const test = await clientWithSale();
    const container = await openPanel();
    let release = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    test.editAnswers(async (op, payload, result) => {
      if (op === "db" && (payload as { action?: string }).action === "getClientStatement")
        await held;
      return result;
    });
    await click(buttonByText(container, "من تاريخ إلى تاريخ"));
    await typeInto(inputLabelled(container, "من"), "2020-01-01");
    const shown = container.querySelector(".statement-summary")!.parentElement!;
    expect(shown.className).toBe("report-stale");
    expect(shown.getAttribute("aria-busy")).toBe("true");
    expect(buttonByText(container, "حفظ PDF").disabled).toBe(true);
    expect(buttonByText(container, "واتساب").disabled).toBe(true);

    await act(async () => release());
    await waitFor(() => !buttonByText(container, "حفظ PDF").disabled);
    expect(container.querySelector(".report-stale")).toBeNull();
  });

  it("writes the picture to the clipboard inside the click", async () => {
    await clientWithSale();
    const canvas = installFakeCanvas();
    const written: ClipboardItem[][] = [];
    vi.spyOn(navigator.clipboard, "write").mockImplementation(async (items) => {
      written.push([...items]);
    });
    const container = await openPanel();
    buttonByText(container, "نسخ صورة").click();
    expect(written).toHaveLength(1);
    await waitFor(() => toast() === "نُسخ الكشف صورة: الصقه في محادثة واتساب بـ Ctrl+V");
    const png = await written[0][0].getType("image/png");
    expect([...new Uint8Array(await png.arrayBuffer())].slice(0, 4)).toEqual([
      0x89, 0x50, 0x4e, 0x47,
    ]);
    expect(canvas.encoded).toEqual([expect.stringMatching(/^image\/png 1240x\d+$/)]);
    expect(canvas.texts).toContain("كشف حساب");
    expect(canvas.texts).toContain("الرصيد: عليه 2,000 ل.س");
    // The engine's canvas keeps an embedding, not an isolate, around the shop's phone.
    expect(canvas.texts).toContain("\u202A011 222 333\u202C   دمشق");
  });

  it("refuses a picture taller than the engine draws and copies nothing", async () => {
    const test = await clientWithSale();
    const canvas = installFakeCanvas();
    const write = vi.spyOn(navigator.clipboard, "write");
    test.editAnswers((op, _payload, result) => {
      if (op !== "db" || !result.ok) return result;
      const data = result.data as { rows?: unknown[] };
      if (!data.rows) return result;
      const last = data.rows.at(-1) as object;
      // Each with its own id, as stored payments have.
      const rows = Array.from({ length: 4400 }, (_, i) => ({ ...last, id: i + 1 }));
      return { ...result, data: { ...data, rows } };
    });
    // 4,400 payment rows of 50 pixels pass the 216,480 a picture 1240 wide may have.
    const container = await openPanel();
    await click(buttonByText(container, "نسخ صورة"));
    // Known from the rows: said within the press, before anything is drawn.
    expect(toast()).toBe("الكشف أطول من أن يُرسم صورة واحدة. احفظه PDF، فهو يُقسم إلى صفحات.");
    expect(canvas.texts).toEqual([]);
    expect(write).not.toHaveBeenCalled();
  }, 90_000);

  it("saves a PDF of A4 pages under the person's name and today's date", async () => {
    const test = await clientWithSale();
    const canvas = installFakeCanvas();
    test.editAnswers((op, _payload, result) =>
      op === "files.save" ? { ok: true, data: { path: "/home/shop/statement.pdf" } } : result,
    );
    const container = await openPanel();
    await click(buttonByText(container, "حفظ PDF"));
    await waitFor(() => toast() === "حُفظ الكشف: \u2066/home/shop/statement.pdf\u2069");
    const save = test.sent.find((call) => call.op === "files.save")!.payload as {
      kind: string;
      name: string;
      base64: string;
    };
    expect(save.kind).toBe("pdf");
    expect(save.name).toBe(`كشف حساب أبو علي ${localDateKey(new Date())}`);
    expect(atob(save.base64).startsWith("%PDF-1.4\n")).toBe(true);
    expect(canvas.encoded).toEqual(["image/jpeg 1240x1754"]);
  });

  it("copies the picture, then opens WhatsApp on the customer's number with the balance", async () => {
    await clientWithSale();
    installFakeCanvas();
    vi.spyOn(navigator.clipboard, "write").mockResolvedValue(undefined);
    const opened = vi.spyOn(window, "open").mockReturnValue(null);
    const container = await openPanel();
    await click(buttonByText(container, "واتساب"));
    await waitFor(() => toast() === "نُسخ الكشف صورة: الصقه في المحادثة بـ Ctrl+V");
    const url = new URL(String(opened.mock.calls[0][0]));
    expect(url.pathname).toBe("/963944111222");
    expect(url.searchParams.get("text")).toBe(
      "مرحبًا أبو علي، هذا كشف حسابك لدى بقالية الخير (كل الحساب).\nالرصيد: عليه 2,000 ل.س.",
    );
  });

  it("says to save the picture when the copy fails before WhatsApp opens", async () => {
    await clientWithSale();
    installFakeCanvas();
    vi.spyOn(navigator.clipboard, "write").mockRejectedValue(new Error("NotAllowedError"));
    vi.spyOn(window, "open").mockReturnValue(null);
    const container = await openPanel();
    await click(buttonByText(container, "واتساب"));
    await waitFor(() => toast() === "فُتح واتساب. احفظ الكشف صورة ثم أرسله");
  });

  it("says WhatsApp did not open when the link opener finds no browser", async () => {
    await clientWithSale();
    installFakeCanvas();
    vi.spyOn(navigator.clipboard, "write").mockResolvedValue(undefined);
    vi.spyOn(window, "open").mockReturnValue(null);
    vi.spyOn(console, "info").mockImplementation(() => undefined);
    const container = await openPanel();
    const host = installPageHostBridge(OPENERS.findsNoBrowser);
    try {
      await click(buttonByText(container, "واتساب"));
      await waitFor(() => toast() === WHATSAPP_NOT_OPENED, 60_000);
    } finally {
      await host.close();
    }
    expect(host.errors).toHaveLength(1);
  });
});

describe("the supplier's statement", () => {
  async function supplierWithPurchase() {
    const test = await bridgedShop();
    await test.query(
      `INSERT INTO clients (id, name, phone, created_at, extra_json, archived)
       VALUES ('SUP1', 'مؤسسة النور', '0933000000', '2026-01-01T00:00:00.000Z', '{"type":"supplier"}', 0)`,
    );
    await db(test, "insertProduct", {
      id: "P1",
      code: "1001",
      name: "رز",
      sell: 2000,
      unit: "كيلو",
    });
    await db(test, "recordPurchase", {
      id: "PU1",
      supplier_id: "SUP1",
      lines: [{ product_id: "P1", qty: 10, cost: 1500 }],
    });
    return test;
  }

  it("voids a purchase after asking why, then reloads and tells the page", async () => {
    const test = await supplierWithPurchase();
    const changed = vi.fn();
    const container = await openPanel({
      person: { id: "SUP1", name: "مؤسسة النور", phone: "0933000000" },
      party: "supplier",
      onChange: changed,
    });
    expect(container.textContent).toContain("الأصناف تحت كل توريد");
    const label = cells(container)[0][1].replace("إلغاء", "");

    await click(buttonByText(container, "إلغاء"));
    await waitFor(() => document.querySelector(".ask-panel input"));
    expect(document.body.textContent).toContain(`سبب إلغاء ${label} (يخرج ما وصل منه من المخزون)`);
    await click(buttonByText(document.body, "موافق"));
    await waitFor(() => toast() === "اكتب سبب الإلغاء");
    expect(changed).not.toHaveBeenCalled();

    await click(buttonByText(container, "إلغاء"));
    const reason = await waitFor(() =>
      document.querySelector<HTMLInputElement>(".ask-panel input"),
    );
    await typeInto(reason, "وصل تالفًا");
    await click(buttonByText(document.body, "موافق"));
    await waitFor(() => toast() === `أُلغي ${label}`);
    expect(changed).toHaveBeenCalledTimes(1);
    await waitFor(() => find(container, ".statement-table td", " (أُلغي)"));
    expect(await test.query("SELECT status FROM purchases WHERE id = 'PU1'")).toEqual([
      { status: "void" },
    ]);
  });
});
