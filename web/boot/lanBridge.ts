// The main window's side of the shop network: each "lan:request" from the host's server runs the
// router operation, its answer goes back through lan_reply, and the page hears what changed. A
// phone's round already in hand is answered at once (roundRequests).
import type { OpResult } from "../backend/envelope";
import type { LanAnswer } from "../backend/network/lanErrors";
import type { BootHost } from "./bootHost";
import type { LanBridge, LanStatus, OperationRunner } from "./bridgeGlobals";
import { plainObject } from "../domain/json";
import { createRoundRequests } from "./roundRequests";

/** What the page hears of a shop-network request that changed something. */
export interface LanHooks {
  tables(): void;
  kitchen(): void;
  ready(ticket: unknown): void;
  sales(): void;
}

/** What the host's server sends for one API request. */
export interface LanRequestEvent {
  id: number;
  method: string;
  path: string;
  query: string;
  token: string;
  body: string;
  /** The caller's address. */
  peer: string;
}

export const LAN_FAILURE_MESSAGE = "حدث خطأ في كمبيوتر الكاشير";

/** A failed operation still answers the tablet: 500 with the failure's code and words. */
export function lanAnswerOf(result: OpResult): LanAnswer {
  if (result.ok) return result.data as LanAnswer;
  return {
    status: 500,
    json: { code: result.code || "INTERNAL", message: result.message || LAN_FAILURE_MESSAGE },
  };
}

function field(json: unknown, key: string): unknown {
  return plainObject(json)[key];
}

// Only a request that did what it asked changes anything the page shows.
function tellPage(path: string, answer: LanAnswer, hooks: LanHooks): void {
  if (answer.status !== 200) return;
  if (path === "/lan/api/table/send") {
    hooks.tables();
    hooks.kitchen();
  } else if (path === "/lan/api/cashier" && field(answer.json, "changed") === true) {
    hooks.tables();
    hooks.kitchen();
    hooks.sales();
  } else if (path === "/lan/api/kitchen/status") {
    hooks.kitchen();
    if (field(answer.json, "status") === "ready") hooks.ready(answer.json);
  }
}

export function createLanBridge(
  run: OperationRunner,
  hooks: LanHooks,
  host: Pick<BootHost, "invoke" | "listen">,
): LanBridge {
  const rounds = createRoundRequests();
  // A reply the host refuses leaves the tablet to its time-out answer.
  const reply = (request: LanRequestEvent, answer: LanAnswer) =>
    host
      .invoke("lan_reply", {
        id: request.id,
        status: answer.status,
        body: JSON.stringify(answer.json),
      })
      .catch((error) => console.error("[dafrel] shop-network reply not taken", error));
  const answerRequest = async (request: LanRequestEvent) => {
    const known = rounds.known(request);
    if (known) return reply(request, known);
    const answered = rounds.begin(request);
    let answer: LanAnswer = lanAnswerOf({ ok: false, code: "", message: "" });
    try {
      answer = lanAnswerOf(await run("lan.request", request));
    } finally {
      answered(answer);
    }
    await reply(request, answer);
    tellPage(request.path, answer, hooks);
  };
  host
    .listen("lan:request", (event) => {
      answerRequest(event.payload as LanRequestEvent).catch((error) =>
        console.error("[dafrel] shop-network request failed", error),
      );
    })
    .catch((error) => console.error("[dafrel] shop network cannot hear requests", error));
  return {
    start: () => host.invoke<LanStatus>("lan_start"),
    stop: () => host.invoke<null>("lan_stop"),
    info: () => host.invoke<LanStatus>("lan_info"),
  };
}
