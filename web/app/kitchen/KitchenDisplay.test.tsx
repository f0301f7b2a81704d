// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { KitchenTicket } from "../../backend/kitchen/kitchenRows";
import { pressKey, renderInDom, type Rendered } from "../ui/testing/renderInDom";
import type { KitchenClient, KitchenMessage } from "./kitchenClient";
import { createChime, type ChimeAudio } from "./kitchenChime";
import { KitchenDisplay, MUTE_KEY } from "./KitchenDisplay";
import { ticketTag } from "./kitchenCards";
import { formatLocal } from "../../domain/localTime";

// Each card reads its tag once per drawing: the spy counts the drawings per ticket.
vi.mock("./kitchenCards", async (original) => {
  const real = await original<typeof import("./kitchenCards")>();
  return { ...real, ticketTag: vi.fn(real.ticketTag) };
});
const drawnKeys = () => vi.mocked(ticketTag).mock.calls.map(([drawn]) => drawn.key);
// The bar writes its clock once per drawing of the board: the spy counts the board's drawings.
vi.mock("../../domain/localTime", async (original) => {
  const real = await original<typeof import("../../domain/localTime")>();
  return { ...real, formatLocal: vi.fn(real.formatLocal) };
});

const START = Date.parse("2026-03-01T12:00:00Z");
const at = (ms: number) => new Date(START + ms).toISOString();

function ticket(key: string, fields: Partial<KitchenTicket> = {}): KitchenTicket {
  return {
    key,
    invoice_id: key,
    order_no: Number(key.replace(/\D/g, "")) || null,
    order_type: "takeaway",
    items: [{ name: "شاورما", qty: 2, modifiers: [] }],
    status: "new",
    amended: false,
    table_no: null,
    round: null,
    created_at: at(0),
    updated_at: at(0),
    ...fields,
  };
}

// An audio context that records the tones it is asked to play.
function recordingAudio(state: "running" | "suspended" = "running") {
  const tones: { frequency: number; start: number; stop: number }[] = [];
  const node = () => ({ connect: vi.fn() });
  const audio = {
    state: state as string,
    currentTime: 5,
    destination: {} as AudioNode,
    resume: vi.fn(async () => undefined),
    createGain: () =>
      ({
        ...node(),
        gain: { setValueAtTime: vi.fn(), exponentialRampToValueAtTime: vi.fn() },
      }) as unknown as GainNode,
    createOscillator: () => {
      const tone = { frequency: 0, start: 0, stop: 0 };
      tones.push(tone);
      return {
        ...node(),
        type: "",
        frequency: { setValueAtTime: (hz: number) => (tone.frequency = hz) },
        start: (t: number) => (tone.start = t),
        stop: (t: number) => (tone.stop = t),
      } as unknown as OscillatorNode;
    },
  };
  return { audio: audio as ChimeAudio & { state: string }, tones };
}

function fakeClient(setStatus: KitchenClient["setStatus"] = async () => null) {
  let listener: ((message: KitchenMessage) => void) | null = null;
  const client = {
    subscribe: vi.fn((l: (message: KitchenMessage) => void) => {
      listener = l;
      return () => (listener = null);
    }),
    pull: vi.fn(),
    setStatus: vi.fn(setStatus),
  };
  const send = (message: KitchenMessage) => act(async () => listener!(message));
  return { client, send };
}

let rendered: Rendered | null = null;
beforeEach(() => {
  vi.useFakeTimers({
    toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"],
  });
  vi.setSystemTime(START);
  localStorage.clear();
});
afterEach(async () => {
  await rendered?.unmount();
  rendered = null;
  vi.useRealTimers();
});

async function show(client: KitchenClient, audio = recordingAudio()) {
  rendered = await renderInDom(
    <KitchenDisplay client={client} chime={createChime(() => audio.audio)} />,
  );
  return rendered.container;
}

const advance = (ms: number) => act(async () => vi.advanceTimersByTime(ms));
const cards = (root: HTMLElement) => [...root.querySelectorAll(".kds-card")];

describe("kitchen display", () => {
  it("pulls at once and every 20 s, and stops when it closes", async () => {
    const { client } = fakeClient();
    await show(client);
    expect(client.pull).toHaveBeenCalledTimes(1);
    await advance(40_000);
    expect(client.pull).toHaveBeenCalledTimes(3);
    await rendered!.unmount();
    rendered = null;
    await advance(40_000);
    expect(client.pull).toHaveBeenCalledTimes(3);
  });

  it("stays quiet on the first list, then chimes and flashes a new ticket for 8 s", async () => {
    const { client, send } = fakeClient();
    const audio = recordingAudio();
    const root = await show(client, audio);
    await send({ ok: true, tickets: [ticket("K1")] });
    expect(cards(root)).toHaveLength(1);
    expect(audio.tones).toEqual([]);

    await send({ ok: true, tickets: [ticket("K1"), ticket("K2", { updated_at: at(1) })] });
    expect(audio.tones).toEqual([
      { frequency: 988, start: 5, stop: 5.5 },
      { frequency: 1319, start: 5.2, stop: 5.7 },
    ]);
    expect(cards(root).map((card) => card.classList.contains("kds-fresh"))).toEqual([false, true]);
    await advance(7_000);
    expect(cards(root)[1]!.classList.contains("kds-fresh")).toBe(true);
    await advance(1_500);
    expect(cards(root)[1]!.classList.contains("kds-fresh")).toBe(false);
  });

  it.each([
    { name: "an amended ticket with a new time chimes", fields: { amended: true }, chimes: true },
    { name: "a ticket sent back from ready does not", fields: {}, chimes: false },
  ])("$name", async ({ fields, chimes }) => {
    const { client, send } = fakeClient();
    const audio = recordingAudio();
    await show(client, audio);
    await send({ ok: true, tickets: [ticket("K1", { status: "ready" })] });
    await send({ ok: true, tickets: [ticket("K1", { ...fields, updated_at: at(60_000) })] });
    expect(audio.tones.length > 0).toBe(chimes);
  });

  it("plays nothing and offers no unlock while muted", async () => {
    localStorage.setItem(MUTE_KEY, "1");
    const { client, send } = fakeClient();
    const audio = recordingAudio("suspended");
    const root = await show(client, audio);
    await send({ ok: true, tickets: [] });
    await send({ ok: true, tickets: [ticket("K1")] });
    expect(audio.tones).toEqual([]);
    expect(audio.audio.resume).not.toHaveBeenCalled();
    expect(root.textContent).not.toContain("شغّل صوت الطلبات");
  });

  it("asks to unlock a held audio context instead of playing, and unmuting stores 0", async () => {
    const { client, send } = fakeClient();
    const audio = recordingAudio("suspended");
    const root = await show(client, audio);
    await send({ ok: true, tickets: [] });
    await send({ ok: true, tickets: [ticket("K1")] });
    expect(audio.tones).toEqual([]);
    expect(audio.audio.resume).toHaveBeenCalled();
    expect(root.textContent).toContain("شغّل صوت الطلبات");

    const mute = root.querySelector<HTMLButtonElement>('[aria-label="كتم صوت الطلبات"]')!;
    await act(async () => mute.click());
    expect(localStorage.getItem(MUTE_KEY)).toBe("1");
    await act(async () =>
      root.querySelector<HTMLButtonElement>('[aria-label="تشغيل صوت الطلبات"]')!.click(),
    );
    expect(localStorage.getItem(MUTE_KEY)).toBe("0");
  });

  it("marks by number key after the scanner gap, and Backspace sends the last marked back", async () => {
    const { client, send } = fakeClient();
    await show(client);
    await send({ ok: true, tickets: [ticket("K1"), ticket("K2")] });
    await pressKey(window, "3");
    await advance(200);
    expect(client.setStatus).not.toHaveBeenCalled();

    const event = await pressKey(window, "1");
    expect(event.defaultPrevented).toBe(true);
    expect(client.setStatus).not.toHaveBeenCalled();
    await advance(100);
    expect(client.setStatus).toHaveBeenLastCalledWith("K1", "ready");
    await advance(1_000);
    await pressKey(window, "1");
    await advance(100);
    expect(client.setStatus).toHaveBeenLastCalledWith("K2", "ready");
    await advance(1_000);
    await pressKey(window, "Backspace");
    await advance(100);
    expect(client.setStatus).toHaveBeenLastCalledWith("K2", "new");
  });

  it("a scanner's burst of digits and Enter marks nothing", async () => {
    const { client, send } = fakeClient();
    await show(client);
    await send({ ok: true, tickets: [ticket("K1"), ticket("K2")] });
    for (const key of [..."1234567890", "Enter"]) {
      await pressKey(window, key);
      await advance(30);
    }
    await advance(1_000);
    expect(client.setStatus).not.toHaveBeenCalled();
    expect(cards(rendered!.container)).toHaveLength(2);
  });

  it("a failed mark pulls the true state again", async () => {
    const { client, send } = fakeClient(() => Promise.reject(new Error("gone")));
    const root = await show(client);
    await send({ ok: true, tickets: [ticket("K1")] });
    await act(async () => root.querySelector<HTMLButtonElement>(".kds-done")!.click());
    expect(cards(root)).toHaveLength(0);
    expect(client.pull).toHaveBeenCalledTimes(2);
  });

  it("a list sent before the till heard of a mark does not bring the card back", async () => {
    const { client, send } = fakeClient(() => new Promise(() => undefined));
    const root = await show(client);
    const waiting = [ticket("K1"), ticket("K2")];
    await send({ ok: true, tickets: waiting });
    await act(async () => root.querySelector<HTMLButtonElement>(".kds-done")!.click());
    expect(cards(root)).toHaveLength(1);
    vi.mocked(ticketTag).mockClear();

    // The answer already on its way: K1 unchanged. Nothing moves, nothing is drawn.
    await send({ ok: true, tickets: waiting });
    expect(cards(root)).toHaveLength(1);
    expect(drawnKeys()).toEqual([]);

    // The till's answer with the mark: K1 is ready with the till's time.
    const marked = ticket("K1", { status: "ready", updated_at: at(5_000) });
    await send({ ok: true, tickets: [marked, ticket("K2")] });
    expect(cards(root)).toHaveLength(1);

    // Another screen sends it back: the list is taken as it is.
    await send({ ok: true, tickets: [ticket("K1", { updated_at: at(9_000) }), ticket("K2")] });
    expect(cards(root)).toHaveLength(2);
  });

  it("an amended ticket marked before the till heard of the mark shows its card again", async () => {
    const { client, send } = fakeClient(() => new Promise(() => undefined));
    const root = await show(client);
    await send({ ok: true, tickets: [ticket("K1")] });
    await act(async () => root.querySelector<HTMLButtonElement>(".kds-done")!.click());
    expect(cards(root)).toHaveLength(0);
    await send({
      ok: true,
      tickets: [ticket("K1", { amended: true, updated_at: at(4_000) })],
    });
    expect(cards(root)).toHaveLength(1);
  });

  it("keeps the last list with the error's message, and warns when lists stop coming", async () => {
    const { client, send } = fakeClient();
    const root = await show(client);
    await send({ ok: true, tickets: [ticket("K1")] });
    await send({
      ok: false,
      code: "KITCHEN_OFF",
      message: "شاشة المطبخ متوقفة من إعدادات الكاشير",
    });
    expect(cards(root)).toHaveLength(1);
    expect(root.textContent).toContain("شاشة المطبخ متوقفة من إعدادات الكاشير");
    expect(root.textContent).not.toContain("لا تصل الطلبات من نافذة البيع");
    await advance(60_000);
    expect(root.textContent).not.toContain("لا تصل الطلبات من نافذة البيع");
    await advance(15_000);
    expect(root.textContent).toContain("لا تصل الطلبات من نافذة البيع");
    // A list that comes again ends the warning at once, not at the next tick.
    await send({ ok: true, tickets: [ticket("K1")] });
    expect(root.textContent).not.toContain("لا تصل الطلبات من نافذة البيع");
  });

  it.each([
    { minutes: 9, text: "9 د", level: "fresh" },
    { minutes: 10, text: "10 د", level: "warn" },
    { minutes: 20, text: "20 د", level: "late" },
  ])("a card $minutes minutes old shows $text ($level)", async ({ minutes, text, level }) => {
    vi.setSystemTime(START + minutes * 60_000);
    const { client, send } = fakeClient();
    const root = await show(client);
    await send({ ok: true, tickets: [ticket("K1")] });
    const badge = root.querySelector(".kds-age")!;
    expect(badge.textContent).toBe(text);
    expect(badge.classList.contains(`kds-age-${level}`)).toBe(true);
  });

  it("draws again only the card whose ticket changed, and each card once a minute as it ages", async () => {
    const { client, send } = fakeClient();
    const root = await show(client);
    const list = [ticket("K1"), ticket("K2"), ticket("K3")];
    await send({ ok: true, tickets: list });
    vi.mocked(ticketTag).mockClear();

    // The same list again as new objects, then K2 amended: only K2 is drawn.
    await send({ ok: true, tickets: list.map((t) => ({ ...t })) });
    expect(drawnKeys()).toEqual([]);
    await send({
      ok: true,
      tickets: [ticket("K1"), ticket("K2", { amended: true, updated_at: at(5_000) }), ticket("K3")],
    });
    expect(drawnKeys()).toEqual(["K2"]);
    expect(cards(root)[1]!.textContent).toContain("تعديل");

    // The flash of K2 ends: K2 alone. The clock ticks within the minute: nobody.
    vi.mocked(ticketTag).mockClear();
    await advance(8_500);
    expect(drawnKeys()).toEqual(["K2"]);
    vi.mocked(ticketTag).mockClear();
    await advance(30_000);
    expect(drawnKeys()).toEqual([]);
    // Past the first minute every card's age changes.
    await advance(30_000);
    expect([...drawnKeys()].sort()).toEqual(["K1", "K2", "K3"]);
    expect(root.querySelector(".kds-age")!.textContent).toBe("1 د");

    // K1 marked ready: K2 and K3 move up a place and take new number keys.
    vi.mocked(ticketTag).mockClear();
    await act(async () => root.querySelector<HTMLButtonElement>(".kds-done")!.click());
    expect([...drawnKeys()].sort()).toEqual(["K2", "K3"]);
    expect(cards(root).map((card) => card.querySelector("kbd")!.textContent)).toEqual(["1", "2"]);
  });

  it("a list that changes nothing draws nothing, the bar included; a tap draws the bar's clock as it was", async () => {
    const { client, send } = fakeClient();
    const root = await show(client);
    const list = [ticket("K1"), ticket("K2")];
    await send({ ok: true, tickets: list });
    vi.mocked(ticketTag).mockClear();
    vi.mocked(formatLocal).mockClear();

    await send({ ok: true, tickets: list.map((t) => ({ ...t })) });
    expect(drawnKeys()).toEqual([]);
    expect(formatLocal).not.toHaveBeenCalled();

    await act(async () => root.querySelector<HTMLButtonElement>(".kds-done")!.click());
    expect(cards(root)).toHaveLength(1);
    expect(formatLocal).not.toHaveBeenCalled();
    // The clock's tick writes it again.
    await advance(15_000);
    expect(formatLocal).toHaveBeenCalledTimes(1);
  });

  it("without a client tells where the kitchen screen runs", async () => {
    rendered = await renderInDom(<KitchenDisplay client={null} />);
    expect(rendered.container.textContent).toContain("على كمبيوتر الكاشير");
    expect(rendered.container.textContent).not.toContain("ويندوز");
  });
});
