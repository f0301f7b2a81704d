/** An own reader of zip archives: the central directory, stored and deflated entries. */
import { isDomainError } from "../errors";
import { damagedFile, fileTooLarge, SHEET_LIMITS } from "./sheetErrors";

const END_OF_DIRECTORY = 0x06054b50;
const DIRECTORY_ENTRY = 0x02014b50;
const LOCAL_HEADER = 0x04034b50;
const END_RECORD_SIZE = 22;
const MAX_COMMENT = 65_535;

export interface ZipLimits {
  inflatedBytesPerEntry: number;
}

function findEndRecord(view: DataView): number {
  const last = view.byteLength - END_RECORD_SIZE;
  const first = Math.max(0, last - MAX_COMMENT);
  for (let at = last; at >= first; at--) {
    if (view.getUint32(at, true) === END_OF_DIRECTORY) return at;
  }
  throw damagedFile();
}

async function inflateRaw(data: Uint8Array, limit: number): Promise<Uint8Array> {
  const chunks: Uint8Array[] = [];
  let total = 0;
  const stream = new Blob([data as Uint8Array<ArrayBuffer>])
    .stream()
    .pipeThrough(new DecompressionStream("deflate-raw"));
  const reader = stream.getReader();
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      total += value.byteLength;
      if (total > limit) {
        await reader.cancel().catch(() => undefined);
        throw fileTooLarge();
      }
      chunks.push(value);
    }
  } catch (error) {
    // The engine's own text for a broken stream is English; the user gets ours.
    throw isDomainError(error) ? error : damagedFile();
  }
  const out = new Uint8Array(total);
  let at = 0;
  for (const chunk of chunks) {
    out.set(chunk, at);
    at += chunk.byteLength;
  }
  return out;
}

const utf8 = new TextDecoder("utf-8");

/**
 * The entries whose names the filter accepts, by name. Offsets and sizes outside the archive,
 * a stream that does not inflate and an entry inflating past the limit refuse the file.
 */
export async function readZip(
  bytes: Uint8Array,
  accept: (name: string) => boolean,
  limits: ZipLimits = SHEET_LIMITS,
): Promise<Map<string, Uint8Array>> {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (view.byteLength < END_RECORD_SIZE) throw damagedFile();
  const end = findEndRecord(view);
  const count = view.getUint16(end + 10, true);
  let at = view.getUint32(end + 16, true);
  const entries = new Map<string, Uint8Array>();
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
    const data = bytes.subarray(dataStart, dataStart + compressedSize);
    if (method === 0) {
      if (data.byteLength > limits.inflatedBytesPerEntry) throw fileTooLarge();
      entries.set(name, data);
    } else {
      entries.set(name, await inflateRaw(data, limits.inflatedBytesPerEntry));
    }
  }
  return entries;
}
