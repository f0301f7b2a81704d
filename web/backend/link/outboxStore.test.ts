import { beforeEach, describe, expect, it } from "vitest";
import type { DbHandle } from "../../storage/dbHandle.types";
import { useHostDriver } from "../../test/hostDriver";
import { openMigratedDatabase } from "../../test/testDatabase";
import { sealBox } from "../network/cryptoBox";
import {
  OUTBOX_ACTION,
  OUTBOX_BATCH_BYTES,
  markOutboxResults,
  nextOutboxBatch,
  outboxOpBytes,
  outboxState,
  queueOutbox,
  type OutboxOp,
} from "./outboxStore";
import { seedTillCounters } from "./tillCounters";
import { nextCounter } from "../counters/counterStore";

const driver = useHostDriver();
let db: DbHandle;
beforeEach(async () => {
  db = await openMigratedDatabase(driver);
});

function sale(n: number, payload: unknown = { total_minor: n }): OutboxOp {
  return {
    id: `inv-${String(n).padStart(3, "0")}`,
    action: OUTBOX_ACTION,
    payload,
    user_id: "u1",
    created_at: `2026-12-12T10:${String(n % 60).padStart(2, "0")}:00.000Z`,
  };
}

async function queueSales(count: number, payload?: (n: number) => unknown): Promise<void> {
  for (let n = 1; n <= count; n++) await queueOutbox(db, sale(n, payload?.(n)));
}

describe("queueOutbox", () => {
  it("keeps one row per invoice id, with the first payload", async () => {
    await queueOutbox(db, sale(1, { total_minor: 100 }));
    await queueOutbox(db, sale(1, { total_minor: 999 }));
    expect(await nextOutboxBatch(db)).toEqual([sale(1, { total_minor: 100 })]);
  });
});

describe("nextOutboxBatch", () => {
  it("takes 80 small sales as 50 and then 30, in order", async () => {
    await queueSales(80);
    const first = await nextOutboxBatch(db);
    expect(first.map((op) => op.id)).toEqual(Array.from({ length: 50 }, (_, i) => sale(i + 1).id));
    await markOutboxResults(
      db,
      first.map((op) => ({ id: op.id, ok: true })),
      "2026-12-12T11:00:00.000Z",
    );
    const second = await nextOutboxBatch(db);
    expect(second.map((op) => op.id)).toEqual(
      Array.from({ length: 30 }, (_, i) => sale(i + 51).id),
    );
  });

  it("counts UTF-8 bytes, so an Arabic backlog sealed and coded stays under the server's limit", async () => {
    // 4,000 Arabic letters: 4,000 characters but 8,000 bytes each.
    const notes = "ش".repeat(4000);
    await queueSales(50, (n) => ({ total_minor: n, notes }));
    const batch = await nextOutboxBatch(db);
    const bytes = batch.reduce((sum, op) => sum + outboxOpBytes(op), 0);
    expect(bytes).toBeLessThanOrEqual(OUTBOX_BATCH_BYTES);
    // Counted in characters, about twice as many would have been taken.
    expect(batch.length).toBe(Math.floor(OUTBOX_BATCH_BYTES / outboxOpBytes(batch[0])));
    const sealed = await sealBox(btoa("k".repeat(32)), { ops: batch, nonce: "n".repeat(24) });
    const body = JSON.stringify({ device_id: "d".repeat(36), box: sealed });
    expect(new TextEncoder().encode(body).length).toBeLessThan(262_144);
  });

  it("always takes the first sale, however long", async () => {
    await queueOutbox(db, sale(1, { notes: "x".repeat(OUTBOX_BATCH_BYTES * 2) }));
    await queueOutbox(db, sale(2));
    expect((await nextOutboxBatch(db)).map((op) => op.id)).toEqual([sale(1).id]);
  });

  it("passes over sales already answered", async () => {
    await queueSales(3);
    await markOutboxResults(db, [{ id: sale(2).id, ok: true }], "2026-12-12T11:00:00.000Z");
    expect((await nextOutboxBatch(db)).map((op) => op.id)).toEqual([sale(1).id, sale(3).id]);
  });
});

describe("markOutboxResults and outboxState", () => {
  const now = "2026-12-12T11:00:00.000Z";

  it.each([
    [{ ok: false, code: "STOCK", message: "الكمية غير كافية" }, "rejected", "الكمية غير كافية"],
    [{ ok: false, code: "STOCK" }, "rejected", "STOCK"],
    [{ ok: false }, "rejected", "رُفض"],
    [{ ok: true, message: "ignored" }, "sent", null],
  ])("answer %o stores %s with error %s", async (answer, status, error) => {
    await queueSales(1);
    await markOutboxResults(db, [{ id: sale(1).id, ...answer }], now);
    expect(await db.all("SELECT status, error, sent_at FROM sync_outbox")).toEqual([
      { status, error, sent_at: now },
    ]);
  });

  it("changes nothing for an unknown id or a sale already answered", async () => {
    await queueSales(1);
    await markOutboxResults(db, [{ id: sale(1).id, ok: true }], now);
    await markOutboxResults(
      db,
      [
        { id: sale(1).id, ok: false, message: "late" },
        { id: "unknown", ok: true },
      ],
      "2026-12-12T12:00:00.000Z",
    );
    expect(await db.all("SELECT id, status, error, sent_at FROM sync_outbox")).toEqual([
      { id: sale(1).id, status: "sent", error: null, sent_at: now },
    ]);
  });

  it("counts pending and rejected sales and lists the 20 latest rejections first", async () => {
    await queueSales(25);
    await markOutboxResults(
      db,
      Array.from({ length: 22 }, (_, i) => ({
        id: sale(i + 1).id,
        ok: false,
        message: `r${i + 1}`,
      })),
      now,
    );
    const state = await outboxState(db);
    expect(state.pending).toBe(3);
    expect(state.rejected).toBe(22);
    expect(state.rejected_list).toHaveLength(20);
    expect(state.rejected_list[0]).toEqual({
      id: sale(22).id,
      error: "r22",
      created_at: sale(22).created_at,
    });
    expect(state.rejected_list[19].id).toBe(sale(3).id);
  });

  it("answers zeros for an empty outbox", async () => {
    expect(await outboxState(db)).toEqual({ pending: 0, rejected: 0, sent: 0, rejected_list: [] });
  });
});

describe("seedTillCounters", () => {
  it("makes till 3's first invoice number 30,001,001 and its orders start at 3,000,001", async () => {
    await seedTillCounters(db, 3);
    expect(await nextCounter(db, "invoice")).toBe(30_001_001);
    expect(await nextCounter(db, "order")).toBe(3_000_001);
  });

  it("raises a fresh till's counter from 1000 and never lowers a higher one", async () => {
    await db.run("INSERT INTO counters (name, value) VALUES ('invoice', 1000), ('order', 3000500)");
    await seedTillCounters(db, 3);
    expect(await db.all("SELECT name, value FROM counters ORDER BY name")).toEqual([
      { name: "invoice", value: 30_001_000 },
      { name: "order", value: 3_000_500 },
    ]);
  });
});
