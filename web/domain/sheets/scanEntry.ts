import { streamEntry, type ZipEntry } from "./readZip";
import { XmlScanner, type XmlHandler } from "./xmlScanner";

/** Streams an archive entry's XML through a handler as it inflates; an absent entry reads as nothing. */
export async function scanEntry(entry: ZipEntry | undefined, handler: XmlHandler): Promise<void> {
  if (!entry) return;
  const scanner = new XmlScanner(handler);
  await streamEntry(entry, (part) => scanner.push(part));
  scanner.end();
}
