/** Client rows: insert-if-missing for sales, and changes of name, phone and extra keys. */
import { DomainError } from "../../domain/errors";
import type { DbHandle } from "../../storage/dbHandle.types";
import { omitKeys } from "../conventions";
import { CLIENT_FIELDS, clientExtra, type ClientRow } from "./clientRecords";
import { isPlainObject } from "../../domain/json";
import { knownCustomer } from "../../domain/clients/knownCustomer";

const DEFAULT_CLIENT_NAME = "زبون";

export type ClientInput = Record<string, unknown>;

export async function readClient(db: DbHandle, id: string): Promise<ClientRow | null> {
  const [row] = await db.all<ClientRow>("SELECT * FROM clients WHERE id = ?", [id]);
  return row ?? null;
}

const textOrNull = (value: unknown): string | null =>
  value === undefined || value === null ? null : String(value);

/** Creates the client when its id is new; an existing row is left as it is. */
export async function ensureClient(
  db: DbHandle,
  client: ClientInput | null | undefined,
  now: string,
): Promise<string | null> {
  if (!isPlainObject(client)) return null;
  const id = textOrNull(client.id);
  if (!id) return null;
  if (await readClient(db, id)) return id;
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

/**
 * The account of a customer a sale brings along: the row with its id, else the customer its name
 * and phone already name (as the sales screen finds one), else a new row. A sale sent after another
 * till or user made the account meanwhile lands on that account, not on a second one.
 */
export async function ensureSaleClient(
  db: DbHandle,
  client: ClientInput | null | undefined,
  now: string,
): Promise<string | null> {
  if (!isPlainObject(client)) return null;
  const id = textOrNull(client.id);
  if (!id) return null;
  if (await readClient(db, id)) return id;
  const stored = await db.all<{ id: string; name: string; phone: string | null }>(
    "SELECT id, name, phone FROM clients WHERE archived = 0 ORDER BY created_at, rowid",
  );
  const name = (textOrNull(client.name) ?? "").trim();
  const phone = (textOrNull(client.phone) ?? "").trim();
  return knownCustomer(stored, name, phone)?.id ?? ensureClient(db, client, now);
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
