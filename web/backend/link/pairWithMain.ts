/**
 * The till's half of pairing: a fresh key pair and a proof made from the six-digit code; the main
 * till's own proof is checked before its box (this till's device id, number and secret) is opened.
 */
import { DomainError } from "../../domain/errors";
import { plainObject } from "../../domain/json";
import { constantTimeEqual } from "../network/bytes";
import { openBox } from "../network/cryptoBox";
import { exportPublicKey, hmacBase64, newEcdhKeyPair, sharedKey } from "../network/cryptoKeys";
import type { LanFetch } from "./linkRequest";
import { parseMainAddress } from "./mainAddress";

export const PAIR_PATH = "/lan/api/cashier/pair";
const PAIR_TIMEOUT_MS = 15_000;
const NAME_LENGTH = 40;

export const NOT_REACHED =
  "لم أصل إلى الجهاز الرئيسي على هذا العنوان. تأكد أن الجهازين على شبكة واحدة، وأن شبكة المحل مشغّلة عليه، وأن جدار الحماية يسمح لDafrel هناك.";
export const NOT_A_MAIN_TILL = "هذا العنوان ليس جهاز Dafrel الرئيسي";

export interface PairedTill {
  host: string;
  port: number;
  device_id: string;
  device_no: number;
  secret: string;
  shop_id: string;
  /** This till's name as the main till stored it. */
  name: string;
}

/** The digits of a typed code (dashes and spaces dropped); anything but six digits is refused. */
export function pairingCode(typed: unknown): string {
  const code = String(typed ?? "").replace(/[^0-9]/g, "");
  if (code.length !== 6) throw new DomainError("PAIRING_WRONG", "رمز الربط 6 أرقام");
  return code;
}

function parsedJson(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

export async function pairWithMain(
  lanFetch: LanFetch,
  input: { address?: unknown; code?: unknown; name?: unknown },
  protocol: number,
  /** The number this till had, asked for again: a restored main till may not know it. */
  formerNo?: number,
): Promise<PairedTill> {
  const { host, port } = parseMainAddress(String(input.address ?? ""));
  const code = pairingCode(input.code);
  const keys = await newEcdhKeyPair();
  const pub = await exportPublicKey(keys);
  const name = String(input.name ?? "")
    .trim()
    .slice(0, NAME_LENGTH);
  const body = JSON.stringify({
    pub,
    proof: await hmacBase64(code, pub),
    name,
    protocol,
    ...(formerNo === undefined ? {} : { device_no: formerNo }),
  });
  let reply: { status: number; body: string };
  try {
    reply = await lanFetch(host, port, {
      path: PAIR_PATH,
      token: "",
      body,
      timeoutMs: PAIR_TIMEOUT_MS,
    });
  } catch (error) {
    console.error("[dafrel] link pairing", error);
    throw new DomainError("LINK_UNREACHABLE", NOT_REACHED);
  }
  const json = parsedJson(reply.body);
  if (json === undefined) throw new DomainError("LINK_UNREACHABLE", NOT_A_MAIN_TILL);
  const answer = plainObject<Record<string, unknown>>(json);
  if (reply.status !== 200) {
    throw new DomainError(
      typeof answer.code === "string" ? answer.code : "LINK_FAILED",
      typeof answer.message === "string" ? answer.message : "تعذّر الربط",
    );
  }
  const mainPub = String(answer.pub ?? "");
  const expected = await hmacBase64(code, mainPub + pub);
  const untrusted = () =>
    new DomainError("LINK_FAILED", "رد غير موثوق. أعد المحاولة من الجهاز الرئيسي");
  if (typeof answer.proof !== "string" || !constantTimeEqual(answer.proof, expected)) {
    throw untrusted();
  }
  let opened: Record<string, unknown>;
  try {
    opened = plainObject(await openBox(await sharedKey(keys, mainPub), String(answer.box ?? "")));
  } catch (error) {
    console.error("[dafrel] link pairing", error);
    throw untrusted();
  }
  return {
    host,
    port,
    device_id: String(opened.device_id ?? ""),
    device_no: Number(opened.device_no),
    secret: String(opened.secret ?? ""),
    shop_id: String(opened.shop_id ?? ""),
    name: String(opened.name ?? ""),
  };
}
