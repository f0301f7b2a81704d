// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { LAN_TOKEN_KEY } from "../lan/lanToken";
import {
  buttonByText,
  click,
  renderInDom,
  typeInto,
  type Rendered,
} from "../ui/testing/renderInDom";
import { TABLES_RELOAD_MS } from "./useWaiterData";
import { TOAST_MS, WaiterApp } from "./WaiterApp";
import { TOO_LARGE } from "./tableRounds";
import { DRAFT_KEY_PREFIX } from "./waiterDraft";
import type { TableOrder, TableSlot, WaiterMenu } from "./waiterTypes";

const NOW = Date.parse("2026-03-01T12:00:00Z");
const TOKEN = "ab".repeat(32);

const menu = (categories = ["مشاوي", "مشروبات"]): WaiterMenu => ({
  shop: { name: "مطعم السنديان", table_count: 6 },
  categories,
  products: [
    { id: "P1", name: "شاورما", category: "مشاوي", unit: "قطعة", price: 600, modifiers: [] },
    {
      id: "P2",
      name: "فروج",
      category: "مشاوي",
      unit: "قطعة",
      price: 3000,
      modifiers: [
        { id: "M1", name: "ثوم", price: 100 },
        { id: "M2", name: "بطاطا", price: 250 },
      ],
    },
    { id: "P3", name: "لحمة", category: "مشاوي", unit: "كيلو", price: 9000, modifiers: [] },
    { id: "P4", name: "عصير", category: "مشروبات", unit: "قطعة", price: 400, modifiers: [] },
  ],
});

function busyOrder(tableNo: number, fields: Partial<TableOrder> = {}): TableOrder {
  return {
    id: `T${tableNo}`,
    table_no: tableNo,
    status: "open",
    order_no: 7,
    items: [
      {
        name: "فروج",
        qty: 1,
        unit: "قطعة",
        price: 3100,
        modifiers: [
          { id: "M1", name: "ثوم", price: 100 },
          { name: "بلا ملح", price: 0, note: true },
        ],
      },
    ],
    rounds: 1,
    version: 1,
    total: 3100,
    device_id: null,
    invoice_id: null,
    created_at: "2026-03-01T11:50:00Z",
    updated_at: "2026-03-01T11:57:00Z",
    ...fields,
  };
}

type Reply = { status: number; body?: unknown } | "offline";

// The desk's answer to a phone's tables poll, always whole here: its open orders and the count.
function wholeTables(tables: TableSlot[]) {
  const orders = tables.flatMap((slot) => (slot.order ? [slot.order] : []));
  return { mark: "m", full: true, table_count: tables.length, orders };
}

// The cash desk as the tablet sees it: menu, tables, and what each send answers.
function fakeDesk() {
  const desk = {
    menu: menu() as WaiterMenu,
    tables: [1, 2, 3, 4].map((no): TableSlot => ({ no, order: null })),
    sent: [] as { table_no: number; request_id: string; lines: unknown[] }[],
    sendReplies: [] as Reply[],
    loadReply: null as Reply | null,
    gets: 0,
  };
  const respond = (reply: Reply) => {
    if (reply === "offline") return Promise.reject(new TypeError("Failed to fetch"));
    return Promise.resolve(
      new Response(reply.body === undefined ? "" : JSON.stringify(reply.body), {
        status: reply.status,
      }),
    );
  };
  const fetchMock = vi.fn((path: string, init: RequestInit) => {
    if (init.method === "POST" && path === "/lan/api/table/send") {
      const round = JSON.parse(String(init.body));
      desk.sent.push(round);
      const reply = desk.sendReplies.shift() ?? {
        status: 200,
        body: { order: busyOrder(round.table_no, { items: [] }), round: 1, duplicate: false },
      };
      return respond(reply);
    }
    desk.gets += 1;
    if (desk.loadReply) return respond(desk.loadReply);
    if (path === "/lan/api/menu") return respond({ status: 200, body: desk.menu });
    if (path.startsWith("/lan/api/tables?since=")) {
      return respond({ status: 200, body: wholeTables(desk.tables) });
    }
    return respond({ status: 404 });
  });
  vi.stubGlobal("fetch", fetchMock);
  return desk;
}

let rendered: Rendered | null = null;
let desk: ReturnType<typeof fakeDesk>;

beforeEach(() => {
  vi.useFakeTimers({
    toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"],
  });
  vi.setSystemTime(NOW);
  localStorage.clear();
  localStorage.setItem(LAN_TOKEN_KEY, TOKEN);
  desk = fakeDesk();
});

afterEach(async () => {
  await rendered?.unmount();
  rendered = null;
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

const settle = () => act(async () => {});
const elapse = (ms: number) => act(async () => void vi.advanceTimersByTime(ms));
const scope = () => rendered!.container;
const text = () => scope().textContent ?? "";
const byLabel = (label: string) => {
  const found = scope().querySelector(`[aria-label="${label}"]`);
  if (!found) throw new Error(`nothing labelled "${label}"`);
  return found as HTMLElement;
};
const sheet = () => scope().querySelector('[role="dialog"]');
const sendButton = () =>
  scope().querySelector<HTMLButtonElement>(".wtr-send .wtr-primary") as HTMLButtonElement;
const storedDraft = (tableNo: number) => localStorage.getItem(DRAFT_KEY_PREFIX + tableNo);

async function open() {
  rendered = await renderInDom(<WaiterApp />);
  await settle();
}

const tableButton = (tableNo: number) =>
  [...scope().querySelectorAll(".wtr-table")].find(
    (button) => button.querySelector(".wtr-table-no")?.textContent === String(tableNo),
  )!;

async function openTable(tableNo: number) {
  await open();
  await click(tableButton(tableNo));
}

/** The next request waits until the test answers it. */
function nextFetchHeld(): (response: Response) => void {
  let answer: (response: Response) => void = () => undefined;
  vi.mocked(fetch).mockImplementationOnce(
    () => new Promise<Response>((resolve) => (answer = resolve)),
  );
  return (response) => answer(response);
}

const pickProduct = (name: string) =>
  click(
    [...scope().querySelectorAll(".wtr-product")].find(
      (button) => button.querySelector("strong")?.textContent === name,
    )!,
  );

const draftQty = (name: string) =>
  [...scope().querySelectorAll(".wtr-line")]
    .filter((line) => line.querySelector("strong")?.textContent === name)
    .map((line) => line.querySelector(".wtr-qty")?.textContent);

describe("waiter app: pairing and the tables", () => {
  it("pairs a new phone and then shows the tables", async () => {
    localStorage.clear();
    desk.sendReplies = [];
    const fetchMock = vi.mocked(fetch);
    await open();
    expect(scope().querySelector(".wtr-pair h1")?.textContent).toBe("اربط جهاز الويتر بالكاشير");
    fetchMock.mockImplementationOnce(async () =>
      Response.json({ token: TOKEN, device: { id: "D1" } }),
    );
    await typeInto(scope().querySelector("input")!, "123456");
    await act(async () => {
      scope().querySelector("form")!.requestSubmit();
    });
    await settle();
    expect(localStorage.getItem(LAN_TOKEN_KEY)).toBe(TOKEN);
    expect(scope().querySelectorAll(".wtr-table")).toHaveLength(4);
  });

  it("shows busy tables dark with order, total and minutes, free ones as فارغة", async () => {
    desk.tables[1] = { no: 2, order: busyOrder(2) };
    desk.tables[2] = {
      no: 3,
      order: busyOrder(3, { order_no: null, updated_at: "2026-03-01T12:04:00Z" }),
    };
    await open();
    expect(scope().querySelector(".wtr-bar")?.textContent).toContain("مطعم السنديان");
    const cards = [...scope().querySelectorAll(".wtr-table")];
    expect(cards.map((card) => card.classList.contains("wtr-table-busy"))).toEqual([
      false,
      true,
      true,
      false,
    ]);
    const parts = (card: Element) => [...card.children].map((part) => part.textContent);
    expect(parts(cards[0]!)).toEqual(["1", "فارغة"]);
    expect(parts(cards[1]!)).toEqual(["2", "طلب 7", "3,100 ل.س", "منذ 3 د"]);
    // The desk's clock ahead of the phone's gives 0 minutes, never a negative number, and under a
    // minute reads as the kitchen says it.
    expect(parts(cards[2]!)).toEqual(["3", "مفتوحة", "3,100 ل.س", "الآن"]);
  });

  it.each([
    { name: "no tables", tables: [], shown: ["لا طاولات بعد", "«الطاولات وأجهزة الويتر»"] },
    { name: "the menu still loading", tables: null, shown: ["جارٍ التحميل…"] },
  ])("shows $name", async ({ tables, shown }) => {
    if (tables) desk.tables = tables;
    else vi.mocked(fetch).mockImplementation(() => new Promise<Response>(() => undefined));
    await open();
    for (const words of shown) expect(text()).toContain(words);
  });

  it.each([
    { name: "offline", reply: "offline" as Reply, shown: "لا اتصال بكمبيوتر الكاشير" },
    { name: "an empty refusal", reply: { status: 500 }, shown: "تعذّر تنفيذ الطلب" },
    {
      name: "a refusal with its message",
      reply: { status: 403, body: { code: "LAN_OFF", message: "الأجهزة متوقفة" } },
      shown: "الأجهزة متوقفة",
    },
  ])(
    "a load that fails ($name) shows the message under the bar until a load succeeds",
    async ({ reply, shown }) => {
      desk.loadReply = reply;
      await open();
      expect(scope().querySelector(".wtr-load-error")?.textContent).toContain(shown);
      expect(text()).not.toContain("جارٍ التحميل…");
      expect(localStorage.getItem(LAN_TOKEN_KEY)).toBe(TOKEN);
      desk.loadReply = null;
      await click(byLabel("تحديث القائمة والطاولات"));
      await settle();
      expect(scope().querySelector(".wtr-load-error")).toBeNull();
      expect(scope().querySelectorAll(".wtr-table")).toHaveLength(4);
    },
  );

  it("a revoked phone forgets its token and shows the pairing screen", async () => {
    await open();
    desk.loadReply = { status: 401, body: { code: "UNPAIRED", message: "الجهاز غير مربوط" } };
    await elapse(TABLES_RELOAD_MS);
    await settle();
    expect(localStorage.getItem(LAN_TOKEN_KEY)).toBeNull();
    expect(scope().querySelector(".wtr-pair h1")?.textContent).toBe("اربط جهاز الويتر بالكاشير");
  });

  it("reloads the tables every 5 s, never while a reload is still out", async () => {
    await open();
    const before = desk.gets;
    const fetchMock = vi.mocked(fetch);
    const held: ((r: Response) => void)[] = [];
    fetchMock.mockImplementation(() => new Promise<Response>((resolve) => held.push(resolve)));
    await elapse(TABLES_RELOAD_MS * 4);
    expect(held).toHaveLength(1);
    expect(desk.gets).toBe(before);
    await act(async () => held[0]!(Response.json(wholeTables(desk.tables))));
    await elapse(TABLES_RELOAD_MS);
    expect(held).toHaveLength(2);
  });
});

describe("waiter app: building a round", () => {
  it("adds a product twice as one line of 2; a noted line is apart from the next one added", async () => {
    await openTable(4);
    expect(scope().querySelector(".wtr-bar h1")?.textContent).toBe("طاولة 4");
    expect(text()).toContain("اضغط صنفًا من القائمة لإضافته");
    await pickProduct("شاورما");
    await pickProduct("شاورما");
    expect(draftQty("شاورما")).toEqual(["2"]);
    expect(sendButton().textContent).toBe("أرسل إلى المطبخ (2)");

    await click(byLabel("ملاحظة للمطبخ: شاورما"));
    expect(sheet()?.getAttribute("aria-label")).toBe("ملاحظة للمطبخ: شاورما");
    const field = sheet()!.querySelector("input")!;
    expect(document.activeElement).toBe(field);
    expect(field.placeholder).toBe("مثلًا: بدون بصل");
    await typeInto(field, "  بدون بصل  ");
    await act(async () => field.form!.requestSubmit());
    expect(sheet()).toBeNull();
    expect(scope().querySelector(".wtr-note")?.textContent).toBe("بدون بصل");

    await pickProduct("شاورما");
    expect(draftQty("شاورما")).toEqual(["2", "1"]);
    // The same note on the second line merges it into the first.
    const notes = [...scope().querySelectorAll('[aria-label="ملاحظة للمطبخ: شاورما"]')];
    await click(notes[1]!);
    await typeInto(sheet()!.querySelector("input")!, "بدون بصل");
    await click(buttonByText(sheet()!, "حفظ الملاحظة"));
    expect(draftQty("شاورما")).toEqual(["3"]);
    expect(JSON.parse(storedDraft(4)!).lines).toHaveLength(1);
  });

  it("a product with extras opens its sheet first; the chosen extras price the line", async () => {
    await openTable(1);
    await pickProduct("فروج");
    expect(sheet()?.getAttribute("aria-label")).toBe("إضافات فروج");
    expect(buttonByText(sheet()!, "بدون إضافات")).toBeTruthy();
    await click(buttonByText(sheet()!, "بطاطا+250 ل.س"));
    await click(buttonByText(sheet()!, "أضف للطلب"));
    expect(sheet()).toBeNull();
    expect(scope().querySelector(".wtr-order .wtr-line small")?.textContent).toBe("+ بطاطا");
    expect(scope().querySelector(".wtr-total strong")?.textContent).toBe("3,250 ل.س");

    await pickProduct("فروج");
    await click(buttonByText(sheet()!, "إغلاق"));
    expect(sheet()).toBeNull();
    await pickProduct("فروج");
    await click(scope().querySelector(".wtr-sheet-layer")!);
    expect(sheet()).toBeNull();
    expect(draftQty("فروج")).toEqual(["1"]);
  });

  it("a kilo product steps by a half, and the button counts it as one piece", async () => {
    await openTable(1);
    await pickProduct("لحمة");
    expect(draftQty("لحمة")).toEqual(["0.5 كيلو"]);
    await click(byLabel("زيادة لحمة"));
    await click(byLabel("زيادة لحمة"));
    expect(draftQty("لحمة")).toEqual(["1.5 كيلو"]);
    await pickProduct("شاورما");
    await pickProduct("شاورما");
    expect(sendButton().textContent).toBe("أرسل إلى المطبخ (3)");
    await click(byLabel("إنقاص لحمة"));
    await click(byLabel("إنقاص لحمة"));
    await click(byLabel("إنقاص لحمة"));
    expect(draftQty("لحمة")).toEqual([]);
    expect(scope().querySelector(".wtr-product span")?.textContent).toBe("600 ل.س");
    expect(text()).toContain("9,000 ل.س / كيلو");
  });

  it.each([
    { name: "one category", categories: ["مشاوي"], chips: [] },
    {
      name: "two categories",
      categories: ["مشاوي", "مشروبات"],
      chips: ["الكل", "مشاوي", "مشروبات"],
    },
  ])("with $name the menu shows chips $chips", async ({ categories, chips }) => {
    desk.menu = menu(categories);
    await openTable(1);
    const shown = [...scope().querySelectorAll(".wtr-chip")];
    expect(shown.map((chip) => chip.textContent)).toEqual(chips);
    if (chips.length === 0) return;
    await click(shown[2]!);
    expect([...scope().querySelectorAll(".wtr-product strong")].map((p) => p.textContent)).toEqual([
      "عصير",
    ]);
  });

  it("shows what the kitchen has above the new lines and adds both to the total", async () => {
    desk.tables[1] = { no: 2, order: busyOrder(2) };
    await openTable(2);
    expect(scope().querySelector(".wtr-bar h1")?.textContent).toBe("طاولة 2 · طلب 7");
    const blocks = [...scope().querySelectorAll(".wtr-block")];
    expect(blocks[0]!.querySelector("h2")?.textContent).toBe("في المطبخ");
    expect(blocks[0]!.querySelector(".wtr-line")?.textContent).toBe("1فروج+ ثومبلا ملح");
    expect(blocks[0]!.querySelector(".wtr-note")?.textContent).toBe("بلا ملح");
    expect(blocks[1]!.querySelector("h2")?.textContent).toBe("إضافة جديدة");
    await pickProduct("شاورما");
    expect(scope().querySelector(".wtr-total strong")?.textContent).toBe("3,700 ل.س");
  });
});

describe("waiter app: sending", () => {
  it("keeps a draft across a reload and sends it with the same request id, then clears it", async () => {
    await openTable(4);
    await pickProduct("شاورما");
    await click(byLabel("زيادة شاورما"));
    const requestId = JSON.parse(storedDraft(4)!).request_id;
    expect(requestId).toMatch(/^[0-9a-f]{24}$/);
    await rendered!.unmount();

    await openTable(4);
    expect(draftQty("شاورما")).toEqual(["2"]);
    desk.tables[3] = { no: 4, order: busyOrder(4) };
    await click(sendButton());
    await settle();
    expect(desk.sent).toEqual([
      {
        table_no: 4,
        request_id: requestId,
        lines: [{ product_id: "P1", qty: 2, modifier_ids: [], note: "" }],
        table_order: null,
      },
    ]);
    expect(storedDraft(4)).toBeNull();
    expect(scope().querySelector(".wtr-toast")?.textContent).toBe("أُرسل للمطبخ · طاولة 4 · طلب 7");
    expect(scope().querySelectorAll(".wtr-table-busy")).toHaveLength(1);
    await elapse(TOAST_MS);
    expect(scope().querySelector(".wtr-toast")).toBeNull();
  });

  it("after a send without an answer re-sends that round exactly, then the lines added since", async () => {
    await openTable(3);
    await pickProduct("شاورما");
    desk.sendReplies = ["offline"];
    await click(sendButton());
    await settle();
    expect(scope().querySelector(".wtr-send .wtr-error")?.textContent).toContain(
      "لا اتصال بكمبيوتر الكاشير",
    );
    expect(sendButton().textContent).toBe("أعد الإرسال");
    // The round that may have arrived cannot change; what the waiter adds now is a new round.
    expect(scope().querySelector('[aria-label="زيادة شاورما"]')).toBeNull();
    await pickProduct("عصير");
    await rendered!.unmount();
    await openTable(3);
    expect(sendButton().textContent).toBe("أعد الإرسال");

    desk.sendReplies = [{ status: 200, body: { order: busyOrder(3), round: 1, duplicate: true } }];
    await click(sendButton());
    await settle();
    const [first, again, added] = desk.sent;
    expect(again).toEqual(first);
    expect(added!.request_id).not.toBe(first!.request_id);
    expect(added!.lines).toEqual([{ product_id: "P4", qty: 1, modifier_ids: [], note: "" }]);
    expect(storedDraft(3)).toBeNull();
    expect(scope().querySelector(".wtr-toast")?.textContent).toContain("طاولة 3");
  });

  it("after a refusal of the round itself the draft stays editable and goes again under a new id", async () => {
    await openTable(2);
    await pickProduct("شاورما");
    desk.sendReplies = [
      {
        status: 400,
        body: { code: "PRODUCT_NOT_FOUND", message: "صنف غير موجود في القائمة. حدّث القائمة" },
      },
    ];
    await click(sendButton());
    await settle();
    expect(scope().querySelector(".wtr-send .wtr-error")?.textContent).toBe(
      "صنف غير موجود في القائمة. حدّث القائمة",
    );
    expect(sendButton().textContent).toBe("أعد الإرسال");
    await click(byLabel("زيادة شاورما"));
    await click(sendButton());
    await settle();
    expect(desk.sent[1]!.request_id).not.toBe(desk.sent[0]!.request_id);
    expect(desk.sent[1]!.lines).toEqual([{ product_id: "P1", qty: 2, modifier_ids: [], note: "" }]);
  });

  // The desk stored the first attempt but its reply was lost; the refusal of the resend says
  // nothing about that attempt, so the round stays held and the dish added meanwhile is a round
  // of its own. Merged into the held round, it would go under a used id and be dropped as a
  // duplicate.
  it.each([
    { name: "a slow upload the server gave up on", reply: { status: 400 } },
    {
      name: "a phone paired again",
      reply: { status: 401, body: { code: "REVOKED", message: "أُلغي ربط هذا الجهاز" } },
    },
  ])("after a lost reply and then $name the held round goes again as it was", async ({ reply }) => {
    await openTable(2);
    await pickProduct("عصير");
    await click(byLabel("زيادة عصير"));
    desk.sendReplies = ["offline"];
    await click(sendButton());
    await settle();
    await pickProduct("شاورما");
    desk.sendReplies = [reply];
    await click(sendButton());
    await settle();
    expect(sendButton().textContent).toBe("أعد الإرسال");
    expect(scope().querySelector('[aria-label="زيادة عصير"]')).toBeNull();
    expect(draftQty("شاورما")).toEqual(["1"]);

    desk.sendReplies = [{ status: 200, body: { order: busyOrder(2), round: 1, duplicate: true } }];
    await click(sendButton());
    await settle();
    const [lost, refused, again, added] = desk.sent;
    expect([refused, again]).toEqual([lost, lost]);
    expect(lost!.lines).toEqual([{ product_id: "P4", qty: 2, modifier_ids: [], note: "" }]);
    expect(added!.request_id).not.toBe(lost!.request_id);
    expect(added!.lines).toEqual([{ product_id: "P1", qty: 1, modifier_ids: [], note: "" }]);
    expect(storedDraft(2)).toBeNull();
  });

  it("a table left and opened again while its send is out shows the send, and keeps what is tapped then", async () => {
    await openTable(4);
    await pickProduct("عصير");
    await click(byLabel("زيادة عصير"));
    const answer = nextFetchHeld();
    await click(sendButton());
    await click(buttonByText(scope(), "الطاولات"));
    await click(tableButton(4));
    expect(sendButton().textContent).toBe("يُرسَل…");
    expect(draftQty("عصير")).toEqual(["2"]);
    await pickProduct("شاورما");
    await pickProduct("لحمة");

    await act(async () =>
      answer(Response.json({ order: busyOrder(4), round: 1, duplicate: false })),
    );
    await settle();
    expect(scope().querySelector(".wtr-toast")?.textContent).toBe("أُرسل للمطبخ · طاولة 4 · طلب 7");
    expect(scope().querySelector(".wtr-title")?.textContent).toContain("طاولة 4");
    expect(draftQty("عصير")).toEqual([]);
    expect(draftQty("شاورما")).toEqual(["1"]);
    expect(JSON.parse(storedDraft(4)!).lines).toHaveLength(2);

    await click(sendButton());
    await settle();
    const [held] = vi.mocked(fetch).mock.calls.filter(([, init]) => init?.method === "POST");
    const first = JSON.parse(String(held![1]?.body));
    expect(first.lines).toEqual([{ product_id: "P4", qty: 2, modifier_ids: [], note: "" }]);
    expect(desk.sent[0]!.lines).toEqual([
      { product_id: "P1", qty: 1, modifier_ids: [], note: "" },
      { product_id: "P3", qty: 0.5, modifier_ids: [], note: "" },
    ]);
    expect(desk.sent[0]!.request_id).not.toBe(first.request_id);
    expect(storedDraft(4)).toBeNull();
  });

  it("an answer for a table left for another one toasts and leaves the other table on screen", async () => {
    await openTable(1);
    await pickProduct("عصير");
    const answer = nextFetchHeld();
    await click(sendButton());
    await click(buttonByText(scope(), "الطاولات"));
    await click(tableButton(3));
    await act(async () =>
      answer(
        Response.json({ order: busyOrder(1, { order_no: null }), round: 1, duplicate: false }),
      ),
    );
    await settle();
    expect(scope().querySelector(".wtr-toast")?.textContent).toBe("أُرسل للمطبخ · طاولة 1");
    expect(scope().querySelector(".wtr-title")?.textContent).toBe("طاولة 3");
  });

  it("shows يُرسَل… and takes no second press while a send is out", async () => {
    await openTable(1);
    await pickProduct("شاورما");
    const answer = nextFetchHeld();
    await click(sendButton());
    expect(sendButton().textContent).toBe("يُرسَل…");
    expect(sendButton().disabled).toBe(true);
    await act(async () =>
      answer(
        Response.json({ order: busyOrder(1, { order_no: null }), round: 1, duplicate: false }),
      ),
    );
    await settle();
    expect(scope().querySelector(".wtr-toast")?.textContent).toBe("أُرسل للمطبخ · طاولة 1");
  });

  // The server refuses a body too large before reading it, and the till refuses a round for
  // guests who have left before storing it: neither id was stored, so the lines come back.
  it.each([
    {
      name: "a body the server would not read",
      reply: { status: 413 },
      word: TOO_LARGE,
      heading: "الطلب",
    },
    {
      name: "a table paid since",
      reply: {
        status: 400,
        body: { code: "TABLE_CLOSED", message: "هذه الطاولة دُفعت أو أُلغيت" },
      },
      word: "هذه الطاولة دُفعت أو أُلغيت",
      heading: "لم تُرسل",
    },
  ])("a round refused for $name comes back with the word", async ({ reply, word, heading }) => {
    await openTable(1);
    await pickProduct("شاورما");
    desk.sendReplies = [reply];
    await click(sendButton());
    await settle();
    expect(scope().querySelector(".wtr-stopped, .wtr-send .wtr-error")?.textContent).toBe(word);
    expect(scope().querySelector(".wtr-order .wtr-block h2")?.textContent).toBe(heading);
    expect(draftQty("شاورما")).toEqual(["1"]);
    expect(JSON.parse(storedDraft(1)!).request_id).not.toBe(desk.sent[0]!.request_id);
  });

  it("lines a closed table refused go to the table as it is now only on the waiter's word", async () => {
    await openTable(3);
    await pickProduct("شاورما");
    desk.sendReplies = [
      { status: 400, body: { code: "TABLE_CLOSED", message: "هذه الطاولة دُفعت أو أُلغيت" } },
    ];
    await click(sendButton());
    await settle();
    expect(sendButton().disabled).toBe(true);
    desk.tables[2] = { no: 3, order: busyOrder(3, { id: "T-NEW", version: 2 }) };
    await elapse(TABLES_RELOAD_MS);
    await click(buttonByText(scope(), "أرسلها لطاولة 3 الآن"));
    await click(sendButton());
    await settle();
    expect(desk.sent[1]).toMatchObject({ table_order: { id: "T-NEW", version: 2 } });
    expect(desk.sent[1]!.request_id).not.toBe(desk.sent[0]!.request_id);
    expect(storedDraft(3)).toBeNull();
  });

  it("counts a table's minutes by the till's clock when the phone's runs years ahead", async () => {
    desk.menu = { ...desk.menu, now: new Date(NOW).toISOString() };
    desk.tables[0] = { no: 1, order: busyOrder(1) };
    vi.setSystemTime(NOW + 3 * 365 * 24 * 3_600_000);
    await open();
    expect(tableButton(1).textContent).toContain(
      // The order changed at 11:57 by the till's clock, which reads 12:00.
      "منذ 3 د",
    );
  });

  it("a send answered UNPAIRED shows the pairing screen", async () => {
    await openTable(1);
    await pickProduct("شاورما");
    desk.sendReplies = [{ status: 401, body: { code: "UNPAIRED", message: "x" } }];
    await click(sendButton());
    await settle();
    expect(scope().querySelector(".wtr-pair")).not.toBeNull();
    expect(localStorage.getItem(LAN_TOKEN_KEY)).toBeNull();
  });
});
