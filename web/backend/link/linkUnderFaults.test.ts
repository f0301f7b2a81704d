// A linked till keeps selling while its link to the main till is cut in the middle of requests,
// cut after the main till did the work and before the till heard, and while the main till is
// killed during a replay and started again on its own folder. Once the link settles, every sale
// is on the main till exactly once. The faults follow a printed seed:
//   DAFREL_RIG_SEED=<seed> repeats a run; DAFREL_RIG_SALES=<n> sells longer (30 by default).
import { describe, expect, it, vi } from "vitest";
import type { LanRequestEvent } from "../../boot/lanBridge";
import type { DbHandle } from "../../storage/dbHandle.types";
import { insertStockedProduct, salePayload } from "../../test/postingFixture";
import { openBox } from "../network/cryptoBox";
import { startTestBackend, type TestBackend } from "../testing/backendHarness";
import { startCuttingRelay, type RelayCut } from "../testing/cuttingRelay";
import {
  restartServingMain,
  signInOnTill,
  startServingMain,
  type ServingMain,
} from "../testing/linkedTills";

const SALES = Number(process.env.DAFREL_RIG_SALES ?? 30);
const SEED = Number(process.env.DAFREL_RIG_SEED ?? Math.floor(Math.random() * 2 ** 31));
const CASHIER_PIN = "5678";
const STOCK_MILLI = 1_000_000;

/** A small seeded generator (mulberry32), so a run's faults can be repeated. */
function seeded(seed: number) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 2 ** 32;
  };
}

async function restaurantMain() {
  const main = await startServingMain({ business_type: "restaurant" });
  const handle = {
    run: (sql: string, params: unknown[] = []) => main.driver.invoke("db_run", { sql, params }),
  } as unknown as DbHandle;
  await insertStockedProduct(handle, {
    id: "P-SHAW",
    name: "شاورما",
    price_minor: 150_00,
    qty_milli: STOCK_MILLI,
  });
  await handle.run("INSERT INTO clients (id, name, phone, created_at) VALUES (?, ?, ?, ?)", [
    "CL-1",
    "أبو علي",
    "0944000000",
    "2026-01-01T00:00:00.000Z",
  ]);
  const cashier = await main.call("auth.addCashier", { name: "رنا", pin: CASHIER_PIN });
  return { main, cashierId: cashier.id };
}

const ids = (rows: { id: string }[]) => rows.map((row) => row.id);
const countsBy = async (main: ServingMain, sql: string) =>
  Object.fromEntries(
    (await main.query<{ id: string; n: number }>(sql)).map((row) => [row.id, row.n]),
  );

describe("a linked till under a failing link", () => {
  it(
    "puts every sale on the main till exactly once through cut links and a main till killed during a replay",
    async () => {
      console.info(`[link faults] seed ${SEED}: DAFREL_RIG_SEED=${SEED} repeats this run`);
      // The killed main till's own calls fail as they should; anything else is still printed.
      const printError = console.error;
      const quiet = vi.spyOn(console, "error").mockImplementation((...args: unknown[]) => {
        if (!/dafrel-stdio (exited \(SIGKILL\)|stopped reading)/.test(String(args[1] ?? "")))
          printError(...args);
      });
      const random = seeded(SEED);
      const cuts = seeded(SEED + 1);
      const started = await restaurantMain();
      let main = started.main;
      let cutting = false;
      const relay = await startCuttingRelay("127.0.0.2", main.port, (): RelayCut => {
        if (!cutting) return "none";
        const draw = cuts();
        return draw < 0.2 ? "mid-request" : draw < 0.4 ? "before-answer" : "none";
      });

      const till: TestBackend = await startTestBackend();
      till.clock.now = main.clock.now;
      await till.call("link.join", {
        address: relay.address,
        code: await main.pairingCode(),
        name: "كاشير 2",
      });
      await signInOnTill(till, started.cashierId, CASHIER_PIN);
      const [{ secret }] = await main.query<{ secret: string }>("SELECT secret FROM lan_devices");

      // Kills the main till's host process a few milliseconds into the next push it receives.
      let kills = 0;
      let killedAfterCommit = 0;
      const killDuringNextPush = (serving: ServingMain, delayMs: number) =>
        new Promise<void>((killed) => {
          serving.fault = async (request: LanRequestEvent) => {
            if (request.path !== "/lan/api/cashier") return null;
            const message = await openBox(
              secret,
              (JSON.parse(request.body) as { box: string }).box,
            );
            if ((message as { op?: string }).op === "push" && serving.fault !== null) {
              serving.fault = null;
              setTimeout(() => {
                serving.driver.signal("SIGKILL");
                killed();
              }, delayMs);
            }
            return null;
          };
        });

      cutting = true;
      const credit = new Set<string>();
      // Every fifteenth sale, from the eighth: twice in the usual run.
      const killAt = new Set(
        Array.from({ length: SALES }, (_, i) => i).filter((i) => i % 15 === 7),
      );
      for (let i = 0; i < SALES; i++) {
        const id = `INV-R${String(i).padStart(4, "0")}`;
        const onCredit = random() < 0.3;
        if (onCredit) credit.add(id);
        // Armed before the sale, whose own push (or a later tick's) meets it.
        let killed: Promise<void> | null = null;
        if (killAt.has(i)) killed = killDuringNextPush(main, Math.floor(random() * 60));
        const sold = await till.call("db", {
          action: "completeSaleFast",
          payload: salePayload(
            id,
            [{ product_id: "P-SHAW", name: "شاورما", qty: 1, price: 150 }],
            onCredit ? { payment: "debt" } : {},
            onCredit ? { debt_txn: { client_id: "CL-1" } } : {},
          ) as never,
        });
        expect(sold).toMatchObject({ ok: true, duplicate: false });

        if (killed) {
          let done = false;
          void killed.then(() => (done = true));
          while (!done) await till.backend.linkTick();
          await main.driver.exited;
          kills++;
          main = await restartServingMain(main);
          const kept = await main.query("SELECT id FROM invoices WHERE id = ?", [id]);
          killedAfterCommit += kept.length;
        } else if (random() < 0.5) {
          await till.backend.linkTick();
        }
      }
      expect(kills).toBe(killAt.size);

      cutting = false;
      await vi.waitFor(
        async () => {
          await till.backend.linkTick();
          const open = await till.query<{ n: number }>(
            "SELECT COUNT(*) AS n FROM sync_outbox WHERE status <> 'sent'",
          );
          expect(open).toEqual([{ n: 0 }]);
        },
        { timeout: 60_000, interval: 100 },
      );
      console.info(
        `[link faults] relay: ${JSON.stringify(relay.counts)}, main till killed ${kills}× (${killedAfterCommit} after the sale had committed)`,
      );

      const sold = Array.from({ length: SALES }, (_, i) => `INV-R${String(i).padStart(4, "0")}`);
      const outbox = await till.query<{ id: string; status: string }>(
        "SELECT id, status FROM sync_outbox ORDER BY id",
      );
      expect(outbox).toEqual(sold.map((id) => ({ id, status: "sent" })));
      expect(
        ids(
          await main.query<{ id: string }>(
            "SELECT id FROM invoices WHERE id LIKE 'INV-R%' ORDER BY id",
          ),
        ),
      ).toEqual(sold);
      const once = Object.fromEntries(sold.map((id) => [id, 1]));
      expect(
        await countsBy(
          main,
          "SELECT invoice_id AS id, COUNT(*) AS n FROM invoice_lines GROUP BY invoice_id",
        ),
      ).toEqual(once);
      expect(
        await countsBy(
          main,
          "SELECT invoice_id AS id, COUNT(*) AS n FROM stock_movements WHERE reason = 'sale' GROUP BY invoice_id",
        ),
      ).toEqual(once);
      expect(
        await countsBy(
          main,
          "SELECT entity_id AS id, COUNT(*) AS n FROM audit_log WHERE action = 'sale' GROUP BY entity_id",
        ),
      ).toEqual(once);
      expect(
        await countsBy(
          main,
          "SELECT invoice_id AS id, COUNT(*) AS n FROM debt_txns WHERE invoice_id IS NOT NULL GROUP BY invoice_id",
        ),
      ).toEqual(Object.fromEntries([...credit].map((id) => [id, 1])));
      expect(await main.query("SELECT qty_milli FROM products WHERE id = 'P-SHAW'")).toEqual([
        { qty_milli: STOCK_MILLI - SALES * 1000 },
      ]);
      expect(await main.query("SELECT id FROM audit_log WHERE action = 'sync_reject'")).toEqual([]);
      for (const backend of [main, till]) {
        expect(await backend.query("PRAGMA integrity_check")).toEqual([{ integrity_check: "ok" }]);
      }
      await relay.close();
      quiet.mockRestore();
    },
    60_000 + SALES * 2_000,
  );
});
