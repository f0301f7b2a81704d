/** An own reader of zip archives: the central directory, stored and deflated entries. */
import { isDomainError } from "../errors";
import type { Pace } from "./pace";
import { damagedFile, fileTooLarge, SHEET_LIMITS } from "./sheetErrors";

const END_OF_DIRECTORY = 0x06054b50;
const DIRECTORY_ENTRY = 0x02014b50;
const LOCAL_HEADER = 0x04034b50;
const END_RECORD_SIZE = 22;
const MAX_COMMENT = 65_535;
// Deflate grows a piece at most about 1,032 times: the engine hands back all that one piece gives
// in one buffer, so pieces stay small and a zip bomb never arrives as one huge buffer.
const INFLATE_PIECE = 8 * 1024;
// A stored entry is handed over in parts of this size when the reader rests between parts.
const STORED_PIECE = 64 * 1024;

export interface ZipLimits {
  inflatedBytesPerEntry: number;
}

/** An entry of the archive whose data lie inside it, not yet inflated. */
export interface ZipEntry {
  name: string;
  method: number;
  data: Uint8Array;
}

function findEndRecord(view: DataView): number {
  const last = view.byteLength - END_RECORD_SIZE;
  const first = Math.max(0, last - MAX_COMMENT);
  for (let at = last; at >= first; at--) {
    if (view.getUint32(at, true) === END_OF_DIRECTORY) return at;
  }
  throw damagedFile();
}

const utf8 = new TextDecoder("utf-8");

/**
 * The stored and deflated entries the filter accepts, in the directory's order. Offsets and sizes
 * outside the archive refuse the file; nothing is inflated yet.
 */
export function zipEntries(bytes: Uint8Array, accept: (name: string) => boolean): ZipEntry[] {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (view.byteLength < END_RECORD_SIZE) throw damagedFile();
  const end = findEndRecord(view);
  const count = view.getUint16(end + 10, true);
  let at = view.getUint32(end + 16, true);
  const entries: ZipEntry[] = [];
  for (let read = 0; read < count; read++) {
    if (at + 46 > view.byteLength || view.getUint32(at, true) !== DIRECTORY_ENTRY) break;
    const method = view.getUint16(at + 10, true);
    const compressedSize = view.getUint32(at + 20, true);
    const nameLength = view.getUint16(at + 28, true);
    const extraLength = view.getUint16(at + 30, true);
    const commentLength = view.getUint16(at + 32, true);
    const localOffset = view.getUint32(at + 42, true);
    if (at + 46 + nameLength > view.byteLength) throw damagedFile();
    const name = utf8.decode(bytes.subarray(at + 46, at + 46 + nameLength));
    at += 46 + nameLength + extraLength + commentLength;
    if (!accept(name) || (method !== 0 && method !== 8)) continue;

    if (localOffset + 30 > view.byteLength || view.getUint32(localOffset, true) !== LOCAL_HEADER) {
      throw damagedFile();
    }
    const dataStart =
      localOffset +
      30 +
      view.getUint16(localOffset + 26, true) +
      view.getUint16(localOffset + 28, true);
    if (dataStart + compressedSize > view.byteLength) throw damagedFile();
    entries.push({ name, method, data: bytes.subarray(dataStart, dataStart + compressedSize) });
  }
  return entries;
}

/** Feeds the deflate stream small pieces, waiting while the reading side is behind. */
async function feed(writer: WritableStreamDefaultWriter<BufferSource>, data: Uint8Array) {
  for (let at = 0; at < data.byteLength; at += INFLATE_PIECE) {
    await writer.ready;
    await writer.write(data.subarray(at, at + INFLATE_PIECE) as Uint8Array<ArrayBuffer>);
  }
  await writer.close();
}

/** Between two parts of an entry the reader may rest; `done` says how far it got. */
export interface EntryPace {
  pace: Pace;
  done: () => number;
}

/**
 * Hands the entry's plain bytes to `take` part by part, never more than `limit` in all. A stream
 * that does not inflate, or inflates past the limit, refuses the file.
 */
export async function streamEntry(
  entry: ZipEntry,
  take: (part: Uint8Array) => void,
  limit = SHEET_LIMITS.inflatedBytesPerEntry,
  paced: EntryPace | null = null,
): Promise<void> {
  const rest = async () => {
    if (paced?.pace.due()) await paced.pace.rest(paced.done());
  };
  if (entry.method === 0) {
    if (entry.data.byteLength > limit) throw fileTooLarge();
    if (!paced) return take(entry.data);
    for (let at = 0; at < entry.data.byteLength; at += STORED_PIECE) {
      take(entry.data.subarray(at, at + STORED_PIECE));
      await rest();
    }
    return;
  }
  const stream = new DecompressionStream("deflate-raw");
  const writer = stream.writable.getWriter();
  const reader = stream.readable.getReader();
  const feeding = feed(writer, entry.data);
  // A refused stream rejects the feeding too; the reading side says why.
  feeding.catch(() => undefined);
  let total = 0;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      total += value.byteLength;
      if (total > limit) throw fileTooLarge();
      take(value);
      await rest();
    }
    await feeding;
  } catch (error) {
    await reader.cancel().catch(() => undefined);
    await writer.abort().catch(() => undefined);
    // The engine's own text for a broken stream is English; the user gets ours.
    throw isDomainError(error) ? error : damagedFile();
  }
}

/** The entry's plain bytes whole. */
async function entryBytes(
  entry: ZipEntry,
  limit = SHEET_LIMITS.inflatedBytesPerEntry,
): Promise<Uint8Array> {
  const parts: Uint8Array[] = [];
  let total = 0;
  await streamEntry(
    entry,
    (part) => {
      parts.push(part);
      total += part.byteLength;
    },
    limit,
  );
  if (parts.length === 1) return parts[0];
  const out = new Uint8Array(total);
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.byteLength;
  }
  return out;
}

/**
 * The entries whose names the filter accepts, by name. Offsets and sizes outside the archive,
 * a stream that does not inflate and an entry inflating past the limit refuse the file.
 */
export async function readZip(
  bytes: Uint8Array,
  accept: (name: string) => boolean,
  limits: ZipLimits = SHEET_LIMITS,
): Promise<Map<string, Uint8Array>> {
  const entries = new Map<string, Uint8Array>();
  for (const entry of zipEntries(bytes, accept)) {
    entries.set(entry.name, await entryBytes(entry, limits.inflatedBytesPerEntry));
  }
  return entries;
}
