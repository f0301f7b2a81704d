import { DomainError } from "../../domain/errors";
import type { DbHandle } from "../../storage/dbHandle.types";
import { writeAudit } from "../audit/auditLog";
import { runAction } from "../actions/runAction";
import { CASHIER_ACTIONS } from "../actions/roleSets";
import { isRestaurant, tableCount } from "../shop/shopSettings";
import { OWNER_ONLY_MESSAGE, requireOwner, requireSignedIn } from "./guards";
import { LoginLockout } from "./lockout";
import { hashPin, newPinRecord, sameHash } from "./pinHash";
import { isValidPin, pinText, requireValidPin } from "./pinRule";
import {
  anyUserExists,
  findActiveUserPin,
  insertUser,
  listActiveUsers,
  updateUserPin,
  userExists,
  type PublicUser,
} from "./userRecords";

// Hashed for unknown users so that every attempt costs the same.
const DUMMY_SALT = "5a3c9e1f0b7d42a8c6e0f19b3d5a7c2e";

export interface SessionStatus {
  setup_done: boolean;
  user: PublicUser | null;
  users: PublicUser[];
}

function text(value: unknown): string {
  return typeof value === "string" ? value : value == null ? "" : String(value);
}

function requireName(value: unknown): string {
  const name = text(value).trim();
  if (!name) throw new DomainError("INVALID", "اكتب الاسم");
  return name;
}

function shopOfSetup(payload: Record<string, unknown>): Record<string, unknown> {
  const shop: Record<string, unknown> = {};
  const shopName = text(payload.shop_name).trim();
  if (shopName) shop.name = shopName;
  const restaurant = isRestaurant(payload.business_type);
  shop.business_type = restaurant ? "restaurant" : "retail";
  shop.kind_chosen = true;
  const tables = tableCount(payload.table_count);
  if (restaurant && tables > 0) shop.table_count = tables;
  return shop;
}

/**
 * The signed-in user and the sign-in lock-out, in memory only. Every call runs inside a
 * main-queue job, so none of this state needs locking.
 */
export function createSession(db: DbHandle, clock: () => number) {
  let user: PublicUser | null = null;
  const lockout = new LoginLockout();
  const isoNow = () => new Date(clock()).toISOString();

  const session = {
    get user() {
      return user;
    },

    async status(): Promise<SessionStatus> {
      return { setup_done: await anyUserExists(db), user, users: await listActiveUsers(db) };
    },

    async setup(payload: Record<string, unknown>): Promise<PublicUser> {
      const name = requireName(payload.name);
      const pin = requireValidPin(payload.pin);
      // Hashing takes a while; the transaction holds the write lock only for the writes.
      const record = await newPinRecord(pin);
      const owner: PublicUser = { id: globalThis.crypto.randomUUID(), name, role: "owner" };
      const now = isoNow();
      await db.transaction(async () => {
        if (await anyUserExists(db)) {
          throw new DomainError("ALREADY_SETUP", "تم إعداد البرنامج مسبقًا");
        }
        await insertUser(db, owner, record, now);
        await writeAudit(db, "user_setup", "user", owner.id, owner.id, now, { name });
        await runAction(db, "upsertShop", shopOfSetup(payload), {
          user_id: owner.id,
          now: () => now,
        });
      });
      user = owner;
      return owner;
    },

    async login(payload: Record<string, unknown>): Promise<PublicUser> {
      const key = text(payload.user_id);
      lockout.check(key, clock());
      const row = await findActiveUserPin(db, key);
      const pin = pinText(payload.pin);
      const hash = await hashPin(pin, row?.pin_salt ?? DUMMY_SALT);
      if (!row || !isValidPin(pin) || !sameHash(hash, row.pin_hash)) {
        lockout.fail(key, clock());
        throw new DomainError("WRONG_PIN", "الرمز غير صحيح");
      }
      lockout.succeed(key);
      user = { id: row.id, name: row.name, role: row.role };
      return user;
    },

    logout(): null {
      user = null;
      return null;
    },

    async addCashier(payload: Record<string, unknown>): Promise<PublicUser> {
      const owner = requireSignedIn(session);
      requireOwner(session, "صاحب المحل فقط يضيف المستخدمين");
      const name = requireName(payload.name);
      const record = await newPinRecord(requireValidPin(payload.pin));
      const cashier: PublicUser = { id: globalThis.crypto.randomUUID(), name, role: "cashier" };
      const now = isoNow();
      await db.transaction(async () => {
        await insertUser(db, cashier, record, now);
        await writeAudit(db, "user_create", "user", cashier.id, owner.id, now, {
          name,
          role: "cashier",
        });
      });
      return cashier;
    },

    async changePin(payload: Record<string, unknown>): Promise<null> {
      const actor = requireSignedIn(session);
      const target = text(payload.user_id);
      if (actor.role !== "owner" && actor.id !== target) {
        throw new DomainError("FORBIDDEN", "لا يمكنك تغيير رمز مستخدم آخر");
      }
      const record = await newPinRecord(requireValidPin(payload.pin));
      const now = isoNow();
      await db.transaction(async () => {
        if (!(await userExists(db, target))) {
          throw new DomainError("NOT_FOUND", "المستخدم غير موجود");
        }
        await updateUserPin(db, target, record);
        await writeAudit(db, "pin_change", "user", target, actor.id, now, {});
      });
      return null;
    },

    async db(action: string, payload: unknown): Promise<unknown> {
      const actor = requireSignedIn(session);
      if (actor.role !== "owner" && !CASHIER_ACTIONS.has(action)) {
        throw new DomainError("FORBIDDEN", OWNER_ONLY_MESSAGE);
      }
      return runAction(db, action, payload, { user_id: actor.id, now: isoNow });
    },
  };
  return session;
}

export type Session = ReturnType<typeof createSession>;
