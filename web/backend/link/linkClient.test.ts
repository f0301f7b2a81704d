// The link client against a scripted main till on loopback that opens and seals real boxes; every
// request goes through the host's lan_fetch.
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { DbHandle } from "../../storage/dbHandle.types";
import { useHostDriver } from "../../test/hostDriver";
import { openMigratedDatabase } from "../../test/testDatabase";
import { bytesToBase64, randomBytes } from "../network/bytes";
import { openBox, sealBox } from "../network/cryptoBox";
import { exportPublicKey, hmacBase64, newEcdhKeyPair, sharedKey } from "../network/cryptoKeys";
import { makeSerialQueue } from "../queues/serialQueue";
import {
  createLinkClient,
  DISCOVERY_AFTER_MS,
  rescanCandidates,
  LINK_PULL_MS,
  PROTOCOL_PROBLEM,
  SALE_TOO_LARGE,
  type LinkState,
} from "./linkClient";
import { LAN_BODY_LIMIT, type LanFetch } from "./linkRequest";
import { parseMainAddress } from "./mainAddress";
import { OUTBOX_ACTION, outboxState, queueOutbox } from "./outboxStore";

const driver = useHostDriver();
const SECRET = bytesToBase64(randomBytes(32));
const CODE = "123456";
type Message = Record<string, unknown>;
type Script = (message: Message) => Message | { status: number; body: string } | "replay";

// A main till: answers each opened message with the script's answer, sealed with the nonce echoed.
class ScriptedMain {
  readonly seen: Message[] = [];
  /** The pairing bodies received, as sent. */
  readonly pairings: Message[] = [];
  private lastSealed = "";
  private server: Server;
  script: Script = (message) => ({ protocol: 1, now: Date.now(), name: "المحل", op: message.op });

  constructor() {
    this.server = createServer((request, response) => {
      const chunks: Buffer[] = [];
      request.on("data", (chunk: Buffer) => chunks.push(chunk));
      request.on("end", () => {
        const raw = Buffer.concat(chunks);
        const answering =
          request.url === "/lan/api/cashier/pair" ? this.pair(raw) : this.answer(raw);
        void answering.then(({ status, body }) => {
          // A length, not chunks: the request client interprets no transfer coding.
          response.writeHead(status, {
            "Content-Type": "application/json",
            "Content-Length": Buffer.byteLength(body),
          });
          response.end(body);
        });
      });
    });
  }

  // The main till's half of pairing with the code CODE: this till becomes number 3.
  private async pair(raw: Buffer): Promise<{ status: number; body: string }> {
    const body = JSON.parse(raw.toString("utf8")) as { pub: string; proof: string; name: string };
    this.pairings.push(body);
    if (body.proof !== (await hmacBase64(CODE, body.pub))) {
      return { status: 403, body: JSON.stringify({ code: "PAIRING_WRONG", message: "رمز خطأ" }) };
    }
    const keys = await newEcdhKeyPair();
    const pub = await exportPublicKey(keys);
    const box = await sealBox(await sharedKey(keys, body.pub), {
      device_id: "C0123456789AB",
      device_no: 3,
      secret: SECRET,
      shop_id: "shop",
      name: body.name || "كاشير 3",
    });
    const proof = await hmacBase64(CODE, pub + body.pub);
    return { status: 200, body: JSON.stringify({ pub, proof, box }) };
  }

  private async answer(raw: Buffer): Promise<{ status: number; body: string }> {
    if (raw.length > LAN_BODY_LIMIT) return { status: 413, body: "{}" };
    const { box } = JSON.parse(raw.toString("utf8")) as { box: string };
    const message = (await openBox(SECRET, box)) as Message;
    this.seen.push(message);
    const answer = this.script(message);
    if (answer === "replay") return { status: 200, body: this.lastSealed };
    if ("status" in answer && "body" in answer) return answer as { status: number; body: string };
    const body = JSON.stringify({
      box: await sealBox(SECRET, { ...answer, nonce: message.nonce }),
      changed: false,
    });
    this.lastSealed = body;
    return { status: 200, body };
  }

  listen(port = 0, host = "127.0.0.1"): Promise<number> {
    return new Promise((resolve) =>
      this.server.listen(port, host, () => resolve((this.server.address() as AddressInfo).port)),
    );
  }

  close(): Promise<void> {
    return new Promise((resolve) => this.server.close(() => resolve()));
  }
}

const lanFetch: LanFetch = (host, port, request) =>
  driver.invoke("lan_fetch", { host, port, ...request });

let db: DbHandle;
let main: ScriptedMain;
let port: number;
let clock: number;
let saved: (LinkState | null)[];

beforeEach(async () => {
  db = await openMigratedDatabase(driver);
  main = new ScriptedMain();
  port = await main.listen();
  clock = Date.parse("2026-12-12T10:00:00Z");
  saved = [];
});
afterEach(() => main.close());

function linkState(fields: Partial<LinkState> = {}): LinkState {
  return {
    host: "127.0.0.1",
    port,
    device_id: "C0123456789AB",
    device_no: 3,
    secret: SECRET,
    shop_id: "shop",
    main_name: "",
    device_name: "كاشير 2",
    linked_at: clock,
    last_contact: clock,
    rev: "",
    ...fields,
  };
}

let localIps: () => Promise<string[]>;
beforeEach(() => {
  localIps = async () => [];
});

async function client(state: LinkState | null = linkState(), mainQueue = makeSerialQueue()) {
  const link = createLinkClient({
    lanFetch,
    lanLocalIps: () => localIps(),
    appVersion: async () => "1.0.0",
    db: () => db,
    now: () => clock,
    mainQueue,
    toMainQueue: makeSerialQueue(),
    load: async () => state,
    save: async (next) => {
      saved.push(next && { ...next });
    },
    changed: () => {},
  });
  await link.start();
  return link;
}

async function queueSale(id: string, payload: unknown = { total_minor: 100 }) {
  await queueOutbox(db, { id, action: OUTBOX_ACTION, payload, user_id: "u1", created_at: "t" });
}

function answerOps(overrides: Partial<Record<string, Script>> = {}): Script {
  return (message) => {
    const special = overrides[message.op as string];
    if (special) return special(message);
    if (message.op === "ping") return { protocol: 1, now: clock + 1000, name: "مطعم الياسمين" };
    if (message.op === "push") {
      return { results: (message.ops as { id: string }[]).map(({ id }) => ({ id, ok: true })) };
    }
    if (message.op === "pull") return { same: true, rev: "r1" };
    return { order_no: 7 };
  };
}

const emptyMirror = { products: [], clients: [], users: [], shop: null, offers: [] };

describe("parseMainAddress", () => {
  it.each([
    [" 192.168.1.5 ", { host: "192.168.1.5", port: 8765 }],
    ["10.0.0.2:9000", { host: "10.0.0.2", port: 9000 }],
  ])("reads %j", (text, address) => {
    expect(parseMainAddress(text)).toEqual(address);
  });

  it.each(["192.168.1.5:0", "192.168.1.256", "main.local:8765", "192.168.1", "1.2.3.4:65536"])(
    "refuses %j",
    (text) => {
      expect(() => parseMainAddress(text)).toThrow(
        expect.objectContaining({ code: "INVALID_ADDRESS" }),
      );
    },
  );
});

describe("tick", () => {
  it("pings, pushes the outbox, then pulls when due and nothing is pending", async () => {
    main.script = answerOps();
    await queueSale("inv-1");
    const link = await client();
    await link.tick();
    expect(main.seen.map((m) => m.op)).toEqual(["ping", "push", "pull"]);
    expect(main.seen[0]).toMatchObject({ queued: 1, version: "1.0.0", protocol: 1 });
    expect(link.online).toBe(true);
    expect(link.clockOffset).toBe(1000);
    expect(await outboxState(db)).toMatchObject({ pending: 0 });
    await link.tick();
    expect(main.seen.map((m) => m.op)).toEqual(["ping", "push", "pull", "ping"]);
    clock += LINK_PULL_MS;
    await link.tick();
    expect(main.seen.filter((m) => m.op === "pull")).toHaveLength(2);
  });

  it("pulls nothing while a sale is pending, and pulls on the next tick once it is accepted", async () => {
    main.script = answerOps({ push: () => ({ busy: true }) });
    await queueSale("inv-1");
    const link = await client();
    await link.tick();
    await link.tick();
    expect(main.seen.map((m) => m.op)).toEqual(["ping", "push", "ping", "push"]);
    main.script = answerOps();
    await link.tick();
    expect(main.seen.slice(4).map((m) => m.op)).toEqual(["ping", "push", "pull"]);
  });

  it("sends a fresh nonce in every message and counts a replayed answer as no contact", async () => {
    main.script = answerOps();
    const link = await client();
    await link.tick();
    expect(link.online).toBe(true);
    main.script = () => "replay";
    await link.tick();
    expect(link.online).toBe(false);
    const nonces = main.seen.map((m) => m.nonce);
    expect(new Set(nonces).size).toBe(nonces.length);
  });

  it("halves a batch the main till refuses as too large and rejects a sale that never fits", async () => {
    main.script = answerOps();
    const notes = "ش".repeat(60_000); // 120,000 bytes of Arabic per sale
    await queueSale("inv-1", { notes });
    await queueSale("inv-2", { notes: "ش".repeat(200_000) });
    await queueSale("inv-3", { total_minor: 5 });
    const link = await client();
    await link.tick();
    const pushed = main.seen
      .filter((m) => m.op === "push")
      .map((m) => (m.ops as { id: string }[]).map((op) => op.id));
    expect(pushed).toEqual([["inv-1"], ["inv-3"]]);
    expect(await db.all("SELECT id, status, error FROM sync_outbox ORDER BY seq")).toEqual([
      { id: "inv-1", status: "sent", error: null },
      { id: "inv-2", status: "rejected", error: SALE_TOO_LARGE },
      { id: "inv-3", status: "sent", error: null },
    ]);
  });

  it("halves a batch on the main till's 413", async () => {
    let refusals = 0;
    main.script = answerOps({
      push: (message) => {
        if ((message.ops as unknown[]).length > 2) {
          refusals++;
          return { status: 413, body: "{}" };
        }
        return { results: (message.ops as { id: string }[]).map(({ id }) => ({ id, ok: true })) };
      },
    });
    for (let n = 1; n <= 5; n++) await queueSale(`inv-${n}`);
    await (await client()).tick();
    expect(refusals).toBe(2);
    expect(await outboxState(db)).toMatchObject({ pending: 0, rejected: 0 });
  });

  it("stays online with a problem when the main till speaks another protocol", async () => {
    main.script = answerOps({ ping: () => ({ protocol: 2, now: clock, name: "x" }) });
    const link = await client();
    await link.tick();
    expect(link.problem).toBe(PROTOCOL_PROBLEM);
    expect(link.online).toBe(true);
  });

  it("marks the link revoked on the main till's REVOKED and goes offline", async () => {
    main.script = () => ({
      status: 401,
      body: JSON.stringify({ code: "REVOKED", message: "أُلغي الربط" }),
    });
    const link = await client();
    await link.tick();
    expect(link.online).toBe(false);
    expect(link.problem).toBe("أُلغي الربط");
    expect(saved.at(-1)?.revoked).toBe(true);
  });
});

describe("rescan", () => {
  it("lists the local /24s without own addresses, the stored host and repeats", () => {
    const listed = rescanCandidates(["192.168.1.7", "192.168.1.9", "10.0.0.2"], "192.168.1.20");
    expect(listed).toHaveLength(251 + 253);
    expect(listed.slice(0, 3)).toEqual(["192.168.1.1", "192.168.1.2", "192.168.1.3"]);
    expect(listed).not.toContain("192.168.1.20");
    expect(listed).not.toContain("192.168.1.9");
    expect(listed.at(-1)).toBe("10.0.0.254");
  });

  it("finds the main till at its new address 30 s after contact was lost", async () => {
    main.script = answerOps();
    await main.close();
    // The main till moved from 127.0.0.1 to 127.0.0.9 at the same port.
    main = new ScriptedMain();
    main.script = answerOps();
    await main.listen(port, "127.0.0.9");
    localIps = async () => ["127.0.0.5"];
    const link = await client();
    await link.tick();
    expect(link.online).toBe(false);
    clock += DISCOVERY_AFTER_MS - 1;
    await link.tick();
    expect(link.state?.host).toBe("127.0.0.1");
    clock += 1;
    await link.tick();
    expect(link.state?.host).toBe("127.0.0.9");
    expect(saved.at(-1)?.host).toBe("127.0.0.9");
    expect(link.online).toBe(false); // the probe is no contact; the next tick is
    await link.tick();
    expect(link.online).toBe(true);
  });

  it("rescans at most every 2 minutes", async () => {
    await main.close();
    main = new ScriptedMain();
    let rescans = 0;
    localIps = async () => {
      rescans++;
      return [];
    };
    const link = await client();
    await link.tick();
    for (const step of [30_000, 30_000, 60_000, 29_000, 1_000]) {
      clock += step;
      await link.tick();
    }
    // At +30 s and at +150 s.
    expect(rescans).toBe(2);
  });
});

describe("orderNumber", () => {
  it("asks the main till while online and falls back to the till's own range offline", async () => {
    main.script = answerOps();
    const link = await client();
    await link.tick();
    expect(await link.orderNumber("2026-12-12T10:00:00Z")).toBe(7);
    await main.close();
    main = new ScriptedMain();
    expect(await link.orderNumber("2026-12-12T10:00:00Z")).toBe(3001);
    expect(link.online).toBe(false);
  });

  it("completes a sale holding the main queue while a tick waits for that queue", async () => {
    main.script = answerOps();
    const mainQueue = makeSerialQueue();
    const link = await client(linkState(), mainQueue);
    await link.tick();
    await queueSale("inv-1");
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    const sale = mainQueue(async () => {
      await held;
      return link.orderNumber("2026-12-12T10:00:00Z");
    });
    const tick = link.tick(); // its ping waits for the main queue the sale holds
    release();
    expect(await sale).toBe(7);
    await tick;
  });
});

describe("join", () => {
  const address = () => `127.0.0.1:${port}`;

  it("keeps the link and answers when the main till answered the pairing but the first pull failed", async () => {
    main.script = answerOps({ pull: () => ({ status: 500, body: "{}" }) });
    const link = await client(null);
    const joined = await link.join({
      address: ` ${address()} `,
      code: "12-34-56",
      name: "  الكاشير الثالث  ",
    });
    expect(joined).toEqual({ device_no: 3, main_name: "مطعم الياسمين" });
    expect(main.pairings[0]).toMatchObject({ name: "الكاشير الثالث", protocol: 1 });
    expect(main.seen.map((m) => m.op)).toEqual(["ping", "pull"]);
    expect(link.active).toBe(true);
    expect(link.online).toBe(false);
    expect(saved.at(-1)).toMatchObject({
      device_no: 3,
      port,
      rev: "",
      device_name: "الكاشير الثالث",
    });
    const [counter] = await db.all("SELECT value FROM counters WHERE name = 'invoice'");
    expect(counter).toEqual({ value: 30_001_000 });

    main.script = answerOps({ pull: () => ({ rev: "r9", mirror: emptyMirror }) });
    await link.tick();
    expect(link.state?.rev).toBe("r9");
    expect(saved.at(-1)?.rev).toBe("r9");
  });

  it.each([
    ["a 5-digit code", { code: "12345" }, "PAIRING_WRONG"],
    ["an address with a name", { address: "main.local" }, "INVALID_ADDRESS"],
  ])("refuses %s before any request", async (_case, fields, code) => {
    const link = await client(null);
    await expect(link.join({ address: address(), code: CODE, ...fields })).rejects.toMatchObject({
      code,
    });
    expect(main.pairings).toEqual([]);
    expect(link.active).toBe(false);
  });

  it("leaves the device unlinked when nothing answers at the address", async () => {
    await main.close();
    main = new ScriptedMain();
    const link = await client(null);
    await expect(link.join({ address: address(), code: CODE })).rejects.toMatchObject({
      code: "LINK_UNREACHABLE",
    });
    expect(link.active).toBe(false);
    expect(saved).toEqual([]);
  });

  it("refuses to join another shop's main till while linked", async () => {
    const link = await client(linkState({ shop_id: "another shop" }));
    await expect(link.join({ address: address(), code: CODE })).rejects.toMatchObject({
      code: "OTHER_SHOP",
    });
    expect(link.state?.shop_id).toBe("another shop");
  });
});

describe("the push round", () => {
  it("ends when the answer leaves sent sales unanswered, and sends them on a later tick", async () => {
    // The main till stops at the second sale (a fault on its side) and answers the first only.
    let stopAt: string | null = "inv-2";
    main.script = answerOps({
      push: (message) => {
        const ops = message.ops as { id: string }[];
        const upTo = stopAt === null ? ops.length : ops.findIndex((op) => op.id === stopAt);
        return { results: ops.slice(0, upTo).map(({ id }) => ({ id, ok: true })) };
      },
    });
    for (const id of ["inv-1", "inv-2", "inv-3"]) await queueSale(id);
    const link = await client();
    await link.tick();
    expect(main.seen.filter((m) => m.op === "push")).toHaveLength(1);
    expect(await outboxState(db)).toMatchObject({ pending: 2 });
    stopAt = null;
    await link.tick();
    expect(await outboxState(db)).toMatchObject({ pending: 0, rejected: 0 });
  });
});

describe("status", () => {
  it("saves the last contact on a ping once the last save is over a minute old", async () => {
    main.script = answerOps({ ping: () => ({ protocol: 1, now: clock, name: "" }) });
    const link = await client();
    await link.tick();
    expect(saved).toHaveLength(1);
    clock += 60_000;
    await link.tick();
    expect(saved).toHaveLength(1);
    clock += 1;
    await link.tick();
    expect(saved).toHaveLength(2);
    expect(saved[1]?.last_contact).toBe(clock);
  });

  it("answers the counts, the time away and the clock warning", async () => {
    main.script = answerOps({
      ping: () => ({ protocol: 1, now: clock + 300_001, name: "مطعم الياسمين" }),
      push: () => ({ results: [{ id: "inv-1", ok: false, code: "INVALID_PAYMENT" }] }),
    });
    await queueSale("inv-1");
    const link = await client();
    await link.tick();
    clock += 7_000;
    expect(await link.status()).toEqual({
      main_name: "مطعم الياسمين",
      device_name: "كاشير 2",
      device_no: 3,
      host: "127.0.0.1",
      port,
      online: true,
      revoked: false,
      problem: "",
      last_contact: clock - 7_000,
      away_ms: 7_000,
      pending: 0,
      rejected: 1,
      rejected_list: [{ id: "inv-1", error: "INVALID_PAYMENT", created_at: "t" }],
      clock_warning: true,
      outcomes: [],
      resent: null,
    });
    expect(await (await client(null)).status()).toBeNull();
  });
});

describe("acknowledged sales the main till no longer holds", () => {
  /** A main till that books pushed sales into `booked` and counts them, as the real one does. */
  function countingMain(booked: Set<string>, count: { held: number }): Script {
    return answerOps({
      ping: () => ({ protocol: 1, now: clock, name: "المحل", held: count.held }),
      push: (message) => ({
        results: (message.ops as { id: string }[]).map(({ id }) => {
          if (!booked.has(id)) count.held++;
          booked.add(id);
          return { id, ok: true };
        }),
      }),
      held: (message) => ({
        missing: [...(message.ids as string[]).filter((id) => !booked.has(id)), "NOT-ASKED"],
      }),
    });
  }
  const asked = () => main.seen.filter((message) => message.op === "held");
  const statuses = () =>
    db.all<{ id: string; status: string }>("SELECT id, status FROM sync_outbox ORDER BY seq");

  it("asks nothing while both counts grow alike, and nothing of a main till that does not count", async () => {
    const booked = new Set<string>();
    const count = { held: 7 };
    main.script = countingMain(booked, count);
    const link = await client();
    await queueSale("S1");
    await link.tick();
    expect(asked()).toHaveLength(1);
    await queueSale("S2");
    await link.tick();
    await link.tick();
    expect(asked()).toHaveLength(1);

    main.script = answerOps();
    await queueSale("S3");
    await link.tick();
    await link.tick();
    expect(asked()).toHaveLength(1);
    expect(await statuses()).toEqual([
      { id: "S1", status: "sent" },
      { id: "S2", status: "sent" },
      { id: "S3", status: "sent" },
    ]);
  });

  it("sends again, once, only the sales the main till names of those asked about", async () => {
    const booked = new Set<string>();
    const count = { held: 0 };
    main.script = countingMain(booked, count);
    const link = await client();
    for (const id of ["S1", "S2", "S3", "S4"]) await queueSale(id);
    await link.tick();
    // The main till goes back to a copy that holds the first two.
    booked.delete("S3");
    booked.delete("S4");
    count.held = 2;
    await queueSale("S5");
    await link.tick();
    expect(asked().at(-1)).toMatchObject({ ids: ["S1", "S2", "S3", "S4"], last: true, before: 0 });
    const pushed = main.seen
      .filter((message) => message.op === "push")
      .flatMap((message) => (message.ops as { id: string }[]).map((op) => op.id));
    expect(pushed).toEqual(["S1", "S2", "S3", "S4", "S3", "S4", "S5"]);
    expect(await statuses()).toEqual(
      ["S1", "S2", "S3", "S4", "S5"].map((id) => ({ id, status: "sent" })),
    );
    expect(await link.status()).toMatchObject({ resent: { count: 2, at: clock } });
    const questions = asked().length;
    await link.tick();
    expect(asked()).toHaveLength(questions);
  });

  it("compares once after an answer lost on the way back, and never books the sale it holds twice", async () => {
    const booked = new Set<string>();
    const count = { held: 0 };
    const script = countingMain(booked, count);
    main.script = script;
    const link = await client();
    await queueSale("S1");
    await link.tick();
    // The main till books the next sale but its answer never comes back.
    main.script = (message) => {
      const answer = script(message);
      return message.op === "push" ? { status: 502, body: "{}" } : answer;
    };
    await queueSale("S2");
    await link.tick();
    main.script = script;
    await link.tick();
    await link.tick();
    expect(count.held).toBe(2);
    expect(await statuses()).toEqual([
      { id: "S1", status: "sent" },
      { id: "S2", status: "sent" },
    ]);
    expect((await link.status())?.resent).toBeNull();
    const questions = asked().length;
    await link.tick();
    expect(asked()).toHaveLength(questions);
  });
});
