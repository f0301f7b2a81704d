// A waiter or kitchen tablet pairs with the open code and gets a bearer token; only its hash is kept.
import { DomainError } from "../../domain/errors";
import { cutToCodePoints } from "../../domain/text";
import { bytesToHex, constantTimeEqual } from "./bytes";
import { sha256Hex } from "./cryptoKeys";
import { insertPairedDevice } from "./deviceStore";
import {
  countWrongTry,
  fieldText,
  newDeviceId,
  slotUsableFrom,
  type PairingCall,
} from "./pairingSlot";
import { plainObject } from "../../domain/json";

export const TABLET_PAIRING_EXPIRED =
  "رمز الربط انتهى. اطلب رمزًا جديدًا من كمبيوتر الكاشير: الإعدادات ← الطاولات والأجهزة";

export function wrongCode(): DomainError {
  return new DomainError("PAIRING_WRONG", "رمز الربط غير صحيح");
}

export interface PairedTablet {
  token: string;
  device: { id: string; name: string; role: "waiter" | "kitchen" };
}

export async function pairTablet(call: PairingCall): Promise<PairedTablet> {
  const { db, slot, body, nowMs, now, random, from } = call;
  if (!slotUsableFrom(slot, nowMs, from))
    throw new DomainError("PAIRING_EXPIRED", TABLET_PAIRING_EXPIRED);
  const request = plainObject<{ code?: unknown; name?: unknown }>(body);
  const code = fieldText(request.code).replace(/[^0-9]/g, "");
  if (slot.role === "cashier" || !constantTimeEqual(code, slot.code)) {
    countWrongTry(slot, from);
    throw wrongCode();
  }
  const role = slot.role;
  const name =
    cutToCodePoints(fieldText(request.name).trim(), 40) ||
    (role === "kitchen" ? "تابلت المطبخ" : "آيباد الويتر");
  const token = bytesToHex(random(32));
  const id = newDeviceId("D", random);
  await insertPairedDevice(
    db,
    {
      id,
      name,
      role,
      token_hash: await sha256Hex(token),
      created_at: now,
      device_no: null,
      secret: null,
    },
    slot.by,
    { name, role },
  );
  return { token, device: { id, name, role } };
}
