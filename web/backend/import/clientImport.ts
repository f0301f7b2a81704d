/** Customers and their opening balances from a spreadsheet, in one transaction. */
import { plainObject } from "../../domain/json";
import { matchingPhoneKey, nameKey } from "../../domain/sheets/matchKeys";
import type { DbHandle } from "../../storage/dbHandle.types";
import { writeAudit } from "../audit/auditLog";
import { newPrefixedId } from "../conventions";
import {
  importItems,
  importText,
  parseOptionalNumber,
  scaledOrNaN,
  type InvalidItem,
} from "./importInput";
import { insertClients, readCustomerBook, type NewClientRow } from "./importStore";

export interface ClientImportOptions {
  user_id: string;
  now: string;
  source?: string;
}

export interface ClientImportAnswer {
  added: number;
  skipped: number;
  invalid: InvalidItem[];
  opening_minor: number;
}

/**
 * The customers already known, by phone key and by name. Suppliers are left out, and a name
 * matches only a customer whose phone key does not differ from the file's, so another person's
 * opening balance is never dropped as a repeat.
 */
class CustomerBook {
  private readonly phones = new Set<string>();
  private readonly names = new Map<string, string[]>();

  add(name: string, phoneKey: string): void {
    if (phoneKey) this.phones.add(phoneKey);
    const key = nameKey(name);
    const keys = this.names.get(key);
    if (keys) keys.push(phoneKey);
    else this.names.set(key, [phoneKey]);
  }

  knows(name: string, phoneKey: string): boolean {
    if (phoneKey && this.phones.has(phoneKey)) return true;
    const keys = this.names.get(nameKey(name)) ?? [];
    return keys.some((known) => !known || !phoneKey || known === phoneKey);
  }
}

export async function importClientRows(
  db: DbHandle,
  clientsValue: unknown,
  options: ClientImportOptions,
): Promise<ClientImportAnswer> {
  const clients = importItems(clientsValue, "لا زبائن في الملف");
  return db.transaction(async () => {
    const book = new CustomerBook();
    for (const row of await readCustomerBook(db))
      book.add(row.name, matchingPhoneKey(row.phone ?? ""));

    const answer: ClientImportAnswer = { added: 0, skipped: 0, invalid: [], opening_minor: 0 };
    const added: NewClientRow[] = [];
    clients.forEach((value, index) => {
      const item = plainObject(value);
      const name = importText(item.name, 120);
      const phone = importText(item.phone, 40);
      if (!name) return void answer.invalid.push({ index, reason: "بلا اسم" });
      const balance = parseOptionalNumber(item.balance) ?? 0;
      const balanceMinor = scaledOrNaN(balance, 100);
      if (Number.isNaN(balanceMinor))
        return void answer.invalid.push({ index, reason: "رصيد غير صحيح" });

      const key = matchingPhoneKey(phone);
      if (book.knows(name, key)) return void answer.skipped++;
      added.push({
        id: newPrefixedId("CL"),
        name,
        phone: phone || null,
        balance_minor: balanceMinor,
      });
      answer.opening_minor += balanceMinor;
      book.add(name, key);
      answer.added++;
    });

    await insertClients(db, added, options.user_id, options.now);
    await writeAudit(db, "import_clients", "client", "import", options.user_id, options.now, {
      source: options.source ?? null,
      added: answer.added,
      skipped: answer.skipped,
      opening_minor: answer.opening_minor,
    });
    return answer;
  });
}
