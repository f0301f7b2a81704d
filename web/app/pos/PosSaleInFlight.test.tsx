// @vitest-environment happy-dom
// The cashier as a model: sequences of what two users taking turns on one till can do on the sales
// screen while a sale, a parking, a bringing back or a round is out, with each answer held and
// released at some later step (saved, refused, stored with its answer lost, failed before it was
// carried out, or a table's payment left to the link strip). After each sequence every stored
// invoice is a cart seen at a press, every piece tapped is in exactly one place, and each customer
// has one account whose debt is their credit invoices.
import { act } from "react";
import { describe, expect, it } from "vitest";
import type { OpResult } from "../../backend/envelope";
import { OWNER_PIN } from "../../backend/testing/backendHarness";
import { seeded } from "../../test/seededRandom";
import { cartEntry, type CartState } from "./cartMemory";
import {
  type BridgedBackend,
  bridgedShop,
  find,
  inputLabelled,
  settleBridge,
  waitFor,
} from "../testing/desktopBackend";
import { useSalesScreen } from "../testing/salesScreen";
import { buttonByText, click, typeInto } from "../ui/testing/renderInDom";

const salesScreen = useSalesScreen();

const PRODUCTS = [
  { id: "t", code: "111", name: "شاي", sell: 3000 },
  { id: "c", code: "222", name: "قهوة", sell: 5000 },
] as const;
const nameOf = (id: string) => PRODUCTS.find((product) => product.id === id)?.name ?? id;

/**
 * "lost": no answer on the bridge, so the sale may be stored; "unknown": a table's payment sent on
 * to the main till whose answer the linked till lost (stored or not), which the link strip follows.
 */
type Outcome =
  | "saved"
  | "refused"
  | "lost"
  | "dropped"
  | "unknown"
  | "unknownUnmade"
  | "notSent"
  | "tableChanged"
  | "tableClosed";

/** Calls whose answers the cashier waits for; each is held until a step releases it. */
const HELD_ACTIONS = new Set(["completeSaleFast", "holdCart", "resumeHeldCart", "sendTableOrder"]);

const REFUSED: OpResult = {
  ok: false,
  code: "OFFERS_CHANGED",
  message: "تغيّرت العروض منذ فُتحت السلة. راجع الإجمالي ثم ادفع.",
} as OpResult;
// A linked till that could not reach the main till sent nothing: the cart comes back to the cashier.
const NOT_SENT: OpResult = {
  ok: false,
  code: "OFFLINE",
  message: "هذا يحتاج الاتصال بالجهاز الرئيسي. البيع يعمل دونه.",
} as OpResult;
const REFUSALS: Partial<Record<Outcome, OpResult>> = {
  refused: REFUSED,
  notSent: NOT_SENT,
  tableChanged: {
    ok: false,
    code: "TABLE_CHANGED",
    message: "أرسل الويتر طلبًا جديدًا لطاولة 1. افتحها من جديد وراجعها ثم ادفع",
  } as OpResult,
  tableClosed: {
    ok: false,
    code: "TABLE_CLOSED",
    message: "هذه الطاولة دُفعت أو أُلغيت",
  } as OpResult,
};
/** The bridge lost the answer of a call (carried out, or not: the screen cannot tell). */
const lostAnswer = () => Promise.reject(new Error("انقطع الجواب"));
// As a linked till answers when the main till's answer to a table's payment was lost.
const UNKNOWN: OpResult = {
  ok: false,
  code: "OUTCOME_UNKNOWN",
  message:
    "انقطع الاتصال بالجهاز الرئيسي بعد إرسال الدفع، فلا نعرف بعد هل حُفظ. لا تبعه من جديد: تظهر النتيجة ومعها الإيصال في شريط الاتصال أسفل شاشة البيع حين يعود الاتصال.",
} as OpResult;

interface HeldCall {
  action: string;
  release: () => void;
}

/**
 * Holds every answer the cashier waits for. A refused sale, a table's payment never made and a
 * dropped call do not reach the backend; a lost one is carried out and answered as lost. `outcome`
 * picks, at the call, what its answer will be. Only a table's payment goes to the main till, so
 * only it can be answered "unknown"; a plain sale's answer is lost on the bridge instead. A
 * parking, a bringing back or a round is carried out, lost or dropped.
 */
function holdAnswers(outcome: (action: string) => Outcome) {
  const bridge = window.dafrelDesktop!;
  const inner = bridge.invoke.bind(bridge);
  const held: HeldCall[] = [];
  const calls = new Map<string, number>();
  const stored = new Set<string>();
  let running = 0;
  bridge.invoke = async (op: string, payload: unknown = {}) => {
    const action = op === "db" ? (payload as { action?: string }).action : undefined;
    if (!action || !HELD_ACTIONS.has(action)) {
      running += 1;
      try {
        return await inner(op, payload as never);
      } finally {
        running -= 1;
      }
    }
    calls.set(action, (calls.get(action) ?? 0) + 1);
    // A sale sent again under an id the backend stored is answered from what is stored.
    const sale = (payload as { payload?: { invoice?: { id?: string }; table_order?: unknown } })
      .payload;
    const saleId = sale?.invoice?.id;
    const known = saleId !== undefined && stored.has(saleId);
    const picked = known ? "saved" : outcome(action);
    const lostOrNot = picked.startsWith("unknown") && sale?.table_order == null ? "lost" : picked;
    const fate =
      action === "completeSaleFast" || ["lost", "dropped"].includes(lostOrNot)
        ? lostOrNot
        : "saved";
    const refusal = fate === "unknownUnmade" ? UNKNOWN : REFUSALS[fate];
    if (saleId !== undefined && !refusal && fate !== "dropped") stored.add(saleId);
    const answer = refusal
      ? Promise.resolve(refusal)
      : fate === "dropped"
        ? null
        : inner(op, payload as never);
    let release = () => undefined as void;
    await new Promise<void>((resolve) => {
      release = resolve;
      held.push({ action, release });
    });
    running += 1;
    try {
      if (answer === null) return await lostAnswer();
      const result = await answer;
      if (fate === "lost") return await lostAnswer();
      return fate === "unknown" ? UNKNOWN : result;
    } finally {
      running -= 1;
    }
  };
  return {
    held,
    /** Releases the oldest held answer; false when none is held. */
    releaseOldest(): boolean {
      const next = held.shift();
      next?.release();
      return next !== undefined;
    },
    busy: () => running > 0,
    /** How many calls of the action were made so far. */
    started: (action: string) => calls.get(action) ?? 0,
  };
}

/** A few turns of the event loop, then until no answer that is not held is still out. */
async function quiet(hold: { busy: () => boolean }) {
  for (let calm = 0; calm < 3; ) {
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 5));
    });
    calm = hold.busy() ? 0 : calm + 1;
  }
}

interface Seen {
  lines: Map<string, number>;
  name: string;
  discount: number;
}

type Counts = Map<string, number>;
const add = (counts: Counts, name: string, qty: number) =>
  counts.set(name, Math.round(((counts.get(name) ?? 0) + qty) * 1000) / 1000);

/** The cart on screen by product name, the lines waiting for the next sale included. */
function screenCart(container: HTMLElement, soldOnly = false): Counts {
  const counts: Counts = new Map();
  const rows = container.querySelectorAll(
    soldOnly ? ".pos-cart .pos-ln:not(.pos-ln-next)" : ".pos-cart .pos-ln",
  );
  for (const row of rows) {
    const name = row.querySelector("strong")?.textContent ?? "";
    add(
      counts,
      name,
      Number(row.querySelector<HTMLInputElement>(".pos-ln-qty input")?.value ?? "0"),
    );
  }
  return counts;
}

/**
 * The cart on screen less what its table already holds from it: those goods are counted on the
 * table. A line lowered below what was sent takes nothing away from the table.
 */
async function notSent(run: Run): Promise<Counts> {
  return lessSent(run, screenCart(run.container), cartEntry(run.user.key).cart);
}

/** The cart of a user not on screen, from the page's memory, less what its table holds from it. */
async function notSentOf(run: Run, user: User): Promise<Counts> {
  const { cart, next } = cartEntry(user.key);
  const counts: Counts = new Map();
  for (const line of [...cart.lines, ...next]) add(counts, line.name, line.qty);
  return lessSent(run, counts, cart);
}

async function lessSent(run: Run, counts: Counts, cart: CartState): Promise<Counts> {
  for (const [name, qty] of await sentFromCart(run, cart))
    counts.set(name, Math.max(0, (counts.get(name) ?? 0) - qty));
  return counts;
}

/**
 * What the table the cart shows holds from it: the lines it was answered as sent, and a round
 * whose answer was lost once the table took it. Another user's rounds to the same table are not
 * on this cart.
 */
async function sentFromCart(run: Run, cart: CartState): Promise<Counts> {
  const sent: Counts = new Map();
  const table = cart.tableOrder;
  if (!table) return sent;
  for (const line of table.items) add(sent, line.name, line.qty);
  if (
    table.pending &&
    (
      await run.test.query("SELECT 1 FROM table_order_requests WHERE request_id = ?", [
        table.pending.request_id,
      ])
    ).length > 0
  )
    for (const line of table.pending.lines) add(sent, line.name, line.qty);
  return sent;
}

interface Run {
  test: BridgedBackend;
  container: HTMLElement;
  hold: ReturnType<typeof holdAnswers>;
  ending: { now: boolean };
  restaurant: boolean;
  away: boolean;
  tapped: Counts;
  /** What the cashier's own edits (quantities, removals, "إفراغ", notes) added or took away. */
  edited: Counts;
  presses: Seen[];
  /** Each user's cart of the sale that is out, as seen at its press. */
  selling: Map<string, Seen>;
  /** The owner, then a cashier; the first is signed in at the start. */
  users: User[];
  /** Who is signed in now. */
  user: User;
  faults: string[];
  log: string[];
}

interface User {
  key: string;
  name: string;
  pin: string;
}

/** Customers as typed in the details: each name with its own phone. */
const CUSTOMERS: Record<string, string> = { هادي: "0933111222", ليلى: "0944222333" };

/** Signs the user on screen out and the next one in; the sales page opens for them. */
async function switchUser(run: Run, to?: User) {
  const { container } = run;
  const next = to ?? run.users[(run.users.indexOf(run.user) + 1) % run.users.length];
  await click(buttonByText(container, "خروج"));
  for (;;) {
    const shown = await waitFor(() =>
      container.querySelector(".pin-pad")
        ? "pad"
        : container.querySelector(".pin-users") && "users",
    );
    if (shown === "users") await click(find(container, ".pin-user", next.name)!);
    else if (container.querySelector(".pin-card h1")?.textContent !== next.name)
      await click(buttonByText(container, "تغيير المستخدم"));
    else break;
  }
  for (const digit of next.pin)
    await click(buttonByText(container.querySelector(".pin-pad")!, digit));
  await click(buttonByText(container, "دخول"));
  await waitFor(
    () => container.querySelector(".pos .pos-tile") && container.querySelector(".pos-pay"),
  );
  run.user = next;
  run.away = false;
  await quiet(run.hold);
  await openDetails(container);
}

/** A parking or a bringing back whose answer was lost offers to go again over the cart. */
const sendAgainButton = (container: HTMLElement) =>
  find<HTMLButtonElement>(container, ".pos-work-note button", "أعد الإرسال");

const toastText = (container: HTMLElement) => container.querySelector(".toast")?.textContent ?? "";

function detailsField(container: HTMLElement, label: string): HTMLInputElement | null {
  try {
    return inputLabelled(container, label);
  } catch {
    return null;
  }
}

async function openDetails(container: HTMLElement) {
  if (container.querySelector(".pos-details-fields")) return;
  const toggle = container.querySelector(".pos-details-toggle");
  if (toggle) await click(toggle);
}

async function pressKey(key: string, repeat = false) {
  await act(async () => {
    window.dispatchEvent(
      new KeyboardEvent("keydown", { key, repeat, bubbles: true, cancelable: true }),
    );
  });
}

async function scan(code: string) {
  await act(async () => {
    for (const key of [...code, "Enter"])
      document.body.dispatchEvent(
        new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true }),
      );
  });
}

const lineRow = (container: HTMLElement, name: string) =>
  find(container, ".pos-cart .pos-ln:not(.pos-ln-next)", name);

function seenAtPress(run: Run): Seen {
  const name = detailsField(run.container, "اسم الزبون")?.value ?? "";
  const discount = Number(detailsField(run.container, "الخصم (ل.س)")?.value || "0");
  return { lines: screenCart(run.container, true), name: name.trim(), discount };
}

/** Runs one step; false when the step does not apply to the screen as it is. */
async function step(run: Run, command: string): Promise<boolean> {
  const { container } = run;
  const [verb, arg = ""] = command.split(" ");
  const dialog = document.querySelector(".modal-layer");
  if (run.away && !["back", "release", "switch"].includes(verb)) return false;
  if (dialog && !["answer", "release"].includes(verb)) return false;
  const product = PRODUCTS.find((candidate) => candidate.id === arg);
  // Taking away what a sale already holds takes nothing away: those goods are sold.
  const edit = async (work: () => Promise<void>) => {
    const before = await notSent(run);
    await work();
    await quiet(run.hold);
    const after = await notSent(run);
    for (const name of new Set([...before.keys(), ...after.keys()])) {
      const delta = (after.get(name) ?? 0) - (before.get(name) ?? 0);
      const free = (before.get(name) ?? 0) - (run.selling.get(run.user.key)?.lines.get(name) ?? 0);
      add(run.edited, name, Math.max(delta, -Math.max(0, free)));
    }
  };
  // Lowering what a table already holds is taken off at the payment only, and forgotten when the
  // table is left: the model leaves that to the table tests.
  if (["down", "remove", "empty"].includes(verb)) {
    const sent = await sentFromCart(run, cartEntry(run.user.key).cart);
    if (verb === "empty" ? sent.size > 0 : (sent.get(product!.name) ?? 0) > 0) return false;
  }
  switch (verb) {
    case "tap":
      await click(find(container, ".pos-tile", product!.name)!);
      add(run.tapped, product!.name, 1);
      break;
    case "scan":
      await scan(product!.code);
      add(run.tapped, product!.name, 1);
      break;
    case "up":
    case "down":
    case "remove":
    case "note": {
      const row = lineRow(container, product!.name);
      const label = { up: "زد", down: "أنقص", remove: "احذف", note: "" }[verb];
      const button =
        verb === "note"
          ? row?.querySelector(".pos-ln-note-button")
          : row?.querySelector(`[aria-label="${label} ${product!.name}"]`);
      if (!button || (button as HTMLButtonElement).disabled) return false;
      await edit(() => click(button));
      break;
    }
    case "empty": {
      const button = find<HTMLButtonElement>(container, ".pos-cart-head button", "إفراغ");
      if (!button || button.disabled) return false;
      await edit(() => click(button));
      break;
    }
    case "answer": {
      if (!dialog) return false;
      const cancel = dialog.querySelector(".confirm-panel .secondary-button");
      await edit(async () => {
        if (cancel) {
          await click(cancel);
          return;
        }
        await typeInto(dialog.querySelector("input")!, arg || "بدون بصل");
        await click(buttonByText(dialog as HTMLElement, "موافق"));
      });
      break;
    }
    case "name":
    case "discount": {
      await openDetails(container);
      const field = detailsField(container, verb === "name" ? "اسم الزبون" : "الخصم (ل.س)");
      if (!field || field.disabled) return false;
      await typeInto(field, arg);
      // A name alone is a customer known by name only.
      const phone = detailsField(container, "هاتف الزبون");
      if (verb === "name" && phone && !phone.disabled) await typeInto(phone, "");
      break;
    }
    case "customer": {
      await openDetails(container);
      const name = detailsField(container, "اسم الزبون");
      const phone = detailsField(container, "هاتف الزبون");
      if (!name || !phone || name.disabled) return false;
      await typeInto(name, arg);
      await typeInto(phone, CUSTOMERS[arg]);
      break;
    }
    case "switch":
      await switchUser(run);
      break;
    case "again": {
      const button = sendAgainButton(container);
      if (!button) return false;
      await click(button);
      break;
    }
    case "dineIn":
    case "takeaway": {
      const chip = find(container, ".pos-order-types button", verb === "dineIn" ? "صالة" : "سفري");
      if (!chip) return false;
      await click(chip);
      break;
    }
    case "table": {
      const chips = container.querySelector(".pos-free-tables");
      const chip =
        chips && [...chips.querySelectorAll("button")].find((b) => b.textContent === arg);
      if (!chip) return false;
      await click(chip);
      break;
    }
    case "dropTable": {
      const button = find(container, ".pos-order button", "غيّر الطاولة");
      if (!button) return false;
      await click(button);
      break;
    }
    case "waiting": {
      const entry = find(container, ".pos-table", `طاولة ${arg}`);
      if (!entry) return false;
      await click(entry.querySelector(".pos-table-pick")!);
      break;
    }
    case "send": {
      const button = container.querySelector<HTMLButtonElement>(".pos-send");
      if (!button || button.disabled) return false;
      await click(button);
      break;
    }
    case "newCustomer":
      await click(buttonByText(container, "زبون جديد"));
      break;
    case "f11held":
      await pressKey("F11");
      await pressKey("F11", true);
      await pressKey("F11", true);
      break;
    case "resume": {
      const entry = container.querySelector(".pos-held .pos-table-pick");
      if (!entry) return false;
      await click(entry);
      break;
    }
    case "f8":
      await pressKey("F8");
      break;
    case "leave":
      await click(find(container, ".nav-list button", "الفواتير")!);
      run.away = true;
      break;
    case "back":
      if (!run.away) return false;
      await click(find(container, ".nav-list button", "البيع")!);
      await waitFor(() => container.querySelector(".pos-pay"));
      run.away = false;
      await openDetails(container);
      break;
    case "pay":
    case "debt":
    case "f9": {
      const seen = seenAtPress(run);
      run.presses.push(seen);
      const sales = run.hold.started("completeSaleFast") + run.hold.started("sendTableOrder");
      await act(async () => undefined);
      if (verb === "f9") await pressKey("F9");
      else
        await click(
          verb === "pay"
            ? container.querySelector(".pos-pay .pos-pay-cash")!
            : find(container, ".pos-pay button", "آجل")!,
        );
      await quiet(run.hold);
      if (run.hold.started("completeSaleFast") + run.hold.started("sendTableOrder") > sales)
        run.selling.set(run.user.key, seen);
      break;
    }
    case "release":
      if (!run.hold.releaseOldest()) return false;
      break;
    default:
      throw new Error(`unknown step ${command}`);
  }
  await quiet(run.hold);
  // DAFREL_CART_TRACE=1 prints the screen after each step, to follow a seed that failed.
  if (process.env.DAFREL_CART_TRACE)
    console.log(
      `STEP ${command} → ${JSON.stringify(sorted(screenCart(container)))} ${container.querySelector(".pos-cart h2")?.textContent} held:${run.hold.held.map((h) => h.action).join("/")} | ${toastText(container)}`,
    );
  // A sale stops being out once its user's cart no longer waits for it.
  for (const key of [...run.selling.keys()])
    if (cartEntry(key).work !== "sale") run.selling.delete(key);
  if (!run.away) checkSelling(run, command);
  return true;
}

/** While its sale is out, the screen shows the cart being sold as it was at the press. */
function checkSelling(run: Run, command: string) {
  const selling = run.selling.get(run.user.key);
  if (!selling) return;
  const now = seenAtPress(run);
  const short = [...selling.lines].filter(([name, qty]) => (now.lines.get(name) ?? 0) < qty);
  if (short.length > 0 || now.name !== selling.name || now.discount !== selling.discount)
    run.faults.push(
      `after "${command}" the cart being sold shows ${JSON.stringify(sorted(now.lines))}, ` +
        `${now.name}/${now.discount}; at the press ${JSON.stringify(sorted(selling.lines))}, ` +
        `${selling.name}/${selling.discount}`,
    );
}

async function startRun(restaurant: boolean, outcome: (action: string) => Outcome): Promise<Run> {
  const test = await bridgedShop(
    restaurant ? { business_type: "restaurant", shop_name: "مطعم", table_count: 4 } : {},
  );
  if (restaurant)
    await test.call("db", { action: "upsertShop", payload: { kitchen_screen: true } });
  for (const product of PRODUCTS)
    await test.call("db", {
      action: "insertProduct",
      payload: { ...product, qty: 500, unit: "قطعة" } as never,
    });
  const cashier = await test.call("auth.addCashier", { name: "ريم", pin: "5555" });
  const users: User[] = [
    { key: "owner", name: "سامر", pin: OWNER_PIN },
    { key: cashier.id, name: "ريم", pin: "5555" },
  ];
  const container = await salesScreen.open();
  if (restaurant) await waitFor(() => find(container, ".pos-order", "صالة"));
  await openDetails(container);
  // In the end every answer comes, so what an unsure sale did is known.
  const ending = { now: false };
  const hold = holdAnswers((action) => (ending.now ? "saved" : outcome(action)));
  return {
    test,
    container,
    hold,
    ending,
    restaurant,
    away: false,
    tapped: new Map(),
    edited: new Map(),
    presses: [],
    selling: new Map(),
    users,
    user: users[0],
    faults: [],
    log: [],
  };
}

/** A sale whose answer was lost waits on screen to be sent again. */
const unsure = (container: HTMLElement) =>
  container.querySelector(".pos-pay-cash")?.textContent?.includes("أعد إرسال البيع") === true;

/** Lets every held answer go and every dialog close, as the cashier would in the end. */
async function finish(run: Run) {
  run.ending.now = true;
  for (let round = 0; round < 80; round += 1) {
    const dialog = document.querySelector(".modal-layer");
    if (dialog) await step(run, "answer");
    else if (run.hold.held.length > 0) await step(run, "release");
    else if (run.away) await step(run, "back");
    else if (unsure(run.container)) await step(run, "pay");
    else if (sendAgainButton(run.container)) await step(run, "again");
    else if (run.users.some((user) => user !== run.user && cartEntry(user.key).work !== null))
      await step(run, "switch");
    else break;
  }
  await quiet(run.hold);
  await settleBridge();
}

interface StoredLine {
  invoice_id: string;
  product_id: string;
  qty_milli: number;
  unit_price_minor: number;
}

function countsOfItems(json: string, into: Counts) {
  const parsed = JSON.parse(json) as { items?: { product_id: string; qty: number }[] };
  const items = Array.isArray(parsed) ? parsed : (parsed.items ?? []);
  for (const item of items as { product_id: string; qty: number }[])
    add(into, nameOf(item.product_id), item.qty);
}

const sorted = (counts: Counts) =>
  Object.fromEntries(
    [...counts].filter(([, qty]) => qty !== 0).sort(([a], [b]) => a.localeCompare(b)),
  );

/** What must hold after any sequence; a list of what did not, empty when all held. */
async function broken(run: Run): Promise<string[]> {
  const { test } = run;
  const faults: string[] = [...run.faults];
  const invoices = await test.query<{
    id: string;
    discount_minor: number;
    sub_total_minor: number;
    client: string | null;
  }>(
    `SELECT i.id, i.discount_minor, i.sub_total_minor, c.name AS client
       FROM invoices i LEFT JOIN clients c ON c.id = i.client_id
      WHERE i.status = 'posted' ORDER BY i.number`,
  );
  const lines = await test.query<StoredLine>(
    "SELECT invoice_id, product_id, qty_milli, unit_price_minor FROM invoice_lines",
  );
  const unused = [...run.presses];
  const invoiced: Counts = new Map();
  for (const invoice of invoices) {
    const sold: Counts = new Map();
    for (const line of lines.filter((candidate) => candidate.invoice_id === invoice.id)) {
      add(sold, nameOf(line.product_id), line.qty_milli / 1000);
      add(invoiced, nameOf(line.product_id), line.qty_milli / 1000);
      const sell = PRODUCTS.find((product) => product.id === line.product_id)?.sell;
      if (line.unit_price_minor !== (sell ?? 0) * 100)
        faults.push(`${invoice.id}: ${nameOf(line.product_id)} sold at ${line.unit_price_minor}`);
    }
    const match = unused.findIndex(
      (seen) =>
        JSON.stringify(sorted(seen.lines)) === JSON.stringify(sorted(sold)) &&
        Math.min(seen.discount * 100, invoice.sub_total_minor) === invoice.discount_minor &&
        (invoice.client === null || invoice.client === seen.name),
    );
    if (match < 0)
      faults.push(
        `${invoice.id} (${JSON.stringify(sorted(sold))}, discount ${invoice.discount_minor}, ` +
          `client ${invoice.client}) is no cart seen at a press`,
      );
    else unused.splice(match, 1);
  }
  const held: Counts = new Map();
  for (const row of await test.query<{ cart_json: string }>("SELECT cart_json FROM held_carts"))
    countsOfItems(row.cart_json, held);
  const tables: Counts = new Map();
  for (const row of await test.query<{ items: string }>(
    "SELECT items_json AS items FROM table_orders WHERE status = 'open'",
  ))
    countsOfItems(row.items, tables);
  const screen = await notSent(run);
  for (const user of run.users)
    if (user !== run.user)
      for (const [name, qty] of await notSentOf(run, user)) add(screen, name, qty);
  for (const { name } of PRODUCTS) {
    const expected = (run.tapped.get(name) ?? 0) + (run.edited.get(name) ?? 0);
    const found = {
      invoices: invoiced.get(name) ?? 0,
      screen: screen.get(name) ?? 0,
      held: held.get(name) ?? 0,
      tables: tables.get(name) ?? 0,
    };
    const total = found.invoices + found.screen + found.held + found.tables;
    if (Math.abs(total - expected) > 1e-9)
      faults.push(
        `${name}: tapped and edited to ${expected}, found ${total} ${JSON.stringify(found)}`,
      );
  }
  faults.push(...(await accountFaults(test)));
  return faults;
}

/** One account for each customer (by phone, else by name), owing what their credit sales do. */
async function accountFaults(test: BridgedBackend): Promise<string[]> {
  const clients = await test.query<{ id: string; name: string; phone: string | null }>(
    "SELECT id, name, phone FROM clients WHERE archived = 0",
  );
  const faults: string[] = [];
  const seen = new Set<string>();
  for (const client of clients) {
    const who = client.phone ? `phone ${client.phone}` : `name ${client.name}`;
    if (seen.has(who)) faults.push(`two accounts for ${who}`);
    seen.add(who);
  }
  for (const row of await test.query<{ name: string; debt: number; owed: number }>(
    `SELECT c.name,
            (SELECT COALESCE(SUM(amount_minor), 0) FROM debt_txns d WHERE d.client_id = c.id) AS debt,
            (SELECT COALESCE(SUM(total_minor), 0) FROM invoices i
              WHERE i.client_id = c.id AND i.status = 'posted' AND i.payment = 'debt') AS owed
       FROM clients c`,
  ))
    if (row.debt !== row.owed)
      faults.push(`${row.name} owes ${row.debt}, their credit invoices ${row.owed}`);
  return faults;
}

/**
 * Runs the steps (a fixed list, or a source of steps tried until that many applied) and answers
 * what did not hold.
 */
async function runSequence(
  restaurant: boolean,
  steps: readonly string[] | { next: () => string; count: number },
  outcome: (action: string) => Outcome = () => "saved",
): Promise<string[]> {
  const run = await startRun(restaurant, outcome);
  if (Array.isArray(steps)) {
    for (const command of steps) if (await step(run, command)) run.log.push(command);
  } else {
    const { next, count } = steps as { next: () => string; count: number };
    for (let tries = 0; run.log.length < count && tries < count * 6; tries += 1) {
      const command = next();
      if (await step(run, command)) run.log.push(command);
    }
  }
  await finish(run);
  const faults = await broken(run);
  return faults.length > 0
    ? [...faults, `steps taken: ${run.log.join(", ")}`, `last word: ${toastText(run.container)}`]
    : [];
}

const lostSale = (action: string): Outcome => (action === "completeSaleFast" ? "lost" : "saved");
const refusedSale = (action: string): Outcome =>
  action === "completeSaleFast" ? "refused" : "saved";

describe("what the cashier does while a sale, a parking or a round is out", () => {
  it.each<[string, boolean, string[], ((action: string) => Outcome)?]>([
    [
      "a table picked while the sale is out",
      true,
      ["dineIn", "tap t", "pay", "table 4", "release", "pay", "release", "release"],
    ],
    [
      "a table dropped while the sale of a new table is out",
      true,
      ["dineIn", "table 2", "tap t", "pay", "dropTable", "release", "release", "pay", "release"],
    ],
    [
      "leaving the page and coming back before the answer",
      false,
      ["tap t", "pay", "leave", "back", "release", "pay", "release"],
    ],
    [
      "pay pressed while the cart is being parked",
      false,
      ["tap t", "newCustomer", "pay", "release", "release", "resume", "release", "pay", "release"],
    ],
    [
      "a line tapped while the cart is being parked",
      false,
      ["tap t", "newCustomer", "tap c", "release"],
    ],
    [
      "a line tapped while a held cart is brought back",
      false,
      ["tap t", "newCustomer", "release", "resume", "tap c", "release"],
    ],
    [
      "a line removed and tapped again during the sale",
      false,
      ["tap t", "pay", "empty", "tap t", "release"],
    ],
    [
      "a kitchen note written during the sale",
      true,
      ["takeaway", "tap t", "pay", "note t", "answer", "release", "pay", "release"],
    ],
    [
      "the note dialog answered after the cart emptied",
      true,
      ["takeaway", "tap t", "pay", "note t", "release", "answer"],
    ],
    [
      '"زبون جديد" pressed twice',
      false,
      ["tap t", "newCustomer", "newCustomer", "release", "release"],
    ],
    ["F11 held down", false, ["tap t", "f11held", "release", "release", "release"]],
    [
      "a waiting table picked while the cart is parked",
      true,
      [
        "dineIn",
        "table 1",
        "tap c",
        "send",
        "release",
        "takeaway",
        "tap t",
        "waiting 1",
        "waiting 1",
        "release",
        "release",
      ],
    ],
    [
      "a held cart brought back twice (strip, then F8)",
      false,
      [
        "tap t",
        "newCustomer",
        "release",
        "tap c",
        "resume",
        "f8",
        "release",
        "release",
        "release",
        "release",
      ],
    ],
    [
      "leaving the page while a cart is parked",
      false,
      ["tap t", "newCustomer", "leave", "back", "release", "pay", "release"],
    ],
    [
      "leaving the page while a held cart is brought back",
      false,
      ["tap t", "newCustomer", "release", "resume", "leave", "back", "release", "release", "tap c"],
    ],
    ["a line lowered during the sale", false, ["tap t", "tap t", "pay", "down t", "release"]],
    [
      "a discount typed for this customer during the sale",
      false,
      ["tap t", "pay", "discount 500", "release", "tap c", "pay", "release"],
    ],
    [
      "a lost answer, then pay again",
      false,
      ["tap t", "pay", "release", "pay", "release"],
      lostSale,
    ],
    [
      "a refused sale with a line tapped meanwhile",
      false,
      ["tap t", "pay", "tap c", "release", "pay", "release"],
      refusedSale,
    ],

    [
      "another table opened while the paid table is answered as closed",
      true,
      [
        "dineIn",
        "table 1",
        "tap t",
        "send",
        "release",
        "dineIn",
        "table 2",
        "tap c",
        "send",
        "release",
        "waiting 1",
        "pay",
        "waiting 2",
        "tap t",
        "release",
      ],
      (action: string): Outcome => (action === "completeSaleFast" ? "tableClosed" : "saved"),
    ],
    [
      "another table opened while the paid table is refused",
      true,
      [
        "dineIn",
        "table 1",
        "tap t",
        "send",
        "release",
        "waiting 1",
        "tap c",
        "pay",
        "release",
        "waiting 1",
        "release",
      ],
      refusedSale,
    ],
  ])("%s", async (_, restaurant, steps, outcome) => {
    const faults = await runSequence(restaurant, steps, outcome);
    if (faults.length > 0) throw new Error(faults.join("\n"));
  });
});

/** The first call of the action meets the fate; every other call is answered. */
function firstOf(action: string, fate: Outcome) {
  let calls = 0;
  return (called: string): Outcome => (called === action && (calls += 1) === 1 ? fate : "saved");
}

describe("lost answers of parkings, bringings back, rounds and sales, two users on one till", () => {
  it.each<[string, boolean, string[], (action: string) => Outcome]>([
    [
      "a parking lost after it was stored, then pay and bring back",
      false,
      ["tap t", "newCustomer", "release", "pay", "release", "resume", "release", "pay", "release"],
      firstOf("holdCart", "lost"),
    ],
    [
      "a parking that failed before it was stored, then pay",
      false,
      ["tap t", "f11held", "release", "release", "pay", "release", "again", "release"],
      firstOf("holdCart", "dropped"),
    ],
    [
      "a waiting table picked over a cart whose parking is lost",
      true,
      [
        ...["dineIn", "table 1", "tap c", "send", "release", "takeaway", "tap t"],
        ...["waiting 1", "release", "pay", "release", "again", "release", "waiting 1", "pay"],
        "release",
      ],
      firstOf("holdCart", "lost"),
    ],
    [
      "a parking lost while another user parks and brings it back",
      false,
      [
        "tap t",
        "newCustomer",
        "release",
        "switch",
        "resume",
        "release",
        "switch",
        "again",
        "release",
      ],
      firstOf("holdCart", "lost"),
    ],
    [
      "a bringing back lost after the held cart was taken",
      false,
      [
        "tap t",
        "newCustomer",
        "release",
        "tap c",
        "resume",
        "release",
        "release",
        "pay",
        "release",
      ],
      firstOf("resumeHeldCart", "lost"),
    ],
    [
      "a bringing back by F8 that failed before it was carried out",
      false,
      ["tap t", "newCustomer", "release", "f8", "release", "tap c", "switch", "resume", "release"],
      firstOf("resumeHeldCart", "dropped"),
    ],
    [
      "a bringing back lost, then the other user's turn",
      false,
      ["tap t", "newCustomer", "release", "resume", "release", "switch", "tap c", "pay", "release"],
      firstOf("resumeHeldCart", "lost"),
    ],
    [
      "a round lost after the table took it, then paid",
      true,
      ["dineIn", "table 2", "tap t", "send", "release", "tap c", "pay", "release", "release"],
      firstOf("sendTableOrder", "lost"),
    ],
    [
      "a round that failed before the table took it, then sent again by the other user's turn",
      true,
      ["dineIn", "table 3", "tap c", "send", "release", "switch", "switch", "send", "release"],
      firstOf("sendTableOrder", "dropped"),
    ],
    [
      "a credit sale to a new customer that failed before it was stored, sent after the other user's",
      false,
      [
        ...["tap t", "customer هادي", "debt", "release", "switch"],
        ...["tap c", "customer هادي", "debt", "release", "switch", "pay", "release"],
      ],
      firstOf("completeSaleFast", "dropped"),
    ],
    [
      "a cash sale to a customer named without a phone that failed before it was stored, sent after the other user's",
      false,
      [
        ...["tap c", "name ليلى", "pay", "release", "switch"],
        ...["tap c", "name ليلى", "pay", "release", "switch", "pay", "release"],
      ],
      firstOf("completeSaleFast", "dropped"),
    ],
  ])("%s", async (_, restaurant, steps, outcome) => {
    const faults = await runSequence(restaurant, steps, outcome);
    if (faults.length > 0) throw new Error(faults.join("\n"));
  });

  it("speaks to each user of their own cart, and tells who signs in of another's sale still out", async () => {
    const run = await startRun(false, firstOf("completeSaleFast", "lost"));
    const play = async (commands: string[]) => {
      for (const command of commands)
        if (!(await step(run, command))) throw new Error(`"${command}" did not apply`);
    };
    const title = () => run.container.querySelector(".pos-cart h2")?.textContent ?? "";
    await play(["tap t", "pay", "tap c", "switch"]);
    expect(toastText(run.container)).toBe(
      "بيع سامر بمبلغ 3,000 ل.س يُحفظ الآن. لا تبع أصنافه من جديد",
    );
    await play(["release"]);
    // The owner's lost answer and the coffee tapped meanwhile are the owner's to hear of.
    expect(toastText(run.container)).not.toMatch(/حُفظ:|ما أضفته/);
    expect(run.container.querySelector(".pos-work-note")).toBeNull();
    expect(sorted(screenCart(run.container))).toEqual({});
    await play(["tap c", "pay", "release"]);
    expect(toastText(run.container)).toMatch(/^تم حفظ الفاتورة INV-1002-/);
    await play(["switch"]);
    expect(toastText(run.container)).toMatch(/قد يكون البيع حُفظ: أعد إرساله/);
    expect(unsure(run.container)).toBe(true);
    const [owners] = await run.test.query<{ id: string }>(
      "SELECT id FROM invoices WHERE created_by = 'owner' OR created_by = (SELECT id FROM users WHERE role = 'owner')",
    );
    expect(owners.id.startsWith(`INV-${title().replace("الطلب ", "")}-`)).toBe(true);
    await play(["switch"]);
    // Signing in again while the owner's sale is still unsure tells of it once more.
    expect(toastText(run.container)).toBe(
      "لم يصل جواب بيع سامر بمبلغ 3,000 ل.س وقد يكون حُفظ. لا تبع أصنافه من جديد: يعيد سامر إرساله حين يدخل",
    );
    await play(["switch", "pay", "release"]);
    expect(toastText(run.container)).toMatch(/^تم حفظ الفاتورة INV-1001-.*وما أضفته أثناء الحفظ/);
    // Nothing is out now, and the owner's words stay with the owner.
    await play(["switch"]);
    expect(toastText(run.container)).toBe("");
    await finish(run);
    expect(await broken(run)).toEqual([]);
  });
});

describe("a table's payment whose answer the linked till lost", () => {
  const invoices = async (run: Run) =>
    (await run.test.query<{ n: number }>("SELECT COUNT(*) AS n FROM invoices"))[0].n;
  const openTables = async (run: Run) =>
    (
      await run.test.query<{ n: number }>(
        "SELECT COUNT(*) AS n FROM table_orders WHERE status = 'open'",
      )
    )[0].n;

  it.each<[string, Outcome]>([
    ["stored", "unknown"],
    ["never made", "unknownUnmade"],
  ])(
    "payment %s: the link strip follows it and the cashier sells the next customer at once",
    async (_, fate) => {
      let payments = 0;
      const run = await startRun(true, (action) =>
        action === "completeSaleFast" && (payments += 1) === 1 ? fate : "saved",
      );
      const play = async (commands: string[]) => {
        for (const command of commands)
          if (!(await step(run, command))) throw new Error(`"${command}" did not apply`);
      };
      await play([
        ...["dineIn", "table 1", "tap t", "send", "release", "waiting 1"],
        ...["pay", "tap c", "release"],
      ]);
      // The sale is the strip's now: the cart is free, the tap made meanwhile is the next cart.
      expect(unsure(run.container)).toBe(false);
      expect(toastText(run.container)).toContain("شريط الاتصال أسفل شاشة البيع");
      expect(sorted(screenCart(run.container))).toEqual({ قهوة: 1 });
      expect(run.container.querySelector(".pos-cart h2")?.textContent).not.toMatch(/طاولة/);
      await play(["takeaway", "tap t", "pay", "release"]);
      expect(await invoices(run)).toBe(fate === "unknown" ? 2 : 1);
      expect(await openTables(run)).toBe(fate === "unknown" ? 0 : 1);
      // A payment never made leaves the table open at the desk, to be paid again.
      if (fate === "unknownUnmade") await play(["waiting 1", "pay", "release"]);
      expect(await openTables(run)).toBe(0);
      await finish(run);
      expect(await broken(run)).toEqual([]);
      expect(await invoices(run)).toBe(2);
    },
  );

  it("a payment the linked till could not send gives the cart back, free to park or pay", async () => {
    let payments = 0;
    const run = await startRun(false, (action) =>
      action === "completeSaleFast" && (payments += 1) === 1 ? "notSent" : "saved",
    );
    const play = async (commands: string[]) => {
      for (const command of commands)
        if (!(await step(run, command))) throw new Error(`"${command}" did not apply`);
    };
    await play(["tap t", "pay", "tap c", "release"]);
    expect(unsure(run.container)).toBe(false);
    expect(toastText(run.container)).toContain("البيع يعمل دونه");
    expect(sorted(screenCart(run.container))).toEqual({ شاي: 1, قهوة: 1 });
    await play(["newCustomer", "release", "tap c", "pay", "release"]);
    await finish(run);
    expect(await broken(run)).toEqual([]);
    expect(await invoices(run)).toBe(1);
  });
});

const SHOP_STEPS: ReadonlyArray<[string, number]> = [
  ["tap t", 6],
  ["tap c", 4],
  ["scan t", 3],
  ["scan c", 2],
  ["up t", 1],
  ["down t", 1],
  ["down c", 1],
  ["remove c", 1],
  ["empty", 1],
  ["name سامر", 1],
  ["name ", 1],
  ["discount 500", 1],
  ["discount 0", 1],
  ["newCustomer", 2],
  ["f11held", 1],
  ["resume", 2],
  ["f8", 1],
  ["leave", 1],
  ["back", 2],
  ["customer هادي", 1],
  ["customer ليلى", 1],
  ["pay", 4],
  ["f9", 1],
  ["debt", 2],
  ["release", 8],
  ["again", 1],
  ["switch", 2],
];

const RESTAURANT_STEPS: ReadonlyArray<[string, number]> = [
  ...SHOP_STEPS,
  ["dineIn", 3],
  ["takeaway", 1],
  ["table 1", 3],
  ["table 2", 3],
  ["dropTable", 1],
  ["waiting 1", 3],
  ["waiting 2", 3],
  ["send", 4],
  ["note t", 1],
  ["answer", 2],
];

function pick(random: () => number, weighted: ReadonlyArray<[string, number]>): string {
  const total = weighted.reduce((sum, [, weight]) => sum + weight, 0);
  let at = random() * total;
  for (const [step, weight] of weighted) {
    at -= weight;
    if (at < 0) return step;
  }
  return weighted[weighted.length - 1][0];
}

const SEQUENCES = Number(process.env.DAFREL_CART_SEQUENCES ?? "24");
const FIRST_SEED = Number(process.env.DAFREL_CART_SEED ?? "4801");
const STEPS_PER_SEQUENCE = 28;

describe("seeded random sequences on the sales screen", () => {
  it(
    `keeps every sale as seen at its press and every tap in one place (${SEQUENCES} sequences from seed ${FIRST_SEED})`,
    async () => {
      for (let seed = FIRST_SEED; seed < FIRST_SEED + SEQUENCES; seed += 1) {
        const random = seeded(seed);
        const restaurant = seed % 2 === 1;
        const steps = {
          next: () => pick(random, restaurant ? RESTAURANT_STEPS : SHOP_STEPS),
          count: STEPS_PER_SEQUENCE,
        };
        const fate = (action: string): Outcome => {
          const roll = random();
          if (action !== "completeSaleFast")
            return roll < 0.8 ? "saved" : roll < 0.9 ? "lost" : "dropped";
          if (roll < 0.65) return "saved";
          if (roll < 0.75) return roll < 0.7 ? "refused" : "notSent";
          if (roll < 0.85) return roll < 0.8 ? "lost" : "dropped";
          if (roll < 0.9) return roll < 0.875 ? "unknown" : "unknownUnmade";
          return roll < 0.95 ? "tableChanged" : "tableClosed";
        };
        const faults = await runSequence(restaurant, steps, fate);
        if (faults.length > 0)
          throw new Error(
            `seed ${seed} (run again with DAFREL_CART_SEED=${seed} DAFREL_CART_SEQUENCES=1):\n` +
              faults.join("\n"),
          );
        await salesScreen.restart();
      }
    },
    Math.max(120_000, SEQUENCES * 3_000),
  );
});
