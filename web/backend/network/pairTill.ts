// The main computer's side of a till's pairing: proofs both ways over the code, a P-256 key
// agreement, and the till's id, number and secret sent back in a box under the agreed key.
import { DomainError } from "../../domain/errors";
import { plainObject } from "../../domain/json";
import { cutToCodePoints } from "../../domain/text";
import type { DbHandle } from "../../storage/dbHandle.types";
import { writeSetting } from "../shop/settingsStore";
import { readShopId } from "../shop/shopId";
import { constantTimeEqual } from "./bytes";
import { sealBox } from "./cryptoBox";
import {
  exportPublicKey,
  hmacBase64,
  newEcdhKeyPair,
  newTillSecret,
  sha256Hex,
  sharedKey,
} from "./cryptoKeys";
import { highestTillNo, insertPairedDevice, tillNoTaken } from "./deviceStore";
import {
  countWrongTry,
  fieldText,
  newDeviceId,
  slotUsableFrom,
  type PairingCall,
} from "./pairingSlot";
import { wrongCode } from "./pairTablet";

export const LINK_PROTOCOL = 1;
export const FIRST_TILL_NO = 2;
export const LAST_TILL_NO = 9;

export const TILL_PAIRING_EXPIRED =
  "رمز الربط انتهى. اطلب رمزًا جديدًا من الجهاز الرئيسي: الإعدادات ← أجهزة الكاشير";

export interface PairedTillAnswer {
  pub: string;
  proof: string;
  box: string;
}

export interface PairedTill {
  answer: PairedTillAnswer;
  device: { id: string; name: string };
}

/**
 * A till pairing again asks for the number it had: it keeps it when no till here holds it (a main
 * till restored from an older copy knows fewer tills), so its sales from before stay in its range.
 * Any other till gets the next number never given.
 */
async function tillNumber(db: DbHandle, asked: unknown): Promise<number> {
  const wanted = typeof asked === "number" ? asked : NaN;
  if (
    Number.isInteger(wanted) &&
    wanted >= FIRST_TILL_NO &&
    wanted <= LAST_TILL_NO &&
    !(await tillNoTaken(db, wanted))
  ) {
    return wanted;
  }
  return Math.max(FIRST_TILL_NO, (await highestTillNo(db)) + 1);
}

export async function pairTill(call: PairingCall): Promise<PairedTill> {
  const { db, slot, body, nowMs, now, random, from } = call;
  if (!slotUsableFrom(slot, nowMs, from))
    throw new DomainError("PAIRING_EXPIRED", TILL_PAIRING_EXPIRED);
  const request = plainObject<{
    pub?: unknown;
    proof?: unknown;
    name?: unknown;
    protocol?: unknown;
    device_no?: unknown;
  }>(body);
  if (Number(request.protocol) !== LINK_PROTOCOL) {
    throw new DomainError("VERSION", "حدّث Dafrel على الجهازين إلى الإصدار نفسه");
  }
  const tillPub = fieldText(request.pub);
  if (
    slot.role !== "cashier" ||
    !constantTimeEqual(fieldText(request.proof), await hmacBase64(slot.code, tillPub))
  ) {
    countWrongTry(slot, from);
    throw wrongCode();
  }
  const deviceNo = await tillNumber(db, request.device_no);
  if (deviceNo > LAST_TILL_NO) {
    throw new DomainError(
      "DEVICE_LIMIT",
      "الحد " + (LAST_TILL_NO - FIRST_TILL_NO + 1) + " أجهزة كاشير إضافية",
    );
  }
  const name = cutToCodePoints(fieldText(request.name).trim(), 40) || "كاشير " + deviceNo;
  const id = newDeviceId("C", random);
  const secret = newTillSecret(random);
  const storedShopId = await readShopId(db);
  const shopId = storedShopId ?? globalThis.crypto.randomUUID();

  // The key agreement and the box come first: a till key that cannot be used must leave no row
  // behind and use up no till number.
  const mainKeys = await newEcdhKeyPair();
  const mainPub = await exportPublicKey(mainKeys);
  const box = await sealBox(
    await sharedKey(mainKeys, tillPub),
    { device_id: id, device_no: deviceNo, secret, shop_id: shopId, name },
    random,
  );
  const proof = await hmacBase64(slot.code, mainPub + tillPub);

  await db.transaction(async () => {
    if (storedShopId === null) await writeSetting(db, "shop_id", shopId);
    await insertPairedDevice(
      db,
      {
        id,
        name,
        role: "cashier",
        token_hash: await sha256Hex(secret),
        created_at: now,
        device_no: deviceNo,
        secret,
      },
      slot.by,
      { name, role: "cashier", device_no: deviceNo },
    );
  });
  return { answer: { pub: mainPub, proof, box }, device: { id, name } };
}
