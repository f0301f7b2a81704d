// A linked till as the benchmarks drive it over the shop network: its messages sealed as the
// program's own till seals them (AES-256-GCM under the pairing secret, the 12-byte IV in front of
// the ciphertext and its tag, one base64 text), posted to /lan/api/cashier with its device id.
import { createCipheriv, createDecipheriv, randomBytes } from "node:crypto";
import { send } from "./lanProgram.mjs";

const IV_BYTES = 12;
const TAG_BYTES = 16;

export function sealTillBox(secret, value) {
  const iv = randomBytes(IV_BYTES);
  const cipher = createCipheriv("aes-256-gcm", Buffer.from(secret, "base64"), iv);
  const sealed = Buffer.concat([cipher.update(JSON.stringify(value), "utf8"), cipher.final()]);
  return Buffer.concat([iv, sealed, cipher.getAuthTag()]).toString("base64");
}

export function openTillBox(secret, box) {
  const bytes = Buffer.from(box, "base64");
  const decipher = createDecipheriv("aes-256-gcm", Buffer.from(secret, "base64"), bytes.subarray(0, IV_BYTES));
  decipher.setAuthTag(bytes.subarray(bytes.length - TAG_BYTES));
  const opened = Buffer.concat([decipher.update(bytes.subarray(IV_BYTES, bytes.length - TAG_BYTES)), decipher.final()]);
  return JSON.parse(opened.toString("utf8"));
}

/** A new till's row and its user, for the data folder's seed statements. */
export function tillSeed(till, now) {
  return [
    {
      sql: "INSERT INTO users (id, name, role, pin_salt, pin_hash, active, created_at) VALUES (?, ?, 'cashier', 'x', 'x', 1, ?)",
      params: [till.user_id, "كاشير الصالة", now],
    },
    {
      sql: "INSERT INTO lan_devices (id, name, role, token_hash, created_at, device_no, secret) VALUES (?, ?, 'cashier', ?, ?, 2, ?)",
      params: [till.id, till.id, `till-${till.id}`, now, till.secret],
    },
  ];
}

export function newTill() {
  return { id: "DBENCHTILL", user_id: "UBENCHTILL", secret: randomBytes(32).toString("base64"), from: "127.0.0.240" };
}

let nonces = 0;

/**
 * One boxed database action on the main till as the till's user: answers the HTTP outcome, and
 * with a 200 the action's data or its refusal.
 */
export async function tillAction(port, till, action, payload) {
  const nonce = `bench-${++nonces}`;
  // The main till runs only a box marked with its id and the time it was sealed.
  const box = sealTillBox(till.secret, { op: "db", user_id: till.user_id, action, payload, nonce, sent_at: Date.now() });
  const answer = await send(port, "POST", "/lan/api/cashier", { headers: { Authorization: `Bearer ${till.id}` }, body: { box }, from: till.from });
  if (answer.status !== 200) return { ...answer, data: null, error: null };
  const opened = openTillBox(till.secret, JSON.parse(answer.body).box);
  return { ...answer, data: opened.data ?? null, error: opened.error ?? null };
}
