// A linked till keeps selling while its link to the main till fails every way a shop's network
// and power fail it: requests cut half-way, answers lost, held past the till's time-out or cut in
// half, requests delivered twice, outages that let the outbox grow, the main till killed during a
// replay and the linked till killed in the middle of a sale, during a push and right after an
// answer, each started again on its own folder. Time moves, so the till pulls among the faults.
// Once the link settles, every sale is on the main till exactly once and holds what the till's
// cashier was told. The faults follow a printed seed:
//   DAFREL_RIG_SEED=<seed> repeats a run; DAFREL_RIG_SALES=<n> sells longer (30 by default).
import { afterEach, describe, expect, it, onTestFinished, vi } from "vitest";
import type { LanRequestEvent } from "../../boot/lanBridge";
import type { InvoiceRecord } from "../../domain/sales/invoiceRecord.types";
import { insertStockedProduct, salePayload } from "../../test/postingFixture";
import { seeded } from "../../test/seededRandom";
import { OWNER_PIN, startTestBackend, type TestBackend } from "../testing/backendHarness";
import { openBox } from "../network/cryptoBox";
import type { CompletedSale } from "../sales/completeSale";
import { RELAY_CUTS, startCuttingRelay, type RelayCut } from "../testing/cuttingRelay";
import {
  mainRows,
  restartServingMain,
  restartTill,
  signInOnTill,
  startServingMain,
  type ServingMain,
} from "../testing/linkedTills";
import { TIMEOUTS } from "./linkClient";
import { LINK_PULL_MS } from "./linkSettings";
import { eventually } from "../../test/eventually";

const SALES = Number(process.env.DAFREL_RIG_SALES ?? 30);
const SEED = Number(process.env.DAFREL_RIG_SEED ?? Math.floor(Math.random() * 2 ** 31));
const CASHIER_PIN = "5678";
const STOCK_MILLI = 1_000_000;
/** The longest a planned fault may take to happen, and the link to settle, before the run fails. */
const FAULT_WAIT_MS = 20_000;
const SETTLE_MS = 60_000;
/** The till waits this long while faults run, so answers held past it are cheap to make. */
const SHORT_TIMEOUTS = { ping: 600, push: 1_000, pull: 2_000, orderNo: 400 };
const LATE_MS = 1_500;

const PRODUCTS = [
  { id: "P-SHAW", name: "شاورما", price: 150 },
  { id: "P-FALA", name: "فلافل", price: 40 },
  { id: "P-COLA", name: "كولا", price: 25 },
];
const CLIENTS = ["CL-1", "CL-2"];

/** Each sale's place in a round of fifteen decides what befalls the link around it. */
type Planned = "outage" | "kill-main" | "till-mid-sale" | "till-during-push" | "till-after-answer";
function planFor(sale: number): Planned | null {
  const step = sale % 15;
  if (step >= 1 && step <= 5) return "outage";
  return (
    (
      {
        7: "kill-main",
        9: "till-mid-sale",
        11: "till-during-push",
        13: "till-after-answer",
      } as const
    )[step as 7 | 9 | 11 | 13] ?? null
  );
}

async function restaurantMain() {
  const main = await startServingMain({ business_type: "restaurant" });
  const handle = mainRows(main);
  for (const product of PRODUCTS) {
    await insertStockedProduct(handle, {
      id: product.id,
      name: product.name,
      price_minor: product.price * 100,
      qty_milli: STOCK_MILLI,
    });
  }
  for (const [i, id] of CLIENTS.entries()) {
    await handle.run("INSERT INTO clients (id, name, phone, created_at) VALUES (?, ?, ?, ?)", [
      id,
      `زبون ${i + 1}`,
      `094400000${i}`,
      "2026-01-01T00:00:00.000Z",
    ]);
  }
  const cashier = await main.call("auth.addCashier", { name: "رنا", pin: CASHIER_PIN });
  return { main, cashierId: cashier.id };
}

/** A cart of one to three lines, at times with a manual discount, paid in cash or on a client's debt. */
function randomSale(id: string, random: () => number) {
  const items = Array.from({ length: 1 + Math.floor(random() * 3) }, () => {
    const product = PRODUCTS[Math.floor(random() * PRODUCTS.length)];
    return {
      product_id: product.id,
      name: product.name,
      qty: 1 + Math.floor(random() * 3),
      price: product.price,
    };
  });
  const client = random() < 0.35 ? CLIENTS[Math.floor(random() * CLIENTS.length)] : null;
  const discount = random() < 0.4 ? 1 + Math.floor(random() * 20) : 0;
  return salePayload(
    id,
    items,
    { ...(client ? { payment: "debt" } : {}), ...(discount ? { disc_amt: discount } : {}) },
    client ? { debt_txn: { client_id: client } } : {},
  );
}

/** What a sale holds, as the cashier's screen and receipt show it. */
function saleContent(invoice: InvoiceRecord) {
  return {
    number: invoice.number,
    order_no: invoice.order_no,
    created_at: invoice.created_at,
    payment: invoice.payment,
    client_id: invoice.client_id ?? null,
    status: invoice.status,
    items: invoice.items.map(({ product_id, name, qty, price }) => ({
      product_id,
      name,
      qty,
      price,
    })),
    sub_total: invoice.sub_total,
    disc_amt: invoice.disc_amt,
    vat_amt: invoice.vat_amt,
    total: invoice.total,
  };
}

/** Races a step of the run against a bound, so a fault that stops it fails the test by name. */
async function within<T>(what: string, ms: number, step: Promise<T>): Promise<T> {
  let timer: NodeJS.Timeout | undefined;
  const bound = new Promise<never>((_, fail) => {
    timer = setTimeout(() => fail(new Error(`${what}: not within ${ms / 1000} s`)), ms);
  });
  try {
    return await Promise.race([step, bound]);
  } finally {
    clearTimeout(timer);
  }
}

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** Runs the till's ticks until `done`; a fault that never comes fails the test by name. */
async function tickUntil(what: string, done: () => boolean, tick: () => Promise<void>) {
  const end = Date.now() + FAULT_WAIT_MS;
  while (!done()) {
    if (Date.now() > end) throw new Error(`${what}: not within ${FAULT_WAIT_MS / 1000} s`);
    await tick();
    await pause(20);
  }
}
const minor = (amount: number) => Math.round(amount * 100);
const saved = { ...TIMEOUTS };
afterEach(() => Object.assign(TIMEOUTS, saved));

describe("a linked till under a failing link", () => {
  it(
    "puts every sale on the main till once, as the cashier was told, through every fault of the link",
    async () => {
      console.info(`[link faults] seed ${SEED}: DAFREL_RIG_SEED=${SEED} repeats this run`);
      const began = Date.now();
      // The killed host processes' own calls fail as they should; anything else is still printed.
      const printError = console.error;
      const quiet = vi.spyOn(console, "error").mockImplementation((...args: unknown[]) => {
        if (!/dafrel-stdio (exited \(SIGKILL\)|stopped reading)/.test(String(args.at(-1) ?? "")))
          printError(...args);
      });
      onTestFinished(() => quiet.mockRestore());
      const random = seeded(SEED);
      const cuts = seeded(SEED + 1);
      const started = await restaurantMain();
      let main = started.main;

      let faulting = false;
      let outage = false;
      const relay = await startCuttingRelay(
        "127.0.0.2",
        main.port,
        (): RelayCut => {
          if (!faulting) return "none";
          if (outage) return "refused";
          const draw = cuts();
          if (draw >= 0.3) return "none";
          // A kind the run has not met yet goes first, so a short run meets every one.
          const kinds = RELAY_CUTS.filter((cut) => cut !== "none" && cut !== "refused");
          const unseen = kinds.filter((cut) => relay.counts[cut] === 0);
          const from = unseen.length > 0 ? unseen : kinds;
          // Answers held past the time-out cost real time: they come a third as often.
          if (unseen.length === 0 && draw < 0.03) return "late-answer";
          const rest = from.filter((cut) => unseen.length > 0 || cut !== "late-answer");
          return rest[Math.floor((draw / 0.3) * rest.length)];
        },
        { lateMs: LATE_MS },
      );
      onTestFinished(() => relay.close());

      let till: TestBackend = await startTestBackend();
      const setNow = (ms: number) => {
        main.clock.now = ms;
        till.clock.now = ms;
      };
      setNow(main.clock.now);
      await till.call("link.join", {
        address: relay.address,
        code: await main.pairingCode(),
        name: "كاشير 2",
      });
      await signInOnTill(till, started.cashierId, CASHIER_PIN);
      const [{ secret }] = await main.query<{ secret: string }>("SELECT secret FROM lan_devices");

      // The main till sees every request: it counts them, and fires the fault armed for a push.
      const requests: Record<string, number> = {};
      const batches: number[] = [];
      let pullsAmongFaults = 0;
      let armed: { kind: Planned; delayMs: number; fired: boolean } | null = null;
      const killTillSoon = (arm: { delayMs: number; fired: boolean }) =>
        setTimeout(() => {
          till.driver.signal("SIGKILL");
          arm.fired = true;
        }, arm.delayMs);
      const watch = (serving: ServingMain) => {
        serving.fault = async (request: LanRequestEvent) => {
          if (request.path !== "/lan/api/cashier") return null;
          let message: { op?: unknown; ops?: unknown[] };
          try {
            const body = JSON.parse(request.body) as { box: string };
            message = (await openBox(secret, body.box)) as typeof message;
          } catch {
            return null;
          }
          const op = String(message.op);
          requests[op] = (requests[op] ?? 0) + 1;
          if (op === "pull" && faulting) pullsAmongFaults++;
          if (op !== "push") return null;
          batches.push(message.ops?.length ?? 0);
          const arm = armed;
          if (arm === null) return null;
          armed = null;
          if (arm.kind === "kill-main") {
            setTimeout(() => {
              serving.driver.signal("SIGKILL");
              arm.fired = true;
            }, arm.delayMs);
          } else if (arm.kind === "till-during-push") {
            killTillSoon(arm);
          } else {
            const answer = await serving.invoke("lan.request", request);
            killTillSoon(arm);
            return answer;
          }
          return null;
        };
      };
      watch(main);

      const told = new Map<string, InvoiceRecord>();
      const kills: Record<Planned, number> = {
        outage: 0,
        "kill-main": 0,
        "till-mid-sale": 0,
        "till-during-push": 0,
        "till-after-answer": 0,
      };
      let cutMidSale = 0;
      let mainKeptSale = 0;
      const sell = async (payload: ReturnType<typeof randomSale>) =>
        (await till.call("db", {
          action: "completeSaleFast",
          payload: payload as never,
        })) as CompletedSale;
      const tillAgain = async () => {
        await within("the killed linked till ending", FAULT_WAIT_MS, till.driver.exited);
        till = await restartTill(till, started.cashierId, CASHIER_PIN);
      };

      Object.assign(TIMEOUTS, SHORT_TIMEOUTS);
      faulting = true;
      for (let i = 0; i < SALES; i++) {
        const id = `INV-R${String(i).padStart(4, "0")}`;
        const payload = randomSale(id, random);
        const plan = planFor(i);
        outage = plan === "outage";
        if (plan === "outage") kills.outage++;
        // Time moves between sales, so pulls fall due among the faults.
        setNow(main.clock.now + 2_000 + Math.floor(random() * 38_000));

        if (plan === "till-mid-sale") {
          const killer = setTimeout(() => till.driver.signal("SIGKILL"), Math.floor(random() * 30));
          const answer = await sell(payload).catch(() => null);
          await tillAgain().finally(() => clearTimeout(killer));
          kills[plan]++;
          // The cashier rings the sale again: the till answers the one it kept, or posts it now.
          const again = await sell(payload);
          if (answer === null) cutMidSale++;
          else expect(again).toMatchObject({ ok: true, duplicate: true });
          told.set(id, again.invoice);
          continue;
        }

        let arm: { kind: Planned; delayMs: number; fired: boolean } | null = null;
        if (plan === "kill-main" || plan === "till-during-push" || plan === "till-after-answer") {
          // Armed before the sale, whose own push (or a later tick's) meets it.
          arm = { kind: plan, delayMs: Math.floor(random() * 40), fired: false };
          armed = arm;
        }
        const sold = await sell(payload);
        expect(sold).toMatchObject({ ok: true, duplicate: false });
        told.set(id, sold.invoice);

        if (arm !== null) {
          const firing = arm;
          await tickUntil(
            `the ${firing.kind} planned at sale ${i} (no push reached the main till)`,
            () => firing.fired,
            () => till.backend.linkTick(),
          );
          kills[firing.kind]++;
          if (firing.kind === "kill-main") {
            await within("the killed main till ending", FAULT_WAIT_MS, main.driver.exited);
            main = await restartServingMain(main);
            watch(main);
            const kept = await main.query("SELECT id FROM invoices WHERE id = ?", [id]);
            mainKeptSale += kept.length;
          } else {
            await tillAgain();
          }
        } else if (random() < 0.5) {
          await till.backend.linkTick();
        }
      }
      outage = false;
      // The sales may have left no tick with an empty outbox and a pull due (resends after a
      // lost answer keep it full): ticks with a pull due until one meets the faults.
      await tickUntil(
        "a pull among the faults",
        () => pullsAmongFaults > 0,
        async () => {
          setNow(main.clock.now + LINK_PULL_MS);
          await till.backend.linkTick();
        },
      );
      faulting = false;
      Object.assign(TIMEOUTS, saved);

      await eventually(
        async () => {
          await till.backend.linkTick();
          const open = await till.query<{ n: number }>(
            "SELECT COUNT(*) AS n FROM sync_outbox WHERE status <> 'sent'",
          );
          expect(open, "sales still unsent once the link settled").toEqual([{ n: 0 }]);
        },
        { timeout: SETTLE_MS, interval: 100 },
      );
      console.info(
        `[link faults] ${SALES} sales in ${((Date.now() - began) / 1000).toFixed(1)} s; ` +
          `relay ${JSON.stringify(relay.counts)}; planned ${JSON.stringify(kills)} ` +
          `(${cutMidSale} sales cut before the cashier was told, main till kept ${mainKeptSale} ` +
          `sales it was killed on); requests ${JSON.stringify(requests)}, ` +
          `${pullsAmongFaults} pulls among the faults, largest batch ${Math.max(...batches)}`,
      );

      // Every kind of fault happened, so the run proves what it claims. A short run may miss one
      // kind of the relay's by timing (a request answered before its cut could land), so there it
      // must meet most kinds; a longer run must meet every one.
      const relayKindsMet = RELAY_CUTS.filter((cut) => relay.counts[cut] > 0);
      if (SALES >= 100) expect(relayKindsMet, "relay kinds").toEqual([...RELAY_CUTS]);
      else
        expect(relayKindsMet.length, "relay kinds").toBeGreaterThanOrEqual(RELAY_CUTS.length - 1);
      const plans = new Set(Array.from({ length: SALES }, (_, i) => planFor(i)));
      for (const plan of plans) if (plan !== null) expect(kills[plan], plan).toBeGreaterThan(0);
      expect(pullsAmongFaults, "pulls among the faults").toBeGreaterThan(0);
      expect(Math.max(...batches), "the largest batch").toBeGreaterThanOrEqual(4);

      const sold = [...told.keys()];
      expect(
        await till.query("SELECT id, status FROM sync_outbox ORDER BY id"),
        "the till's outbox",
      ).toEqual(sold.map((id) => ({ id, status: "sent" })));
      expect(
        (
          await main.query<{ id: string }>(
            "SELECT id FROM invoices WHERE id LIKE 'INV-R%' ORDER BY id",
          )
        ).map((row) => row.id),
      ).toEqual(sold);

      await signInOnTill(main, main.ownerId, OWNER_PIN);
      const onMain = new Map<string, unknown>();
      for (const id of sold) {
        const stored = (await main.call("db", {
          action: "getInvoice",
          payload: { id },
        } as never)) as InvoiceRecord;
        onMain.set(id, saleContent(stored));
      }
      const toldContent = new Map(sold.map((id) => [id, saleContent(told.get(id)!)]));
      expect(onMain, "each sale on the main till against what its cashier was told").toEqual(
        toldContent,
      );

      const lineCounts = Object.fromEntries(sold.map((id) => [id, told.get(id)!.items.length]));
      const countsBy = async (sql: string) =>
        Object.fromEntries(
          (await main.query<{ id: string; n: number }>(sql)).map((row) => [row.id, row.n]),
        );
      expect(
        await countsBy(
          "SELECT invoice_id AS id, COUNT(*) AS n FROM invoice_lines GROUP BY invoice_id",
        ),
      ).toEqual(lineCounts);
      expect(
        await countsBy(
          "SELECT invoice_id AS id, COUNT(*) AS n FROM stock_movements WHERE reason = 'sale' GROUP BY invoice_id",
        ),
      ).toEqual(lineCounts);
      expect(
        await countsBy(
          "SELECT entity_id AS id, COUNT(*) AS n FROM audit_log WHERE action = 'sale' GROUP BY entity_id",
        ),
      ).toEqual(Object.fromEntries(sold.map((id) => [id, 1])));

      const debts: Record<string, number> = {};
      const stock = Object.fromEntries(PRODUCTS.map((product) => [product.id, STOCK_MILLI]));
      for (const invoice of told.values()) {
        if (invoice.payment === "debt" && invoice.client_id) {
          debts[invoice.client_id] = (debts[invoice.client_id] ?? 0) + minor(invoice.total);
        }
        for (const item of invoice.items) stock[item.product_id!] -= Math.round(item.qty * 1000);
      }
      expect(
        await countsBy(
          "SELECT client_id AS id, SUM(amount_minor) AS n FROM debt_txns GROUP BY client_id",
        ),
        "the clients' debts",
      ).toEqual(debts);
      expect(await countsBy("SELECT id, qty_milli AS n FROM products"), "the stock left").toEqual(
        stock,
      );
      expect(await main.query("SELECT id FROM audit_log WHERE action = 'sync_reject'")).toEqual([]);
      for (const backend of [main, till]) {
        expect(await backend.query("PRAGMA integrity_check")).toEqual([{ integrity_check: "ok" }]);
      }
    },
    60_000 + SALES * 2_000,
  );
});
