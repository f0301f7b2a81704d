/** The earlier web version's export file, read as a plain JSON document. */
import { DomainError } from "../../domain/errors";
import { plainObject } from "../../domain/json";

export const LEGACY_FORMAT = "dafrel-legacy-export";

export type LegacyObject = Record<string, unknown>;

export interface LegacyExport extends LegacyObject {
  format: typeof LEGACY_FORMAT;
  version: 1;
  merchant: LegacyObject & { id: unknown };
}

const notAnExport = () => new DomainError("INVALID_FILE", "الملف ليس ملف تصدير من Dafrel");

// Keys that name an object's prototype machinery never reach the records.
const DROPPED_KEYS = new Set(["__proto__", "constructor", "prototype"]);

/** The parsed document; a leading byte-order mark is ignored. */
export function parseLegacyExport(text: string): LegacyExport {
  let document: unknown;
  try {
    document = JSON.parse(text.replace(/^\uFEFF/, ""), (key, value) =>
      DROPPED_KEYS.has(key) ? undefined : value,
    );
  } catch {
    throw notAnExport();
  }
  const record = plainObject<Partial<LegacyExport>>(document);
  const merchant = plainObject(record.merchant);
  if (
    record.format !== LEGACY_FORMAT ||
    record.version !== 1 ||
    merchant.id === undefined ||
    merchant.id === null ||
    merchant.id === ""
  ) {
    throw notAnExport();
  }
  return record as LegacyExport;
}
