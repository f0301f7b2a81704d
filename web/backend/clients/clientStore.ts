/** Client rows: insert-if-missing for sales, and changes of name, phone and extra keys. */
import { DomainError } from "../../domain/errors";
import type { DbHandle } from "../../storage/dbHandle.types";
import { omitKeys } from "../conventions";
import { CLIENT_FIELDS, clientExtra, type ClientRow } from "./clientRecords";
import { isPlainObject } from "../../domain/json";
import { knownCustomer, phoneKey } from "../../domain/clients/knownCustomer";

const DEFAULT_CLIENT_NAME = "زبون";

export type ClientInput = Record<string, unknown>;

export async function readClient(db: DbHandle, id: string): Promise<ClientRow | null> {
  const [row] = await db.all<ClientRow>("SELECT * FROM clients WHERE id = ?", [id]);
  return row ?? null;
}

const textOrNull = (value: unknown): string | null =>
  value === undefined || value === null ? null : String(value);

/** Creates the client when its id is new; an existing row is left as it is. */
export function ensureClient(
  db: DbHandle,
  client: ClientInput | null | undefined,
  now: string,
): Promise<string | null> {
  return ensureClientRow(db, client, now, async () => undefined);
}

/**
 * The account of a customer a sale brings along: the row with its id, else the customer its name
 * and phone already name (as the sales screen finds one), else a new row. A sale sent after another
 * till or user made the account meanwhile lands on that account, not on a second one.
 */
export function ensureSaleClient(
  db: DbHandle,
  client: ClientInput | null | undefined,
  now: string,
): Promise<string | null> {
  return ensureClientRow(db, client, now, (given) => sameCustomer(db, given));
}

/** The stored customer a sale's new customer means by its name and phone, if any. */
export async function sameCustomer(db: DbHandle, given: ClientInput): Promise<string | undefined> {
  const name = (textOrNull(given.name) ?? "").trim();
  const phone = (textOrNull(given.phone) ?? "").trim();
  if (!name && !phone) return undefined;
  // Inside the sale's transaction, so only the rows that may match are read: the phone as
  // typed in plain digits, or a stored phone the rule would read otherwise (a space or a digit
  // not ASCII is outside "!".."~"); without a phone, a name holding the typed one. The rule
  // itself decides among them.
  const stored = await db.all<{ id: string; name: string; phone: string | null }>(
    `SELECT id, name, phone FROM clients WHERE archived = 0 AND CASE WHEN ?1 <> ''
       THEN phone = ?1 OR phone GLOB '*[^!-~]*' ELSE instr(name, ?2) > 0 END
     ORDER BY created_at, rowid`,
    [phoneKey(phone), name],
  );
  return knownCustomer(stored, name, phone)?.id;
}

/** The row with the client's id, else the one `sameAs` finds, else a new row with that id. */
async function ensureClientRow(
  db: DbHandle,
  client: ClientInput | null | undefined,
  now: string,
  sameAs: (client: ClientInput) => Promise<string | undefined>,
): Promise<string | null> {
  if (!isPlainObject(client)) return null;
  const id = textOrNull(client.id);
  if (!id) return null;
  if (await readClient(db, id)) return id;
  const same = await sameAs(client);
  if (same !== undefined) return same;
  const givenName = textOrNull(client.name) ?? "";
  const name = givenName.trim() ? givenName : DEFAULT_CLIENT_NAME;
  const createdAt =
    typeof client.created_at === "string" && client.created_at ? client.created_at : now;
  await db.run(
    "INSERT INTO clients (id, name, phone, created_at, extra_json) VALUES (?, ?, ?, ?, ?)",
    [
      id,
      name,
      textOrNull(client.phone),
      createdAt,
      JSON.stringify(omitKeys(client, CLIENT_FIELDS)),
    ],
  );
  return id;
}

function notFound(): DomainError {
  return new DomainError("CLIENT_NOT_FOUND", "العميل غير موجود");
}

export async function changeClient(db: DbHandle, id: string, upd: ClientInput): Promise<void> {
  const row = await readClient(db, id);
  if (!row) throw notFound();
  const newName = Object.hasOwn(upd, "name") ? (textOrNull(upd.name) ?? "").trim() : "";
  const name = newName || row.name;
  const phone = Object.hasOwn(upd, "phone") ? textOrNull(upd.phone) : row.phone;
  const extra = { ...clientExtra(row), ...omitKeys(upd, CLIENT_FIELDS) };
  await db.run("UPDATE clients SET name = ?, phone = ?, extra_json = ? WHERE id = ?", [
    name,
    phone,
    JSON.stringify(extra),
    id,
  ]);
}
