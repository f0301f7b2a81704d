/** Texts of spreadsheet files: the encoding, entities and the text of an HTML cell. */
import { runPaced, runSteps, type Pace } from "./pace";

const ENTITY = /&(#x[0-9a-fA-F]+|#[0-9]+|[A-Za-z]+);/g;
const NAMED: Record<string, string> = {
  amp: "&",
  lt: "<",
  gt: ">",
  quot: '"',
  apos: "'",
  nbsp: " ",
};

function decoded(bytes: Uint8Array, label: string, fatal = false): string {
  return new TextDecoder(label, { fatal, ignoreBOM: true }).decode(bytes);
}

const SNIFFED_BYTES = 4096;
const MIN_ZERO_SHARE = 1 / 16;

/**
 * UTF-16 without a byte-order mark, told by where its zero bytes stand. Text starting with an
 * Arabic letter has no zero at byte 1 (U+06xx), but its digits, tabs and line ends have; no
 * single-byte text holds a zero byte at all.
 */
function unmarkedUtf16(bytes: Uint8Array): "utf-16le" | "utf-16be" | null {
  if (bytes.length > 3 && bytes[1] === 0 && bytes[3] === 0 && bytes[0] !== 0) return "utf-16le";
  let even = 0;
  let odd = 0;
  const end = Math.min(bytes.length, SNIFFED_BYTES) & ~1;
  for (let i = 0; i < end; i += 2) {
    if (bytes[i] === 0) even++;
    if (bytes[i + 1] === 0) odd++;
  }
  // A stray zero in a damaged single-byte text is not enough: UTF-16 has one in many pairs.
  const enough = Math.max(1, (end / 2) * MIN_ZERO_SHARE);
  if (odd > even && odd >= enough) return "utf-16le";
  if (even > odd && even >= enough) return "utf-16be";
  return null;
}

/** How a file's text is written: its encoding and the bytes of its byte-order mark. */
export interface SheetEncoding {
  label: "utf-8" | "utf-16le" | "utf-16be" | "windows-1256";
  skip: number;
}

const PART_BYTES = 64 * 1024;

/**
 * Whether the bytes are strict UTF-8, decoded in parts so the text is never held whole; the
 * reading may rest after each part (no rows are read yet).
 */
function* utf8Steps(bytes: Uint8Array): Generator<number, boolean> {
  const decoder = new TextDecoder("utf-8", { fatal: true, ignoreBOM: true });
  try {
    for (let at = 0; at < bytes.length; at += PART_BYTES) {
      decoder.decode(bytes.subarray(at, at + PART_BYTES), { stream: true });
      yield 0;
    }
    decoder.decode();
    return true;
  } catch {
    return false;
  }
}

function* encodingSteps(bytes: Uint8Array): Generator<number, SheetEncoding> {
  const [b0, b1, b2] = bytes;
  if (b0 === 0xff && b1 === 0xfe) return { label: "utf-16le", skip: 2 };
  if (b0 === 0xfe && b1 === 0xff) return { label: "utf-16be", skip: 2 };
  if (b0 === 0xef && b1 === 0xbb && b2 === 0xbf) return { label: "utf-8", skip: 3 };
  const utf16 = unmarkedUtf16(bytes);
  if (utf16) return { label: utf16, skip: 0 };
  return { label: (yield* utf8Steps(bytes)) ? "utf-8" : "windows-1256", skip: 0 };
}

/** The encoding from the byte-order mark, the zero bytes, or strict UTF-8, else windows-1256. */
export function sheetEncoding(bytes: Uint8Array): SheetEncoding {
  return runSteps(encodingSteps(bytes));
}

/** The same, resting whenever the pace is due. */
export function sheetEncodingPaced(bytes: Uint8Array, pace: Pace | null): Promise<SheetEncoding> {
  return runPaced(encodingSteps(bytes), pace);
}

/** The text of a file from its byte-order mark, its zero bytes, or strict UTF-8, else windows-1256. */
export function decodeSheetText(bytes: Uint8Array, encoding = sheetEncoding(bytes)): string {
  return decoded(bytes.subarray(encoding.skip), encoding.label);
}

/** The same text decoded in parts, resting between them whenever the pace is due. */
export function decodeSheetTextPaced(
  bytes: Uint8Array,
  encoding: SheetEncoding,
  pace: Pace | null,
): Promise<string> {
  if (!pace) return Promise.resolve(decodeSheetText(bytes, encoding));
  return runPaced(textSteps(bytes, encoding), pace);
}

function* textSteps(bytes: Uint8Array, encoding: SheetEncoding): Generator<number, string> {
  // A streaming decoder gives the same text as one whole decoding, a character cut between two
  // parts included.
  const decoder = new TextDecoder(encoding.label, { ignoreBOM: true });
  const parts: string[] = [];
  for (let at = encoding.skip; at < bytes.length; at += PART_BYTES) {
    parts.push(decoder.decode(bytes.subarray(at, at + PART_BYTES), { stream: true }));
    yield 0;
  }
  parts.push(decoder.decode());
  return parts.join("");
}

/** The text of the file's first `byteCount` bytes (a character cut at the end is dropped). */
export function sheetTextHead(bytes: Uint8Array, encoding: SheetEncoding, byteCount: number) {
  const decoder = new TextDecoder(encoding.label, { ignoreBOM: true });
  return decoder.decode(bytes.subarray(encoding.skip, encoding.skip + byteCount), { stream: true });
}

const encoder = new TextEncoder();

/** The file's text as UTF-8 in parts, never whole: UTF-8 files as they stand, others decoded. */
export function* utf8Parts(bytes: Uint8Array, encoding: SheetEncoding): Generator<Uint8Array> {
  if (encoding.label === "utf-8") {
    for (let at = encoding.skip; at < bytes.length; at += PART_BYTES) {
      yield bytes.subarray(at, Math.min(bytes.length, at + PART_BYTES));
    }
    return;
  }
  const decoder = new TextDecoder(encoding.label, { ignoreBOM: true });
  for (let at = encoding.skip; at < bytes.length; at += PART_BYTES) {
    yield encoder.encode(decoder.decode(bytes.subarray(at, at + PART_BYTES), { stream: true }));
  }
  yield encoder.encode(decoder.decode());
}

export function decodeEntities(text: string): string {
  return text.replace(ENTITY, (whole, name: string) => {
    if (name.startsWith("#")) {
      const code = name[1] === "x" ? parseInt(name.slice(2), 16) : parseInt(name.slice(1), 10);
      return code > 0 && code < 0x110000 ? String.fromCodePoint(code) : "";
    }
    return NAMED[name.toLowerCase()] ?? whole;
  });
}

/** The text a person sees in an HTML cell: breaks as spaces, no tags, one space between words. */
export function cellText(html: string): string {
  return decodeEntities(html.replace(/<br\s*\/?>/gi, " ").replace(/<[^>]*>/g, ""))
    .replace(/\s+/g, " ")
    .trim();
}
