/**
 * Carts parked at the counter. They live in this till's own database, and resuming or
 * discarding one deletes it; every hold, resume and discard is audited.
 */
import { writeAudit } from "../audit/auditLog";
import { DomainError } from "../../domain/errors";
import { readNumber } from "../../domain/numbers";
import { cutToCodePoints } from "../../domain/text";
import type { DbHandle } from "../../storage/dbHandle.types";
import { isPlainObject, parseJsonObject, plainObject } from "../../domain/json";
import { newPrefixedId } from "../conventions";

export const MAX_HELD_LINES = 300;
export const MAX_HELD_LABEL = 60;

/** The sales screen's cart as held, in display units; stored and given back as the screen wrote it. */
export interface HeldCart {
  [key: string]: unknown;
  items?: unknown;
  client_name?: unknown;
  client_phone?: unknown;
  discount?: unknown;
  vat?: unknown;
  rounding_step?: unknown;
  notes?: unknown;
  table_id?: unknown;
}

export interface HeldCartListed {
  id: string;
  label: string;
  cart: HeldCart;
  created_at: string;
  created_by_name: string;
  items_count: number;
  /** Σ price × qty of the lines in pounds, unrounded; no discount, VAT or offers. */
  total: number;
}

interface HeldCartRow {
  [column: string]: unknown;
  id: string;
  label: string | null;
  cart_json: string;
  created_at: string;
  created_by_name: string | null;
}

const itemsOf = (cart: unknown): unknown[] => {
  const items = plainObject<HeldCart>(cart).items;
  return Array.isArray(items) ? items : [];
};

function parsedCart(json: string): HeldCart {
  return parseJsonObject<HeldCart>(json);
}

function cartTotal(items: readonly unknown[]): number {
  let total = 0;
  for (const item of items) {
    if (isPlainObject(item)) {
      const { price, qty } = item;
      total += readNumber(price) * readNumber(qty);
    }
  }
  return total;
}

/** Trimmed and cut to 60 characters (whole characters, not halves of a pair); null when empty. */
function heldLabel(label: unknown): string | null {
  if (label === undefined || label === null) return null;
  const text = cutToCodePoints(String(label).trim(), MAX_HELD_LABEL);
  return text === "" ? null : text;
}

export async function listHeldCarts(db: DbHandle): Promise<HeldCartListed[]> {
  const rows = await db.all<HeldCartRow>(
    `SELECT h.id, h.label, h.cart_json, h.created_at, u.name AS created_by_name
       FROM held_carts h LEFT JOIN users u ON u.id = h.created_by ORDER BY h.created_at, h.rowid`,
  );
  return rows.map((row) => {
    const cart = parsedCart(row.cart_json);
    const items = itemsOf(cart);
    return {
      id: row.id,
      label: row.label ?? "",
      cart,
      created_at: row.created_at,
      created_by_name: row.created_by_name ?? "",
      items_count: items.length,
      total: cartTotal(items),
    };
  });
}

export interface HoldRequest {
  id?: unknown;
  label?: unknown;
  cart?: unknown;
}

/** What an earlier hold under an id stored: the row while it is held, else its audit row. */
async function heldBefore(
  db: DbHandle,
  id: string,
): Promise<{ label: string | null; items: number } | null> {
  const row = await readHeld(db, id);
  if (row) return { label: row.label, items: itemsOf(parsedCart(row.cart_json)).length };
  const [audit] = await db.all<{ detail_json: string }>(
    "SELECT detail_json FROM audit_log WHERE entity_id = ? AND entity = 'held_cart' AND action = 'cart_hold'",
    [id],
  );
  if (!audit) return null;
  const detail = parseJsonObject<{ label?: unknown; items?: unknown }>(audit.detail_json);
  return { label: heldLabel(detail.label), items: readNumber(detail.items) };
}

/**
 * A hold sent again under its id (its answer was lost) answers as the first did, whether the cart
 * is still held or was brought back since: one parking is one held cart.
 */
export async function holdCart(db: DbHandle, request: HoldRequest, userId: string, now: string) {
  const items = itemsOf(request.cart);
  if (items.length === 0) throw new DomainError("EMPTY_CART", "السلة فارغة، لا يوجد ما يُعلَّق");
  if (items.length > MAX_HELD_LINES) throw new DomainError("INVALID", "الطلب كبير جدًا");
  const given = request.id === undefined || request.id === null ? "" : String(request.id);
  const id = given || newPrefixedId("H");
  const label = heldLabel(request.label);

  return db.transaction(async () => {
    const earlier = given ? await heldBefore(db, id) : null;
    if (earlier) {
      if (earlier.label === label && earlier.items === items.length) return { id, label };
      throw new DomainError("ID_CONFLICT", "يوجد طلب بالانتظار بالمعرّف نفسه");
    }
    await db.run(
      "INSERT INTO held_carts (id, label, cart_json, created_by, created_at) VALUES (?, ?, ?, ?, ?)",
      [id, label, JSON.stringify(request.cart), userId, now],
    );
    await writeAudit(db, "cart_hold", "held_cart", id, userId, now, { label, items: items.length });
    return { id, label };
  });
}

async function readHeld(
  db: DbHandle,
  id: string,
): Promise<{ label: string | null; cart_json: string } | null> {
  const [row] = await db.all<{ label: string | null; cart_json: string }>(
    "SELECT label, cart_json FROM held_carts WHERE id = ?",
    [id],
  );
  return row ?? null;
}

/** The cart a bringing back with this request took, from its audit row; null when none did. */
async function resumedBy(db: DbHandle, id: string, requestId: string) {
  const rows = await db.all<{ detail_json: string }>(
    "SELECT detail_json FROM audit_log WHERE entity_id = ? AND entity = 'held_cart' AND action = 'cart_resume'",
    [id],
  );
  for (const row of rows) {
    const detail = parseJsonObject<{ label?: unknown; request_id?: unknown; cart?: unknown }>(
      row.detail_json,
    );
    if (detail.request_id === requestId)
      return {
        id,
        label: detail.label == null ? "" : String(detail.label),
        cart: plainObject<HeldCart>(detail.cart),
      };
  }
  return null;
}

/**
 * Takes the held cart off the list. With a request id, its audit row keeps what it took, so the
 * same request sent again (its answer was lost) gets the same cart rather than a refusal.
 */
export async function resumeHeldCart(
  db: DbHandle,
  id: string,
  requestId: string,
  userId: string,
  now: string,
) {
  return db.transaction(async () => {
    const row = await readHeld(db, id);
    if (!row) {
      const taken = requestId ? await resumedBy(db, id, requestId) : null;
      if (taken) return taken;
      throw new DomainError("NOT_FOUND", "الطلب المعلّق لم يعد موجودًا");
    }
    const cart = parsedCart(row.cart_json);
    await db.run("DELETE FROM held_carts WHERE id = ?", [id]);
    await writeAudit(
      db,
      "cart_resume",
      "held_cart",
      id,
      userId,
      now,
      requestId ? { label: row.label, request_id: requestId, cart } : { label: row.label },
    );
    return { id, label: row.label ?? "", cart };
  });
}

/** A cart already gone (resumed or discarded at another moment) is not an error. */
export async function discardHeldCart(
  db: DbHandle,
  id: string,
  userId: string,
  now: string,
): Promise<null> {
  return db.transaction(async () => {
    const row = await readHeld(db, id);
    if (!row) return null;
    await db.run("DELETE FROM held_carts WHERE id = ?", [id]);
    await writeAudit(db, "cart_discard", "held_cart", id, userId, now, { label: row.label });
    return null;
  });
}
