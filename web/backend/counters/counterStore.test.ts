import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { DbHandle } from "../../storage/dbHandle.types";
import { useHostDriver } from "../../test/hostDriver";
import { openMigratedDatabase } from "../../test/testDatabase";
import { nextCounter, nextOrderNo } from "./counterStore";
import { businessDate, sqlBusinessDate } from "../../domain/dates";
import { readDayStartMinute } from "../shop/readShopSettings";

// Both sides read local time in Berlin, whose clocks change: the page here, SQLite in the host.
const ZONE = "Europe/Berlin";
const driver = useHostDriver({ env: { TZ: ZONE } });
let savedZone: string | undefined;
beforeAll(() => {
  savedZone = process.env.TZ;
  process.env.TZ = ZONE;
});
afterAll(() => {
  if (savedZone === undefined) delete process.env.TZ;
  else process.env.TZ = savedZone;
});

let db: DbHandle;
beforeEach(async () => {
  db = await openMigratedDatabase(driver);
});

async function saveShop(shop: unknown): Promise<void> {
  await db.run("INSERT INTO settings (key, value_json) VALUES ('shop', ?)", [JSON.stringify(shop)]);
}

describe("nextCounter", () => {
  it("issues 1001 first and counts each name by itself", async () => {
    expect(await nextCounter(db, "invoice")).toBe(1001);
    expect(await nextCounter(db, "invoice")).toBe(1002);
    expect(await nextCounter(db, "purchase")).toBe(1001);
    expect(await nextCounter(db, "invoice")).toBe(1003);
  });

  it("continues from a counter raised for linked till 3", async () => {
    await db.run(
      "INSERT INTO counters (name, value) VALUES ('invoice', ?) ON CONFLICT(name) DO UPDATE SET value = MAX(value, excluded.value)",
      [3 * 10_000_000 + 1000],
    );
    expect(await nextCounter(db, "invoice")).toBe(30_001_001);
  });

  it("gives a number back when the work around it rolls back", async () => {
    await expect(
      db.transaction(async () => {
        expect(await nextCounter(db, "invoice")).toBe(1001);
        throw new Error("sale failed");
      }),
    ).rejects.toThrow("sale failed");
    expect(await db.transaction(() => nextCounter(db, "invoice"))).toBe(1001);
  });
});

describe("nextOrderNo", () => {
  it("numbers the late-night orders with the evening's and restarts at the day start", async () => {
    // Day start 04:00 (no working hours stored); Berlin is UTC+2 in June.
    const numbers = [];
    for (const now of [
      "2024-06-05T21:50:00Z",
      "2024-06-05T22:10:00Z",
      "2024-06-06T01:59:00Z",
      "2024-06-06T02:00:00Z",
    ]) {
      numbers.push(await nextOrderNo(db, now));
    }
    expect(numbers).toEqual([1, 2, 3, 1]);
    const rows = await db.all("SELECT name, value FROM counters ORDER BY name");
    expect(rows).toEqual([
      { name: "order_no:2024-06-05", value: 3 },
      { name: "order_no:2024-06-06", value: 1 },
    ]);
  });

  it("follows the shop's working hours", async () => {
    await saveShop({ working_hours_start: "10:00", working_hours_end: "02:00" }); // day starts 06:00
    expect(await nextOrderNo(db, "2024-06-05T20:00:00Z")).toBe(1); // 22:00
    expect(await nextOrderNo(db, "2024-06-06T03:30:00Z")).toBe(2); // 05:30 next morning
    expect(await nextOrderNo(db, "2024-06-06T04:00:00Z")).toBe(1); // 06:00
  });
});

describe("readDayStartMinute", () => {
  it("reads the stored working hours", async () => {
    await saveShop({ working_hours_start: "10:00", working_hours_end: "02:00" });
    expect(await readDayStartMinute(db)).toBe(360);
  });

  it.each([
    ["no shop row", null],
    ["a value that does not parse", "{not json"],
    ["a value that is no object", "42"],
  ])("answers 04:00 for %s", async (_label, valueJson) => {
    if (valueJson !== null)
      await db.run("INSERT INTO settings (key, value_json) VALUES ('shop', ?)", [valueJson]);
    expect(await readDayStartMinute(db)).toBe(240);
  });
});

describe("sqlBusinessDate", () => {
  it("groups stored times by the same business date as the page, across the clock changes", async () => {
    const instants: string[] = [];
    for (const start of ["2024-03-29T22:00:00Z", "2024-10-25T22:00:00Z"]) {
      for (let i = 0; i < 24 * 3 * 3; i++)
        instants.push(new Date(Date.parse(start) + i * 20 * 60_000).toISOString());
    }
    for (const dayStart of [0, 240, 150]) {
      const rows = await db.all<{ at: string; day: string }>(
        `SELECT value AS at, ${sqlBusinessDate("value", dayStart)} AS day FROM json_each(?)`,
        [JSON.stringify(instants)],
      );
      expect(rows.map((row) => row.day)).toEqual(rows.map((row) => businessDate(row.at, dayStart)));
    }
  });
});
