// The real program's page engine with the host in Cairo: its own zone data (the system's ICU) may
// predate Egypt's summer time, while SQLite and the host read tzdata. The order number's day and
// the reports' hour and day follow the host's local time whatever the engine says.
import { join } from "node:path";
import { afterAll, expect, it } from "vitest";
import { sourceDir, startProgram, type RunningProgram } from "../test/programRun";

let program: RunningProgram | null = null;

afterAll(async () => {
  await program?.stop();
});

it("files a summer sale in Cairo under the host's local day and hour", async () => {
  const scripts = join(sourceDir, "tests", "functional", "init_scripts");
  program = startProgram(
    [
      `--init-script=${join(scripts, "page_driver.js")}`,
      `--init-script=${join(scripts, "local_time.js")}`,
    ],
    { TZ: "Africa/Cairo" },
  );
  const seen = (await program.report("local-time", 120_000)) as Record<string, unknown>;
  expect(seen.error, program.output()).toBeUndefined();
  // 01:30 UTC is 04:30 in Cairo's summer (tzdata): the order belongs to 1 July, after the 04:00
  // day start, in hour 04 of the day report and on 1 July in the week's.
  expect(seen).toMatchObject({
    host_local: "2026-07-01 04",
    order_day: "2026-07-01",
    day_invoices: 1,
    day_hours: ["04"],
    week_days: ["2026-07-01"],
  });
  // The page says at its start when the engine's own data read local time otherwise.
  const warned = program.output().includes("times follow the system");
  expect(warned).toBe(seen.engine_hour !== 4);
}, 150_000);
