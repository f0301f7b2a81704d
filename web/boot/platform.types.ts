import type { PrinterConfig } from "../backend/printing/printerConfig";
import type { ReceiptDocument } from "../backend/printing/receipt/receiptDocument";
import type { ReceiptRenderer } from "../backend/printing/receipt/renderReceipt";
import type { DbHandle } from "../storage/dbHandle.types";
import type { PathSeparator } from "./paths";

/** The answer of the host's `app_info`. */
export interface AppInfo {
  data_dir: string;
  version: string;
  selftest_port: number | null;
  selftest_ui: boolean;
  android: boolean;
  save_dir: string | null;
  install_kind: string | null;
  /** The system's zone data (`readHostZone` reads it); missing from an older host. */
  local_zone?: unknown;
}

/** The host's command and shell calls; both reject with the host's plain error text. */
export interface HostClient {
  invoke<T = unknown>(cmd: string, args?: Record<string, unknown>): Promise<T>;
  shell<T = unknown>(cmd: string, args?: Record<string, unknown>): Promise<T>;
}

export interface PrinterInfo {
  name: string;
  display_name: string;
  is_default: boolean;
}

export interface LanFetchRequest {
  path: string;
  token: string;
  body: string;
  timeoutMs: number;
}

export interface LanFetchReply {
  status: number;
  body: string;
}

export interface SaveFileRequest {
  title: string;
  name: string;
  filter: string;
  extensions: string[];
  bytes: Uint8Array;
}

export interface PlatformFs {
  exists(path: string): Promise<boolean>;
  mkdir(path: string): Promise<null>;
  list(path: string): Promise<string[]>;
  size(path: string): Promise<number>;
  /** The file system holding the path: bytes still free, and an id telling it from the others. */
  freeSpace(path: string): Promise<{ free: number; volume: string }>;
  rename(from: string, to: string): Promise<null>;
  remove(path: string): Promise<null>;
  copy(from: string, to: string): Promise<null>;
  readText(path: string): Promise<string | null>;
  writeText(path: string, text: string): Promise<null>;
  /**
   * As `writeText`, but a flush the disk refuses still leaves the file in place (it outlives a
   * kill of the program, not a power cut); answers whether it was flushed.
   */
  writeTextKept(path: string, text: string): Promise<boolean>;
}

/** What a database file of this program holds; `users` is null in files older than the users. */
export interface DbFileFacts {
  users: number | null;
  sales: number;
  /** The newest invoice's number and time; the time is null in files without one. */
  last_invoice: number | null;
  last_invoice_at: string | null;
}

/** SQLite's quick check of a file within a time: sound, damaged, or not finished in time. */
export interface QuickCheck {
  state: "ok" | "damaged" | "unfinished";
  message: string;
}

/** The backend's only way to the host; every member rejects with the host's text unchanged. */
export interface Platform {
  readonly dataDir: string;
  readonly appVersion: string;
  readonly installKind: "shop" | "restaurant" | null;
  readonly sep: PathSeparator;
  join(...parts: string[]): string;
  resolve(path: string): string;
  openDb(path: string): Promise<DbHandle>;
  vacuumInto(source: string, target: string): Promise<null>;
  verifyDb(path: string): Promise<null>;
  /** Reads a database file's facts on a connection of its own. */
  fileFacts(path: string): Promise<DbFileFacts>;
  /** Checks a database file on a connection of its own, for at most `timeoutMs`. */
  quickCheck(path: string, timeoutMs: number): Promise<QuickCheck>;
  readonly fs: PlatformFs;
  pickFolder(title: string): Promise<string | null>;
  pickFile(title: string, extensions: string[]): Promise<string | null>;
  saveFile(request: SaveFileRequest): Promise<string | null>;
  /** Present only on Android; its absence means exporting a backup is not offered. */
  exportFile?: (source: string, target: { title: string; name: string }) => Promise<string | null>;
  lanFetch(host: string, port: number, request: LanFetchRequest): Promise<LanFetchReply>;
  lanLocalIps(): Promise<string[]>;
  listPrinters(): Promise<PrinterInfo[]>;
  sendRaw(host: string, port: number, bytes: Uint8Array): Promise<null>;
  sendDriverRaw(printer: string, bytes: Uint8Array): Promise<null>;
  /** Draws a receipt on a canvas of the page: its PNG and its 1-bit image. */
  renderReceipt: ReceiptRenderer;
  /** Draws a receipt and sends its ESC/POS raster, cut or not, to the named system printer. */
  printViaDriver(
    document: ReceiptDocument,
    printer: Pick<PrinterConfig, "device_name" | "cut">,
  ): Promise<null>;
}
