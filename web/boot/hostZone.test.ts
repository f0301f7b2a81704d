// The page's local times come from the host's zone data, the data SQLite's 'localtime' reads:
// the host here runs in another zone than the test's script engine, as the program's web view
// may carry older zone data than the system (Egypt's summer time back since 2023).
import { describe, expect, it } from "vitest";
import { formatDateTime } from "../app/format/format";
import { receiptDateTime } from "../backend/printing/receipt/receiptText";
import { startSetUpBackend } from "../backend/testing/backendHarness";
import { businessDate, DEFAULT_DAY_START_MINUTE } from "../domain/dates";
import { wallClock } from "../domain/localTime";
import { salePayload } from "../test/postingFixture";
import { startHostDriver } from "../test/hostDriver";

const hostLocal = async (
  query: (sql: string, params: unknown[]) => Promise<Array<{ at: string }>>,
  iso: string,
) => (await query("SELECT strftime('%Y-%m-%d %H:%M', ?, 'localtime') AS at", [iso]))[0].at;

// Each moment's local time by tzdata: the engine running the test reads UTC unless told otherwise.
describe.each([
  ["Africa/Cairo", "2026-07-01T01:30:00.000Z", "2026-07-01 04:30", "2026-07-01"],
  ["Africa/Cairo", "2026-01-15T02:30:00.000Z", "2026-01-15 04:30", "2026-01-15"],
  ["Asia/Damascus", "2026-07-01T01:30:00.000Z", "2026-07-01 04:30", "2026-07-01"],
  ["Asia/Damascus", "2026-01-15T00:30:00.000Z", "2026-01-15 03:30", "2026-01-14"],
])("a restaurant whose host runs with TZ=%s, a sale at %s", (zone, at, local, day) => {
  it("shows the time, numbers the order and reports the hour as the host's local time", async () => {
    const driver = startHostDriver({ env: { TZ: zone } });
    const shop = await startSetUpBackend({ business_type: "restaurant" }, { driver });
    shop.clock.now = Date.parse(at);
    expect(await hostLocal(shop.query as never, at)).toBe(local);

    const [date, time] = local.split(" ");
    expect(receiptDateTime(at, new Date())).toBe(`${date.replaceAll("-", "/")} ${time}`);
    expect(wallClock(at).toISOString().slice(0, 16)).toBe(local.replace(" ", "T"));
    const shown = formatDateTime(at);
    expect(shown).toContain(`${Number(time.slice(0, 2))}:${time.slice(3)}`);
    expect(businessDate(at, DEFAULT_DAY_START_MINUTE)).toBe(day);

    await shop.call("db", {
      action: "completeSaleFast",
      payload: salePayload("INV-TZ", [{ name: "فول", qty: 1, price: 20 }], {
        total: 20,
        created_at: at,
      }),
    });
    const counters = await shop.query<{ name: string; value: number }>(
      "SELECT name, value FROM counters WHERE name LIKE 'order_no:%'",
    );
    expect(counters).toEqual([{ name: `order_no:${day}`, value: 1 }]);

    const dayReport = (await shop.call("db", {
      action: "getReport",
      payload: { period: "day", day },
    })) as { invoices: number; series: Array<{ key: string; invoices: number }> };
    expect(dayReport.invoices).toBe(1);
    expect(dayReport.series.filter((hour) => hour.invoices > 0)).toEqual([
      expect.objectContaining({ key: time.slice(0, 2), invoices: 1 }),
    ]);
    const week = (await shop.call("db", {
      action: "getReport",
      payload: { period: "week", day },
    })) as { invoices: number; series: Array<{ key: string; invoices: number }> };
    expect(week.series.filter((date) => date.invoices > 0)).toEqual([
      expect.objectContaining({ key: day, invoices: 1 }),
    ]);
  });
});
