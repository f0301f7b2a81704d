// The main till's disk lost after a backup: the shop restored from that backup on a new computer
// at the same address, while its linked tills still hold every sale they sold since, each
// acknowledged by the main till before it was lost. Real backends, real data files, real pairing.
import { copyFileSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import type { LanRequestEvent } from "../../boot/lanBridge";
import { salePayload, type CartLineInput } from "../../test/postingFixture";
import { openBox } from "../network/cryptoBox";
import { pairTestTill } from "../testing/testTill";
import { OWNER_PIN, type TestBackend } from "../testing/backendHarness";
import {
  joinTill,
  mainWithCashier,
  restoredServingMain,
  type ServingMain,
  signInOnTill,
} from "../testing/linkedTills";
import type { LinkStatus } from "./linkStatus";
import { eventually } from "../../test/eventually";

const cola: CartLineInput = { product_id: "P-COLA", name: "كولا", qty: 1, price: 50 };
const CASHIER_PIN = "5678";

const shopWithCatalogue = () =>
  mainWithCashier(
    { id: "P-COLA", name: "كولا", price_minor: 5000, qty_milli: 1_000_000 },
    CASHIER_PIN,
  );

const sell = (device: TestBackend, id: string) =>
  device.call("db", { action: "completeSaleFast", payload: salePayload(id, [cola]) });

async function sellMany(device: TestBackend, prefix: string, count: number): Promise<string[]> {
  const ids = Array.from({ length: count }, (_, i) => `${prefix}-${i + 1}`);
  for (const id of ids) await sell(device, id);
  return ids;
}

/** Ticks until the till has nothing pending and the main till acknowledged every sale. */
async function settled(till: TestBackend): Promise<LinkStatus> {
  let last: LinkStatus | null = null;
  await eventually(
    async () => {
      last = await till.call("link.sync", {});
      expect(last).toMatchObject({ online: true, pending: 0, rejected: 0 });
    },
    { timeout: 20_000, interval: 50 },
  );
  return last!;
}

const outboxCounts = (till: TestBackend) =>
  till.query<{ status: string; n: number }>(
    "SELECT status, COUNT(*) AS n FROM sync_outbox GROUP BY status ORDER BY status",
  );

/** How many times each invoice id is on the main till. */
async function heldOnMain(main: ServingMain, ids: string[]): Promise<Map<string, number>> {
  const rows = await main.query<{ id: string; n: number }>(
    "SELECT value AS id, (SELECT COUNT(*) FROM invoices WHERE invoices.id = value) AS n FROM json_each(?)",
    [JSON.stringify(ids)],
  );
  return new Map(rows.map((row) => [row.id, row.n]));
}

/** Counts the boxed requests of each op a till sends the main till. */
async function countOps(main: ServingMain, deviceId: string) {
  const [{ secret }] = await main.query<{ secret: string }>(
    "SELECT secret FROM lan_devices WHERE id = ?",
    [deviceId],
  );
  const ops: Record<string, number> = {};
  main.fault = async (request: LanRequestEvent) => {
    if (request.path !== "/lan/api/cashier" || request.token !== deviceId) return null;
    const body = JSON.parse(request.body) as { box: string };
    const message = (await openBox(secret, body.box)) as { op?: unknown };
    const op = String(message.op);
    ops[op] = (ops[op] ?? 0) + 1;
    return null;
  };
  return ops;
}

const tillId = async (main: ServingMain, deviceNo: number) =>
  (
    await main.query<{ id: string }>(
      "SELECT id FROM lan_devices WHERE device_no = ? AND revoked_at IS NULL",
      [deviceNo],
    )
  )[0].id;

describe("a main till restored from a backup older than its tills' acknowledged sales", () => {
  it("gets back every sale rung on either till, each once, from a till linked before the backup and one paired after it", async () => {
    const main = await shopWithCatalogue();
    const tillA = await joinTill(main, "كاشير الباب");
    await signInOnTill(tillA, main.cashierId, CASHIER_PIN);
    const mainBefore = await sellMany(main, "MAIN", 5);
    const aBefore = await sellMany(tillA, "A-OLD", 25);
    await settled(tillA);

    // The backup goes to the stick; then the tills keep selling and the main till acknowledges.
    const run = await main.call("backupNow", {});
    const stick = mkdtempSync(join(tmpdir(), "dafrel-stick-"));
    const onStick = join(stick, run.internal.file);
    copyFileSync(run.internal.path, onStick);

    const aAfter = await sellMany(tillA, "A-NEW", 30);
    const tillB = await joinTill(main, "كاشير المطبخ");
    await signInOnTill(tillB, main.ownerId, OWNER_PIN);
    const bAfter = await sellMany(tillB, "B", 5);
    expect(await settled(tillA)).toMatchObject({ resent: null });
    await settled(tillB);
    expect(await outboxCounts(tillA)).toEqual([{ status: "sent", n: 55 }]);
    const everySale = [...mainBefore, ...aBefore, ...aAfter, ...bAfter];
    expect([...(await heldOnMain(main, everySale)).values()].every((n) => n === 1)).toBe(true);

    // Its disk is lost: killed without an exit backup, the shop restored on a new computer.
    main.driver.signal("SIGKILL");
    const aWhileAway = await sellMany(tillA, "A-AWAY", 3);
    const restored = await restoredServingMain(main, onStick);
    expect(await restored.query("SELECT COUNT(*) AS n FROM invoices")).toEqual([{ n: 30 }]);

    // The till linked before the backup finds its 30 acknowledged sales missing and sends them.
    const aStatus = await settled(tillA);
    expect(aStatus.resent).toMatchObject({ count: 30 });
    expect(await outboxCounts(tillA)).toEqual([{ status: "sent", n: 58 }]);

    // The till paired after the backup is unknown there; paired again, its 5 sales come back.
    await expect(tillB.call("link.sync", {})).resolves.toMatchObject({
      online: false,
      problem: "الجهاز الرئيسي لا يعرف هذا الجهاز. أعد ربطه برمز جديد",
    });
    await tillB.call("link.join", {
      address: restored.address,
      code: await restored.pairingCode(),
    });
    const bStatus = await settled(tillB);
    expect(bStatus.resent).toMatchObject({ count: 5 });

    const all = [...everySale, ...aWhileAway];
    const held = await heldOnMain(restored, all);
    expect(all.filter((id) => held.get(id) !== 1)).toEqual([]);
    expect(await restored.query("SELECT COUNT(*) AS n FROM invoices")).toEqual([{ n: all.length }]);

    // The owner is told on the main till; the tills go quiet once both sides agree again.
    const cashiers = await restored.call("lan.cashiers", {});
    expect(cashiers.resent.map(({ device_no, count }) => ({ device_no, count }))).toEqual([
      { device_no: 3, count: 5 },
      { device_no: 2, count: 30 },
    ]);
    expect(cashiers.rejected).toEqual([]);
    const ops = await countOps(restored, await tillId(restored, 2));
    await sellMany(tillA, "A-LATER", 2);
    await settled(tillA);
    await tillA.call("link.sync", {});
    expect(ops.held ?? 0).toBe(0);
    expect(ops.ping).toBeGreaterThan(0);
    expect((await heldOnMain(restored, ["A-LATER-1", "A-LATER-2"])).get("A-LATER-2")).toBe(1);
  }, 120_000);
});

describe("a main till restored from a backup older than a till and a cashier added after it", () => {
  it("books every till's sale once: the till paired again keeps its number and the new cashier is made known, and the owner is told", async () => {
    const main = await shopWithCatalogue();
    const tillA = await joinTill(main, "كاشير الباب");
    await signInOnTill(tillA, main.cashierId, CASHIER_PIN);
    const tillB = await joinTill(main, "كاشير الرف");
    await signInOnTill(tillB, main.ownerId, OWNER_PIN);
    const before = [...(await sellMany(tillA, "A-OLD", 4)), ...(await sellMany(tillB, "B-OLD", 4))];
    await settled(tillA);
    await settled(tillB);
    await sellMany(main, "MAIN", 2);

    const run = await main.call("backupNow", {});
    const stick = mkdtempSync(join(tmpdir(), "dafrel-stick-"));
    const onStick = join(stick, run.internal.file);
    copyFileSync(run.internal.path, onStick);

    // After the copy: a till tried and taken back (it keeps number 4), a new cashier, and a third
    // till (number 5) where that cashier sells.
    const tried = await pairTestTill(
      async (body) => {
        const response = await fetch(`http://${main.address}/lan/api/cashier/pair`, {
          method: "POST",
          body: JSON.stringify(body),
        });
        return { status: response.status, json: await response.json() };
      },
      await main.pairingCode(),
    );
    await main.call("lan.revoke", { id: tried.device_id });
    const newCashier = await main.call("auth.addCashier", { name: "سامر", pin: "2468" });
    const tillC = await joinTill(main, "كاشير المطبخ");
    expect(await tillC.call("link.status", {})).toMatchObject({ device_no: 5 });
    await signInOnTill(tillC, newCashier.id, "2468");
    const after = [
      ...(await sellMany(tillA, "A-NEW", 3)),
      ...(await sellMany(tillB, "B-NEW", 3)),
      ...(await sellMany(tillC, "C", 4)),
    ];
    await Promise.all([settled(tillA), settled(tillB), settled(tillC)]);

    main.driver.signal("SIGKILL");
    const restored = await restoredServingMain(main, onStick);
    await settled(tillA);
    await settled(tillB);
    await expect(tillC.call("link.sync", {})).resolves.toMatchObject({
      online: false,
      problem: "الجهاز الرئيسي لا يعرف هذا الجهاز. أعد ربطه برمز جديد",
    });
    // The owner links it again.
    await signInOnTill(tillC, main.ownerId, OWNER_PIN);
    await tillC.call("link.join", {
      address: restored.address,
      code: await restored.pairingCode(),
    });
    expect(await settled(tillC)).toMatchObject({ device_no: 5, resent: { count: 4 } });

    const all = [...before, ...after];
    const held = await heldOnMain(restored, all);
    expect(all.filter((id) => held.get(id) !== 1)).toEqual([]);
    expect(
      await restored.query<{ n: number }>(
        "SELECT COUNT(*) AS n FROM invoices WHERE id LIKE 'C-%' AND created_by = ?",
        [newCashier.id],
      ),
    ).toEqual([{ n: 4 }]);
    expect(
      await restored.query("SELECT name, role, active FROM users WHERE id = ?", [newCashier.id]),
    ).toEqual([{ name: "سامر", role: "cashier", active: 1 }]);
    const cashiers = await restored.call("lan.cashiers", {});
    expect(cashiers.rejected).toEqual([]);
    expect(cashiers.sellers_added).toEqual([
      expect.objectContaining({ user_id: newCashier.id, name: "سامر", device_no: 5 }),
    ]);
    // The cashier signs in on the restored main till with the PIN the owner gave.
    await expect(
      restored.call("auth.login", { user_id: newCashier.id, pin: "2468" }),
    ).resolves.toBeTruthy();
  }, 180_000);
});
