import { existsSync } from "node:fs";
import { afterEach, describe, expect, it } from "vitest";
import { startHostDriver, useHostDriver } from "./hostDriver";

const driver = useHostDriver();

describe("host driver", () => {
  const buildDir = process.env.DAFREL_BUILD_DIR;
  afterEach(() => {
    if (buildDir === undefined) delete process.env.DAFREL_BUILD_DIR;
    else process.env.DAFREL_BUILD_DIR = buildDir;
  });

  it("tells the reader to build the host when the driver binary is missing", () => {
    process.env.DAFREL_BUILD_DIR = "/nonexistent-build-folder";
    expect(() => startHostDriver()).toThrow(
      /stdio driver is missing at \/nonexistent-build-folder\/dafrel-stdio\. Build the host first/,
    );
  });

  it("matches every answer to its own request and rejects with the host's plain text", async () => {
    const names = Array.from({ length: 25 }, (_, i) => `no_such_command_${i}`);
    const outcomes = await Promise.allSettled(names.map((name) => driver.invoke(name)));
    expect(outcomes).toEqual(
      names.map((name) => ({ status: "rejected", reason: `Command ${name} not found` })),
    );
  });

  it("sends the window label, main unless told otherwise", async () => {
    await expect(driver.invoke("db_close", {}, "kitchen")).rejects.toBe(
      "قاعدة البيانات للنافذة الرئيسية فقط",
    );
  });

  it("refuses calls after closing, and removes its data folder", async () => {
    const own = startHostDriver();
    expect(existsSync(own.dataDir)).toBe(true);
    await own.close();
    expect(existsSync(own.dataDir)).toBe(false);
    await expect(own.invoke("app_info")).rejects.toThrow(/dafrel-stdio exited/);
  });
});
