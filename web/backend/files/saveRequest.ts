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

function textOf(value: unknown): string {
  return typeof value === "string" ? value : "";
}

/** The file's name without extension: forbidden characters become spaces, cut to 120. */
export function savedFileName(name: unknown): string {
  const cleaned = (textOf(name) || DEFAULT_NAME).replace(NAME_FORBIDDEN, " ").trim();
  return Array.from(cleaned).slice(0, MAX_NAME).join("").trim() || DEFAULT_NAME;
}

function dialogTitle(title: unknown): string {
  return Array.from((textOf(title) || DEFAULT_TITLE).replace(CONTROL, " "))
    .slice(0, MAX_TITLE)
    .join("");
}

/** Text that is no base64 at all throws, an unexpected failure rather than a refusal. */
function decodedBytes(base64: unknown): Uint8Array {
  const binary = atob(textOf(base64));
  if (binary.length === 0 || binary.length > MAX_SAVED_BYTES)
    throw new DomainError("INVALID", "الملف فارغ أو كبير جدًا");
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

/** What the platform's save is asked for: a PDF unless the kind says png. */
export function saveRequestOf(payload: SavePayload): SaveFileRequest {
  const kind = payload.kind === "png" ? "png" : "pdf";
  const bytes = decodedBytes(payload.base64);
  return {
    title: dialogTitle(payload.title),
    name: `${savedFileName(payload.name)}.${kind}`,
    filter: kind === "pdf" ? "ملف PDF" : "صورة",
    extensions: [kind],
    bytes,
  };
}
