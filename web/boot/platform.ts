import { receiptBytes } from "../backend/printing/receiptBytes";
import { renderReceipt, type ReceiptRenderer } from "../backend/printing/receipt/renderReceipt";
import { createDbHandle } from "../storage/dbHandle";
import * as pageHost from "./host";
import { followHostZone } from "./localZone";
import { joinPath, normalisePath, plainFileName, separatorFor } from "./paths";
import type { AppInfo, HostClient, Platform, PlatformFs } from "./platform.types";
import { fileDialogs } from "./platformDialogs";

export type { Platform } from "./platform.types";

type HostBytes = number[] | string;

// This host takes bytes as base64 text: as a JSON array of numbers 5 MiB took seconds to cross
// the bridge. The Android host is only known to take the array.
const byteList = (bytes: Uint8Array): HostBytes => Array.from(bytes);

const BASE64_DIGITS = new TextEncoder().encode(
  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/",
);

/** Standard base64: the engine's own encoder where it has one, else digits written into bytes. */
export function base64Text(bytes: Uint8Array): string {
  const native = (bytes as Uint8Array & { toBase64?: () => string }).toBase64;
  if (typeof native === "function") return native.call(bytes);
  const out = new Uint8Array(Math.ceil(bytes.length / 3) * 4);
  let at = 0;
  let i = 0;
  for (; i + 2 < bytes.length; i += 3) {
    const n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out[at++] = BASE64_DIGITS[n >> 18];
    out[at++] = BASE64_DIGITS[(n >> 12) & 63];
    out[at++] = BASE64_DIGITS[(n >> 6) & 63];
    out[at++] = BASE64_DIGITS[n & 63];
  }
  if (i < bytes.length) {
    const two = i + 1 < bytes.length;
    const n = (bytes[i] << 16) | (two ? bytes[i + 1] << 8 : 0);
    out[at++] = BASE64_DIGITS[n >> 18];
    out[at++] = BASE64_DIGITS[(n >> 12) & 63];
    out[at++] = two ? BASE64_DIGITS[(n >> 6) & 63] : 61;
    out[at++] = 61;
  }
  // Only ASCII digits: any single-byte decoding reads them as they are.
  return new TextDecoder("latin1").decode(out);
}

function installKindOf(info: AppInfo): "shop" | "restaurant" | null {
  return info.install_kind === "shop" || info.install_kind === "restaurant"
    ? info.install_kind
    : null;
}

function fileWrappers(host: HostClient): PlatformFs {
  return {
    exists: (path) => host.invoke("fs_exists", { path }),
    mkdir: (path) => host.invoke("fs_mkdir", { path }),
    list: (path) => host.invoke("fs_list", { path }),
    size: (path) => host.invoke("fs_size", { path }),
    freeSpace: (path) => host.invoke("fs_free_space", { path }),
    rename: (from, to) => host.invoke("fs_rename", { from, to }),
    remove: (path) => host.invoke("fs_remove", { path }),
    copy: (from, to) => host.invoke("fs_copy", { from, to }),
    readText: (path) => host.invoke("fs_read_text", { path }),
    writeText: (path, text) => host.invoke("fs_write_text", { path, text }),
    writeTextKept: (path, text) => host.invoke("fs_write_text", { path, text, kept: true }),
  };
}

/**
 * Builds the adapter from one `app_info` answer, the given one or else asked here; fails with the
 * host's text when asking fails. Receipts are drawn by `render` (tests without a canvas hand in theirs).
 */
export async function createPlatform(
  host: HostClient = pageHost,
  given?: AppInfo,
  render: ReceiptRenderer = renderReceipt,
): Promise<Platform> {
  const info = given ?? (await host.invoke<AppInfo>("app_info"));
  followHostZone(info);
  const android = info.android === true;
  const hostBytes: (bytes: Uint8Array) => HostBytes = android ? byteList : base64Text;
  const sep = separatorFor(info.data_dir, android);
  const join = (...parts: string[]) => joinPath(sep, ...parts);
  const fs = fileWrappers(host);
  const dialogs = fileDialogs(host);
  // Android hands out content URIs; files are copied through this folder on their way in or out.
  const transitDir = join(info.data_dir, "files-in-transit");

  const platform: Platform = {
    dataDir: info.data_dir,
    appVersion: info.version,
    installKind: installKindOf(info),
    sep,
    join,
    resolve: (path) => normalisePath(path, sep),

    async openDb(path) {
      await host.invoke("db_open", { path });
      return createDbHandle((cmd, args) => host.invoke(cmd, args));
    },
    vacuumInto: (_source, target) => host.invoke("db_vacuum_into", { path: target }),
    verifyDb: (path) => host.invoke("db_verify", { path }),
    fileFacts: (path) => host.invoke("db_facts", { path }),
    quickCheck: (path, timeoutMs) => host.invoke("db_quick_check", { path, timeoutMs }),
    fs,

    async pickFolder(title) {
      if (android) return null;
      return dialogs.open({ title, directory: true, multiple: false });
    },

    async pickFile(title, extensions) {
      if (!android) {
        const filter = extensions.includes("json") ? "ملف بيانات Dafrel" : "نسخة Dafrel";
        return dialogs.open({ title, multiple: false, filters: [{ name: filter, extensions }] });
      }
      const uri = await dialogs.open({ title, multiple: false });
      if (uri === null) return null;
      const path = join(transitDir, `picked.${extensions[0]}`);
      await fs.mkdir(transitDir);
      await host.invoke("uri_copy_in", { uri, path });
      return path;
    },

    async saveFile({ title, name, filter, extensions, bytes }) {
      const fileName = plainFileName(name);
      const target = info.save_dir
        ? join(info.save_dir, fileName)
        : await dialogs.save({
            title,
            defaultPath: fileName,
            filters: [{ name: filter, extensions }],
          });
      if (target === null) return null;
      if (!android) {
        await host.invoke("fs_write_bytes", { path: target, bytes: hostBytes(bytes) });
        return target;
      }
      const local = join(transitDir, fileName);
      await fs.mkdir(transitDir);
      await host.invoke("fs_write_bytes", { path: local, bytes: hostBytes(bytes) });
      await host.invoke("uri_copy_out", { path: local, uri: target });
      await fs.remove(local);
      return target;
    },

    lanFetch: (lanHost, port, { path, token, body, timeoutMs }) =>
      host.invoke("lan_fetch", { host: lanHost, port, path, token, body, timeoutMs }),
    lanLocalIps: () => host.invoke("lan_local_ips"),
    listPrinters: () => host.invoke("list_printers"),
    sendRaw: (printerHost, port, bytes) =>
      host.invoke("print_network", { host: printerHost, port, bytes: hostBytes(bytes) }),
    sendDriverRaw: (printer, bytes) =>
      host.invoke("print_driver_raw", { printer, bytes: hostBytes(bytes) }),
    renderReceipt: render,
    printViaDriver: async (document, { device_name, cut }) =>
      host.invoke("print_driver_raw", {
        printer: device_name,
        bytes: hostBytes(await receiptBytes(render, document, cut)),
      }),
  };

  if (android) {
    platform.exportFile = async (source, { title, name }) => {
      const target = await dialogs.save({ title, defaultPath: name });
      if (target === null) return null;
      await host.invoke("uri_copy_out", { path: source, uri: target });
      return target;
    };
  }
  return platform;
}
