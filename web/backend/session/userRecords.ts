import { firstRow } from "../../storage/query";
import type { DbHandle } from "../../storage/dbHandle.types";

export type Role = "owner" | "cashier";

/** A user as screens see it: never the salt or the hash. */
export interface PublicUser {
  id: string;
  name: string;
  role: Role;
}

export interface UserPinRow extends PublicUser {
  pin_salt: string;
  pin_hash: string;
}

export async function anyUserExists(db: DbHandle): Promise<boolean> {
  return (await firstRow(db, "SELECT 1 AS one FROM users LIMIT 1")) !== null;
}

export async function userExists(db: DbHandle, id: string): Promise<boolean> {
  return (await firstRow(db, "SELECT 1 AS one FROM users WHERE id = ?", [id])) !== null;
}

export function listActiveUsers(db: DbHandle): Promise<PublicUser[]> {
  return db.all<PublicUser & Record<string, unknown>>(
    "SELECT id, name, role FROM users WHERE active = 1 ORDER BY role = 'owner' DESC, name",
  );
}

export function findActiveUserPin(db: DbHandle, id: string): Promise<UserPinRow | null> {
  return firstRow<UserPinRow & Record<string, unknown>>(
    db,
    "SELECT id, name, role, pin_salt, pin_hash FROM users WHERE id = ? AND active = 1",
    [id],
  );
}

export async function insertUser(
  db: DbHandle,
  user: PublicUser,
  pin: { pin_salt: string; pin_hash: string },
  now: string,
): Promise<void> {
  await db.run(
    "INSERT INTO users (id, name, role, pin_salt, pin_hash, created_at) VALUES (?, ?, ?, ?, ?, ?)",
    [user.id, user.name, user.role, pin.pin_salt, pin.pin_hash, now],
  );
}

export async function updateUserPin(
  db: DbHandle,
  id: string,
  pin: { pin_salt: string; pin_hash: string },
): Promise<void> {
  await db.run("UPDATE users SET pin_salt = ?, pin_hash = ? WHERE id = ?", [
    pin.pin_salt,
    pin.pin_hash,
    id,
  ]);
}
