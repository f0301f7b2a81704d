/**
 * One boxed exchange with the main till. Every message carries a fresh nonce that the main till
 * echoes inside its answer's box, so an old answer replayed by someone on the network is refused,
 * and the time it was sealed by the main till's clock, so the main till runs each box once.
 */
import { DomainError } from "../../domain/errors";
import { bytesToBase64, randomBytes, type RandomSource } from "../network/bytes";
import { openBox, sealBox } from "../network/cryptoBox";
import { isPlainObject, plainObject } from "../../domain/json";

export const CASHIER_PATH = "/lan/api/cashier";
/**
 * The host's error text begins so when the request never went out whole (no connection, or not
 * all of it written): the main till cannot have carried it out.
 */
export const NOT_SENT_TEXT = "لم يُرسل الطلب: ";
/** The main till's shop-network server refuses bodies above this (413). */
export const LAN_BODY_LIMIT = 262_144;
const NONCE_BYTES = 16;

export interface LanFetch {
  (
    host: string,
    port: number,
    request: { path: string; token: string; body: string; timeoutMs: number },
  ): Promise<{ status: number; body: string }>;
}

export interface LinkPeer {
  host: string;
  port: number;
  device_id: string;
  secret: string;
}

/** Any failed contact: no connection, no answer, or one that is not the main till's. */
export class MainUnreachable extends Error {
  constructor(readonly problem = "") {
    super(problem || "main till unreachable");
    this.name = "MainUnreachable";
  }
}

/**
 * The request may have reached the main till and been carried out, but no answer came back (the
 * connection failed, the main till's page did not answer in time, or its answer could not be
 * read). A change asked this way is neither done nor undone until the main till says which.
 */
export class AnswerLost extends MainUnreachable {
  constructor(problem = "") {
    super(problem);
    this.name = "AnswerLost";
  }
}

/**
 * The main till found the box's time too far from its clock and did not run it; `mainNow` is its
 * clock, from inside its box.
 */
export class ClockApart extends DomainError {
  constructor(
    message: string,
    readonly mainNow: number,
  ) {
    super("STALE", message);
  }
}

/** The body is over the main till's limit (measured here, or its 413). */
export class BodyTooLarge extends Error {
  constructor() {
    super("body too large");
    this.name = "BodyTooLarge";
  }
}

/** The main till's refusal of this device; the caller marks the link revoked. */
export class LinkRevoked extends DomainError {
  constructor(message: string) {
    super("REVOKED", message || "أُلغي ربط هذا الجهاز");
  }
}

function parseJson(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

function errorOf(value: unknown): { code?: unknown; message?: unknown } {
  return plainObject(plainObject(value).error);
}

export async function boxedRequest(
  lanFetch: LanFetch,
  peer: LinkPeer,
  message: Record<string, unknown>,
  timeoutMs: number,
  /** Now by the main till's clock, as this till reckons it. */
  sentAt: number,
  random: RandomSource = randomBytes,
): Promise<Record<string, unknown>> {
  const nonce = bytesToBase64(random(NONCE_BYTES));
  const sealed = { ...message, nonce, sent_at: sentAt };
  const body = JSON.stringify({ box: await sealBox(peer.secret, sealed, random) });
  if (new TextEncoder().encode(body).length > LAN_BODY_LIMIT) throw new BodyTooLarge();
  let reply: { status: number; body: string };
  try {
    reply = await lanFetch(peer.host, peer.port, {
      path: CASHIER_PATH,
      token: peer.device_id,
      body,
      timeoutMs,
    });
  } catch (failure) {
    // No contact either way; the status shows it without the system's words. Only a request that
    // went out whole may have been carried out, so only then is its fate not known.
    if (typeof failure === "string" && failure.startsWith(NOT_SENT_TEXT)) {
      throw new MainUnreachable();
    }
    throw new AnswerLost();
  }
  if (reply.status === 413) throw new BodyTooLarge();
  const parsed = parseJson(reply.body);
  if (reply.status !== 200) {
    // Refusals of the transport (401 and the router's errors) are plain {code, message}.
    const error = plainObject(parsed);
    const text = typeof error.message === "string" ? error.message : "";
    if (error.code === "REVOKED") throw new LinkRevoked(text);
    // This very box reached the main till before (a copy on the network), which ran it then.
    if (reply.status === 409 && error.code === "REPLAYED") throw new AnswerLost(text);
    // 504: the request reached the main till's page, which may still carry it out.
    if (reply.status === 504) throw new AnswerLost(text);
    throw new MainUnreachable(text);
  }
  const box = plainObject(parsed).box;
  let opened: unknown;
  try {
    opened = typeof box === "string" ? await openBox(peer.secret, box) : null;
  } catch {
    opened = null;
  }
  if (!isPlainObject(opened)) throw new AnswerLost();
  const answer = opened;
  // An answer to another message (a replay) is no contact at all, and ours is still out there.
  if (answer.nonce !== nonce) throw new AnswerLost();
  const error = errorOf(answer);
  if (answer.error !== undefined) {
    if (error.code === "STALE" && typeof answer.now === "number")
      throw new ClockApart(typeof error.message === "string" ? error.message : "", answer.now);
    throw new DomainError(
      typeof error.code === "string" ? error.code : "INTERNAL",
      typeof error.message === "string" ? error.message : "",
    );
  }
  return answer;
}
