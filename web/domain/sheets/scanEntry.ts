import { streamEntry, type EntryPace, type ZipEntry } from "./readZip";
import { SHEET_LIMITS } from "./sheetErrors";
import { XmlScanner, type XmlHandler } from "./xmlScanner";

/** Streams an archive entry's XML through a handler as it inflates; an absent entry reads as nothing. */
export async function scanEntry(
  entry: ZipEntry | undefined,
  handler: XmlHandler,
  paced: EntryPace | null = null,
): Promise<void> {
  if (!entry) return;
  const scanner = new XmlScanner(handler);
  await streamEntry(entry, (part) => scanner.push(part), SHEET_LIMITS.inflatedBytesPerEntry, paced);
  scanner.end();
}
