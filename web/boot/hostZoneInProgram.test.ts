// The real program's page engine with the host in Cairo and in Damascus: the engine's own zone
// data (the system's ICU) may predate Egypt's summer time and Syria's year-round +03, while SQLite
// and the host read tzdata. What the invoices page shows, the order number's day and the reports'
// hour and day follow the host's local time whatever the engine says.
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { sourceDir, startProgram, type RunningProgram } from "../test/programRun";

interface SeenSale {
  engine_hour: number;
  host_local: string;
  host_day: string;
  shown: string;
  day_invoices: number;
  day_hours: string[];
  week_days: string[];
}

let program: RunningProgram | null = null;

afterEach(async () => {
  await program?.stop();
  program = null;
});

// tzdata: Cairo +03 in summer and +02 in winter; Damascus +03 all year since 2022.
describe.each([
  ["Africa/Cairo", { "INV-SUMMER": "2026-07-01 04:30", "INV-WINTER": "2026-01-15 02:30" }],
  ["Asia/Damascus", { "INV-SUMMER": "2026-07-01 04:30", "INV-WINTER": "2026-01-15 03:30" }],
])("the real page with the host at TZ=%s", (zone, locals) => {
  it("shows and files a summer and a winter sale at the host's local time", async () => {
    const scripts = join(sourceDir, "tests", "functional", "init_scripts");
    program = startProgram(
      [
        `--init-script=${join(scripts, "page_driver.js")}`,
        `--init-script=${join(scripts, "local_time.js")}`,
      ],
      { TZ: zone },
    );
    const seen = (await program.report("local-time", 120_000)) as {
      error?: string;
      sales: Record<string, SeenSale>;
      order_days: string[];
    };
    expect(seen.error, program.output()).toBeUndefined();
    // Both winter moments fall before the 04:00 day start: they belong to 14 January.
    expect(seen.order_days).toEqual(["2026-01-14", "2026-07-01"]);
    let engineDiffers = false;
    for (const [id, local] of Object.entries(locals)) {
      const sale = seen.sales[id];
      const [day, time] = local.split(" ");
      const hour = time.slice(0, 2);
      expect(sale.host_local).toBe(local);
      expect(sale).toMatchObject({
        day_invoices: 1,
        day_hours: [hour],
        week_days: [sale.host_day],
      });
      expect(sale.host_day).toBe(hour < "04" ? "2026-01-14" : day);
      // Arabic words, Latin digits: "01/07/2026، 4:30 ص".
      expect(sale.shown).toMatch(new RegExp(`(^|[^0-9])${Number(hour)}:${time.slice(3)}`));
      engineDiffers ||= sale.engine_hour !== Number(hour);
    }
    // The page says at its start when the engine's own data read local time otherwise.
    const warned = program.output().includes("times follow the system");
    expect(warned || !engineDiffers).toBe(true);
  }, 150_000);
});
