// A linked till's side of the pairing, as a test drives it: its own key pair and proof, the main
// computer's proof checked before the box is opened. The transport is the test's choice.
import { DomainError } from "../../domain/errors";
import { plainObject } from "../../domain/json";
import { openBox, sealBox } from "../network/cryptoBox";
import { exportPublicKey, hmacBase64, newEcdhKeyPair, sharedKey } from "../network/cryptoKeys";

export interface TillPairingBody {
  pub: string;
  proof: string;
  name: string;
  protocol: number;
}

/** Sends the pairing body to the main computer and answers its HTTP status and JSON. */
export type SendTillPairing = (body: TillPairingBody) => Promise<{ status: number; json: unknown }>;

export interface TillLink {
  device_id: string;
  device_no: number;
  secret: string;
  shop_id: string;
  name: string;
}

export async function pairTestTill(
  send: SendTillPairing,
  typedCode: string,
  name = "",
  protocol = 1,
): Promise<TillLink> {
  const code = typedCode.replace(/[^0-9]/g, "");
  if (code.length !== 6) throw new DomainError("PAIRING_WRONG", "رمز الربط 6 أرقام");
  const keys = await newEcdhKeyPair();
  const pub = await exportPublicKey(keys);
  const reply = await send({
    pub,
    proof: await hmacBase64(code, pub),
    name: name.trim().slice(0, 40),
    protocol,
  });
  const answer = plainObject<
    { pub?: unknown; proof?: unknown; box?: unknown } & Record<string, unknown>
  >(reply.json);
  if (reply.status !== 200) {
    throw new DomainError(
      String(answer.code ?? "LINK_FAILED"),
      String(answer.message ?? "تعذّر الربط"),
    );
  }
  const mainPub = String(answer.pub);
  if (answer.proof !== (await hmacBase64(code, mainPub + pub))) {
    throw new DomainError("LINK_FAILED", "رد غير موثوق. أعد المحاولة من الجهاز الرئيسي");
  }
  return (await openBox(await sharedKey(keys, mainPub), String(answer.box))) as TillLink;
}

/** Posts a body to the main till's `/lan/api/cashier` with the till's token; answers status and JSON. */
export type SendTillRequest = (
  token: string,
  body: string,
) => Promise<{ status: number; json: unknown }>;

export interface TillReply {
  status: number;
  /** The opened box of a 200 answer, else the refusal's JSON. */
  answer: Record<string, unknown>;
  changed: boolean;
}

let nonces = 0;

/** Seals one message as a linked till does, with a fresh nonce, and opens the answer. */
export async function sendTillMessage(
  send: SendTillRequest,
  link: TillLink,
  message: Record<string, unknown>,
  nonce = `nonce-${++nonces}`,
): Promise<TillReply> {
  const box = await sealBox(link.secret, { ...message, nonce });
  const reply = await send(link.device_id, JSON.stringify({ box }));
  const json = plainObject<{ box?: unknown; changed?: unknown }>(reply.json);
  if (reply.status !== 200) return { status: reply.status, answer: json, changed: false };
  return {
    status: 200,
    answer: plainObject(await openBox(link.secret, String(json.box))),
    changed: json.changed === true,
  };
}
