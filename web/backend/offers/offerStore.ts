/**
 * Adding and stopping offers. An offer is never edited: an edit stops it and adds its
 * replacement. Every function here runs inside the caller's transaction.
 */
import { writeAudit } from "../audit/auditLog";
import { DomainError } from "../../domain/errors";
import { isoTimeFromText } from "../../domain/sales/offerTime";
import {
  productIdsOfRule,
  validateOfferRule,
  type OfferProduct,
} from "../../domain/sales/offerRules";
import { offerState } from "../../domain/sales/offerState";
import { OFFER_KINDS, type OfferKind, type OfferRecord } from "../../domain/sales/offerTypes";
import { cutToCodePoints } from "../../domain/text";
import type { DbHandle } from "../../storage/dbHandle.types";
import { parseJsonObject, plainObject } from "../../domain/json";
import { newPrefixedId } from "../conventions";
import { offerFromRow, type OfferRow } from "./offerRows";

const MAX_NAME_LENGTH = 80;

export interface NewOffer {
  kind?: unknown;
  name?: unknown;
  /** Stored units (minor, milli); validated here. */
  rule?: unknown;
  starts_at?: unknown;
  ends_at?: unknown;
}

const invalid = (message: string) => new DomainError("INVALID_OFFER", message);

function offerName(name: unknown): string {
  const text = typeof name === "string" ? name.trim().replace(/\s+/g, " ") : "";
  return cutToCodePoints(text, MAX_NAME_LENGTH);
}

const isGiven = (value: unknown) => value !== undefined && value !== null && value !== "";

function offerTime(value: unknown): string {
  const iso = isoTimeFromText(value);
  if (iso === null) throw invalid("التاريخ غير صحيح");
  return iso;
}

type ProductRow = {
  id: string;
  name: string;
  price_minor: number;
  archived: number;
  extra_json: string;
};

function isRawMaterial(row: ProductRow): boolean {
  return Boolean(parseJsonObject(row.extra_json).raw_material);
}

/** The products a rule names that an offer may use: present, not archived, not raw materials. */
async function offerProducts(db: DbHandle, rule: unknown): Promise<Map<string, OfferProduct>> {
  const ids = productIdsOfRule(plainObject(rule));
  const rows = await db.all<ProductRow>(
    "SELECT id, name, price_minor, archived, extra_json FROM products WHERE id IN (SELECT value FROM json_each(?))",
    [JSON.stringify(ids)],
  );
  const usable = rows.filter((row) => row.archived === 0 && !isRawMaterial(row));
  return new Map(
    usable.map((row) => [row.id, { id: row.id, name: row.name, price_minor: row.price_minor }]),
  );
}

export async function readOffer(db: DbHandle, id: string): Promise<OfferRow | null> {
  const [row] = await db.all<OfferRow>("SELECT * FROM offers WHERE id = ?", [id]);
  return row ?? null;
}

export async function insertOffer(
  db: DbHandle,
  offer: NewOffer,
  userId: string,
  now: string,
  replaces: string | null = null,
): Promise<OfferRecord> {
  if (!OFFER_KINDS.includes(offer.kind as OfferKind)) throw invalid("نوع العرض غير معروف");
  const kind = offer.kind as OfferKind;
  const name = offerName(offer.name);
  if (!name) throw invalid("اكتب اسم العرض");

  const startsAt = isGiven(offer.starts_at) ? offerTime(offer.starts_at) : now;
  const endsAt = isGiven(offer.ends_at) ? offerTime(offer.ends_at) : null;
  if (endsAt !== null && endsAt <= startsAt) throw invalid("ينتهي العرض بعد أن يبدأ");
  if (endsAt !== null && endsAt <= now) throw invalid("تاريخ النهاية مضى");

  const products = await offerProducts(db, offer.rule);
  const rule = validateOfferRule(kind, offer.rule, (id) => products.get(id) ?? null);

  const id = newPrefixedId("OF");
  await db.run(
    "INSERT INTO offers (id, kind, name, rule_json, starts_at, ends_at, stopped_at, replaces, created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, NULL, ?, ?, ?)",
    [id, kind, name, JSON.stringify(rule), startsAt, endsAt, replaces, userId, now],
  );
  await writeAudit(db, "offer_add", "offer", id, userId, now, {
    kind,
    name,
    rule,
    starts_at: startsAt,
    ends_at: endsAt,
    replaces,
  });
  const row = await readOffer(db, id);
  if (!row) throw new Error(`offer ${id} missing right after insert`);
  return offerFromRow(row);
}

export type StopReason = "stop" | "replaced";

export async function stopOfferRow(
  db: DbHandle,
  id: string,
  userId: string,
  now: string,
  why: StopReason,
): Promise<void> {
  const row = await readOffer(db, id);
  if (!row) throw new DomainError("NOT_FOUND", "العرض غير موجود");
  const state = offerState(offerFromRow(row), now);
  if (state === "stopped" || state === "ended")
    throw new DomainError("OFFER_OVER", "العرض منتهٍ من قبل");
  await db.run("UPDATE offers SET stopped_at = ? WHERE id = ?", [now, id]);
  await writeAudit(db, "offer_stop", "offer", id, userId, now, { name: row.name, why });
}
