// A phone that got no answer in time sends its round again under the same request id. While the
// page is slow, that resend would queue behind the first and time out as well, again and again;
// so the page answers it at once from what it knows: the first is still being worked on, or it
// was stored, with the answer the page gave then (as a duplicate).
import type { LanAnswer } from "../backend/network/lanErrors";
import { lanError } from "../backend/network/lanErrors";
import { plainObject } from "../domain/json";
import type { LanRequestEvent } from "./lanBridge";

export const ROUND_PATH = "/lan/api/table/send";
export const STILL_WORKING = lanError(
  409,
  "STILL_WORKING",
  "كمبيوتر الكاشير ما زال يسجّل هذا الطلب نفسه. أعد الإرسال بعد لحظة",
);
/** Rounds remembered as stored; older ones are found by the router as before. */
const REMEMBERED = 512;

function roundKey(request: LanRequestEvent): string | null {
  if (request.method !== "POST" || request.path !== ROUND_PATH) return null;
  let body: unknown;
  try {
    body = JSON.parse(request.body);
  } catch {
    return null;
  }
  const id = plainObject(body).request_id;
  return typeof id === "string" && id !== "" ? `${request.token} ${id}` : null;
}

export function createRoundRequests() {
  const working = new Set<string>();
  const stored = new Map<string, LanAnswer>();
  return {
    /** The answer at once for a round already in hand, or null to let the router answer. */
    known(request: LanRequestEvent): LanAnswer | null {
      const key = roundKey(request);
      if (key === null) return null;
      if (working.has(key)) return STILL_WORKING;
      const answer = stored.get(key);
      if (!answer) return null;
      return { status: 200, json: { ...plainObject(answer.json), duplicate: true } };
    },
    /** Notes a round the router starts on; the returned call notes its answer. */
    begin(request: LanRequestEvent): (answer: LanAnswer) => void {
      const key = roundKey(request);
      if (key === null) return () => undefined;
      working.add(key);
      return (answer) => {
        working.delete(key);
        if (answer.status !== 200) return;
        stored.set(key, answer);
        if (stored.size > REMEMBERED) stored.delete(stored.keys().next().value!);
      };
    },
  };
}
