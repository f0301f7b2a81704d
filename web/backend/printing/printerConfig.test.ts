import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { startSetUpBackend, type TestBackend } from "../testing/backendHarness";
import { createDeviceConfigStore } from "../deviceConfig";
import { makeSerialQueue } from "../queues/serialQueue";
import {
  PRINTER_DEFAULTS,
  effectivePrinterConfig,
  sanitizePrinterConfig,
  savePrinterConfig,
} from "./printerConfig";

describe("sanitizePrinterConfig", () => {
  it.each([
    { input: { mode: "network" }, kept: { mode: "network" } },
    { input: { mode: "usb" }, kept: {} },
    { input: { device_name: "  EPSON TM-T20  " }, kept: { device_name: "  EPSON TM-T20  " } },
    { input: { device_name: 7 }, kept: {} },
    { input: { host: " 192.168.1.50 \n" }, kept: { host: "192.168.1.50" } },
    { input: { host: null }, kept: {} },
    { input: { port: "9101" }, kept: { port: 9101 } },
    { input: { port: "abc" }, kept: { port: 9100 } },
    { input: { port: 0 }, kept: { port: 9100 } },
    { input: { port: null }, kept: { port: 9100 } },
    { input: { port: 70000 }, kept: { port: 65535 } },
    { input: { port: -3 }, kept: { port: 1 } },
    { input: { port: 9100.5 }, kept: { port: 9101 } },
    { input: { port: 0.3 }, kept: { port: 9100 } },
    { input: { paper: 58 }, kept: { paper: 58 } },
    { input: { paper: "80" }, kept: {} },
    { input: { paper: 76 }, kept: {} },
    {
      input: { auto_print: false, cut: false, drawer: true, barcode: false },
      kept: { auto_print: false, cut: false, drawer: true, barcode: false },
    },
    { input: { auto_print: "false", drawer: 1 }, kept: {} },
    { input: { mode: "driver", colour: "red" }, kept: { mode: "driver" } },
    { input: null, kept: {} },
    { input: "network", kept: {} },
    { input: [{ mode: "network" }], kept: {} },
  ])("keeps $kept of $input", ({ input, kept }) => {
    expect(sanitizePrinterConfig(input)).toEqual(kept);
  });

  it("lays the stored fields over the defaults", () => {
    expect(effectivePrinterConfig(undefined)).toEqual(PRINTER_DEFAULTS);
    expect(effectivePrinterConfig({ mode: "network", host: "10.0.0.9", paper: "58" })).toEqual({
      ...PRINTER_DEFAULTS,
      mode: "network",
      host: "10.0.0.9",
    });
  });
});

const deviceFile = (test: TestBackend) => join(test.platform.dataDir, "device-config.json");
const storedFile = (test: TestBackend) => JSON.parse(readFileSync(deviceFile(test), "utf8"));

describe("print.getConfig and print.setConfig", () => {
  it("answers the defaults with no file and with a malformed one", async () => {
    const test = await startSetUpBackend();
    expect(await test.call("print.getConfig", {})).toEqual(PRINTER_DEFAULTS);
    writeFileSync(deviceFile(test), "{ not json");
    expect(await test.call("print.getConfig", {})).toEqual(PRINTER_DEFAULTS);
  });

  it("merges each save over the stored printer, keeps the file's other keys, and answers after the write", async () => {
    const test = await startSetUpBackend();
    writeFileSync(
      deviceFile(test),
      JSON.stringify({ link: { device_no: 2 }, printer: { mode: "driver", device_name: "قديمة" } }),
    );

    const saved = await test.call("print.setConfig", {
      mode: "network",
      host: " 192.168.1.50 ",
      port: "abc" as never,
    });
    expect(saved).toEqual({
      ...PRINTER_DEFAULTS,
      mode: "network",
      device_name: "قديمة",
      host: "192.168.1.50",
      port: 9100,
    });
    expect(storedFile(test)).toEqual({
      link: { device_no: 2 },
      printer: { mode: "network", device_name: "قديمة", host: "192.168.1.50", port: 9100 },
    });
    expect(readFileSync(deviceFile(test), "utf8")).toContain('\n  "link": {');

    const next = await test.call("print.setConfig", {
      mode: "usb" as never,
      paper: "58" as never,
      host: null as never,
      device_name: undefined,
      port: 70000,
      drawer: true,
    });
    expect(next).toEqual({ ...saved, port: 65535, drawer: true });
    expect(await test.call("print.getConfig", {})).toEqual(next);
  });

  it("loses no field when two saves overlap outside the main queue", async () => {
    const test = await startSetUpBackend();
    const store = createDeviceConfigStore(test.platform.fs, deviceFile(test), makeSerialQueue());
    const [first, second] = await Promise.all([
      savePrinterConfig(store, { mode: "network", host: "10.0.0.7" }),
      savePrinterConfig(store, { paper: 58, drawer: true }),
    ]);
    expect(first).toMatchObject({ mode: "network", host: "10.0.0.7", paper: 80 });
    expect(second).toMatchObject({ mode: "network", host: "10.0.0.7", paper: 58, drawer: true });
    expect(storedFile(test).printer).toEqual({
      mode: "network",
      host: "10.0.0.7",
      paper: 58,
      drawer: true,
    });
  });

  it("lets only the owner save, while anyone reads", async () => {
    const test = await startSetUpBackend();
    const cashier = await test.call("auth.addCashier", { name: "ريم", pin: "5555" });
    await test.call("auth.login", { user_id: cashier.id, pin: "5555" });
    const forbidden = { ok: false, code: "FORBIDDEN", message: "هذه العملية لصاحب المحل فقط" };
    await expect(test.invoke("print.setConfig", { mode: "network" })).resolves.toEqual(forbidden);
    await test.call("auth.logout", {});
    await expect(test.invoke("print.setConfig", { mode: "network" })).resolves.toEqual(forbidden);
    await expect(test.invoke("print.getConfig", {})).resolves.toEqual({
      ok: true,
      data: PRINTER_DEFAULTS,
    });
  });
});
