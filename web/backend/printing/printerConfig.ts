import { plainObject } from "../../domain/json";
import { readNumber, roundHalfUp } from "../../domain/numbers";
import type { DeviceConfigStore } from "../deviceConfig";

export type PrinterMode = "none" | "driver" | "network";
export type PaperWidth = 58 | 80;

/** One till's receipt printer, stored under `printer` in device-config.json. */
export interface PrinterConfig {
  mode: PrinterMode;
  device_name?: string;
  host?: string;
  port: number;
  paper: PaperWidth;
  auto_print: boolean;
  cut: boolean;
  drawer: boolean;
  barcode: boolean;
}

export const DEFAULT_PRINTER_PORT = 9100;
const MAX_PORT = 65535;

export const PRINTER_DEFAULTS: Readonly<PrinterConfig> = Object.freeze({
  mode: "none",
  paper: 80,
  auto_print: true,
  cut: true,
  port: DEFAULT_PRINTER_PORT,
  drawer: false,
  barcode: true,
});

const MODES: readonly unknown[] = ["none", "driver", "network"];
const BOOLEAN_FIELDS = ["auto_print", "cut", "drawer", "barcode"] as const;

function portOf(value: unknown): number {
  const port = roundHalfUp(readNumber(value));
  if (port === 0) return DEFAULT_PRINTER_PORT;
  return Math.min(MAX_PORT, Math.max(1, port));
}

/** Keeps the valid fields of a partial configuration and drops the rest without complaint. */
export function sanitizePrinterConfig(input: unknown): Partial<PrinterConfig> {
  const source = plainObject(input);
  const has = (key: string) => Object.hasOwn(source, key);
  const clean: Partial<PrinterConfig> = {};
  if (MODES.includes(source.mode)) clean.mode = source.mode as PrinterMode;
  if (typeof source.device_name === "string") clean.device_name = source.device_name;
  if (typeof source.host === "string") clean.host = source.host.trim();
  if (has("port")) clean.port = portOf(source.port);
  if (source.paper === 58 || source.paper === 80) clean.paper = source.paper;
  for (const key of BOOLEAN_FIELDS) {
    if (typeof source[key] === "boolean") clean[key] = source[key];
  }
  return clean;
}

/** The defaults with the stored fields over them; a hand-edited file cannot smuggle in junk. */
export function effectivePrinterConfig(stored: unknown): PrinterConfig {
  return { ...PRINTER_DEFAULTS, ...sanitizePrinterConfig(stored) };
}

/** Read afresh every time: the file is the only copy. */
export async function readPrinterConfig(store: DeviceConfigStore): Promise<PrinterConfig> {
  return effectivePrinterConfig((await store.read()).printer);
}

/**
 * Merges the sanitised patch over the stored printer inside one device-configuration job, so two
 * quick saves of different fields both survive; answers once the file is written.
 */
export async function savePrinterConfig(
  store: DeviceConfigStore,
  patch: unknown,
): Promise<PrinterConfig> {
  const written = await store.edit((config) => ({
    ...config,
    printer: { ...sanitizePrinterConfig(config.printer), ...sanitizePrinterConfig(patch) },
  }));
  return effectivePrinterConfig(written.printer);
}
