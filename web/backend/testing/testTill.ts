// A linked till's side of the pairing and its messages, as a test drives them; the transport is
// the test's choice.
import { plainObject } from "../../domain/json";
import { pairWithMain } from "../link/pairWithMain";
import { openBox, sealBox } from "../network/cryptoBox";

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

/** Pairs as the program's own till does, over the test's transport. */
export async function pairTestTill(
  send: SendTillPairing,
  typedCode: string,
  name = "",
  protocol = 1,
): Promise<TillLink> {
  const paired = await pairWithMain(
    async (_host, _port, request) => {
      const reply = await send(JSON.parse(request.body) as TillPairingBody);
      return { status: reply.status, body: JSON.stringify(reply.json) };
    },
    { address: "127.0.0.1", code: typedCode, name },
    protocol,
  );
  const { device_id, device_no, secret, shop_id } = paired;
  return { device_id, device_no, secret, shop_id, name: paired.name };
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

/**
 * Seals one message as a linked till does, with a fresh nonce and the time it is sent by the main
 * till's clock, and opens the answer.
 */
export async function sendTillMessage(
  send: SendTillRequest,
  link: TillLink,
  message: Record<string, unknown>,
  sentAt: number,
  nonce = `nonce-${++nonces}`,
): Promise<TillReply> {
  const box = await sealBox(link.secret, { ...message, nonce, sent_at: sentAt });
  const reply = await send(link.device_id, JSON.stringify({ box }));
  const json = plainObject<{ box?: unknown; changed?: unknown }>(reply.json);
  if (reply.status !== 200) return { status: reply.status, answer: json, changed: false };
  return {
    status: 200,
    answer: plainObject(await openBox(link.secret, String(json.box))),
    changed: json.changed === true,
  };
}
