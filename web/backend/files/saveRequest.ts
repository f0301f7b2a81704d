import { DomainError } from "../../domain/errors";
import type { SaveFileRequest } from "../../boot/platform.types";

export const MAX_SAVED_BYTES = 50 * 1024 * 1024;
const MAX_NAME = 120;
const MAX_TITLE = 80;
const DEFAULT_NAME = "كشف حساب";
const DEFAULT_TITLE = "حفظ كشف الحساب";

export interface SavePayload {
  kind?: unknown;
  name?: unknown;
  base64?: unknown;
  title?: unknown;
}

// Characters no file name may hold on the shop's systems, and control characters.
const NAME_FORBIDDEN = /[\\/:*?"<>|\u0000-\u001F]/g;
const CONTROL = /[\u0000-\u001F]/g;
// Direction controls would show the rest of the name, its extension included, reversed.
const DIRECTION_CONTROLS = /[\u202A-\u202E\u2066-\u2069]/g;
// A file name holds at most 255 bytes, its extension (a dot and three letters) included.
const MAX_NAME_BYTES = 255 - ".pdf".length;

function textOf(value: unknown): string {
  return typeof value === "string" ? value : "";
}

/** The first characters of `text` that fit in `limit` bytes of UTF-8, never half a character. */
function cutToBytes(text: string, limit: number): string {
  let bytes = 0;
  let cut = "";
  for (const character of text) {
    const point = character.codePointAt(0)!;
    bytes += point < 0x80 ? 1 : point < 0x800 ? 2 : point < 0x10000 ? 3 : 4;
    if (bytes > limit) break;
    cut += character;
  }
  return cut;
}

/**
 * The file's name without extension: forbidden characters become spaces, direction controls are
 * left out, cut to 120 characters and to what the file system holds.
 */
export function savedFileName(name: unknown): string {
  const cleaned = (textOf(name) || DEFAULT_NAME)
    .replace(NAME_FORBIDDEN, " ")
    .replace(DIRECTION_CONTROLS, "")
    .trim();
  const cut = cutToBytes(Array.from(cleaned).slice(0, MAX_NAME).join(""), MAX_NAME_BYTES);
  return cut.trim() || DEFAULT_NAME;
}

function dialogTitle(title: unknown): string {
  return Array.from((textOf(title) || DEFAULT_TITLE).replace(CONTROL, " "))
    .slice(0, MAX_TITLE)
    .join("");
}

const DIGIT_VALUES = new Int16Array(128).fill(-1);
[..."ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"].forEach((digit, value) => {
  DIGIT_VALUES[digit.charCodeAt(0)] = value;
});

function digitAt(text: string, at: number): number {
  const code = text.charCodeAt(at);
  const value = code < 128 ? DIGIT_VALUES[code] : -1;
  if (value < 0) throw new Error("the file's bytes are not base64 text");
  return value;
}

/**
 * Standard base64; the size is known from the text's length before anything is decoded. Text
 * that is no base64 throws, an unexpected failure rather than a refusal.
 */
function decodedBytes(base64: unknown): Uint8Array {
  const text = textOf(base64);
  if (text.length % 4 !== 0) throw new Error("the file's bytes are not base64 text");
  const padding = text.endsWith("==") ? 2 : text.endsWith("=") ? 1 : 0;
  const size = (text.length / 4) * 3 - padding;
  if (size <= 0 || size > MAX_SAVED_BYTES)
    throw new DomainError("INVALID", "الملف فارغ أو كبير جدًا");
  const bytes = new Uint8Array(size);
  let at = 0;
  for (let i = 0; i < text.length; i += 4) {
    const last = i + 4 === text.length;
    const n =
      (digitAt(text, i) << 18) |
      (digitAt(text, i + 1) << 12) |
      (last && padding === 2 ? 0 : digitAt(text, i + 2) << 6) |
      (last && padding > 0 ? 0 : digitAt(text, i + 3));
    bytes[at++] = n >> 16;
    if (at < size) bytes[at++] = (n >> 8) & 255;
    if (at < size) bytes[at++] = n & 255;
  }
  return bytes;
}

const FILTERS = { pdf: "ملف PDF", png: "صورة", csv: "ملف CSV" } as const;

/** What the platform's save is asked for: a PDF unless the kind says png or csv. */
export function saveRequestOf(payload: SavePayload): SaveFileRequest {
  const kind = payload.kind === "png" || payload.kind === "csv" ? payload.kind : "pdf";
  const bytes = decodedBytes(payload.base64);
  return {
    title: dialogTitle(payload.title),
    name: `${savedFileName(payload.name)}.${kind}`,
    filter: FILTERS[kind],
    extensions: [kind],
    bytes,
  };
}
