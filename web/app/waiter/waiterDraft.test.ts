// @vitest-environment happy-dom
import { beforeEach, describe, expect, it } from "vitest";
import { roundPieces } from "../../domain/measuredUnits";
import {
  addProduct,
  afterSent,
  changeQty,
  draftText,
  emptyDraft,
  MAX_BODY_BYTES,
  minutesSince,
  newRequestId,
  parseDraft,
  releaseRefused,
  roundBody,
  roundTooLarge,
  sendAnyway,
  setNote,
  startRound,
  tapFor,
  type MenuProduct,
} from "./waiterDraft";

const shawarma: MenuProduct = {
  id: "P1",
  name: "شاورما",
  price: 600,
  unit: "قطعة",
  modifiers: [{ id: "M1", name: "جبنة", price: 50 }],
};
const cheese: MenuProduct = { id: "P2", name: "جبن", price: 2500, unit: "كيلو" };

beforeEach(() => localStorage.clear());

describe("waiter draft", () => {
  it("makes request ids of 24 hex digits, different each time", () => {
    const ids = new Set(Array.from({ length: 50 }, newRequestId));
    expect(ids.size).toBe(50);
    for (const id of ids) expect(id).toMatch(/^[0-9a-f]{24}$/);
  });

  it("adding the same product twice gives one line of 2; after a note a new line starts", () => {
    let draft = addProduct(addProduct(emptyDraft(), shawarma, []), shawarma, []);
    expect(draft.lines.map((l) => l.qty)).toEqual([2]);
    draft = setNote(draft, draft.lines[0]!.key, "  بدون بصل  ");
    draft = addProduct(draft, shawarma, []);
    expect(draft.lines.map((l) => [l.qty, l.note])).toEqual([
      [2, "بدون بصل"],
      [1, ""],
    ]);
    // The same note on both merges them.
    draft = setNote(draft, draft.lines[1]!.key, "بدون بصل");
    expect(draft.lines.map((l) => [l.qty, l.note])).toEqual([[3, "بدون بصل"]]);
  });

  it.each<[string, string, string]>([
    ["an unbroken note of 80 kept whole", "ب".repeat(85), "ب".repeat(80)],
    ["an emoji across the 80th unit kept whole", `${"x".repeat(79)}🍕🍕`, `${"x".repeat(79)}🍕`],
    ["a flag across the cut left out", `${"x".repeat(79)}🇸🇾`, "x".repeat(79)],
  ])("a note is cut at 80 characters: %s", (_case, typed, kept) => {
    const draft = addProduct(emptyDraft(), shawarma, []);
    expect(setNote(draft, draft.lines[0]!.key, typed).lines[0]!.note).toBe(kept);
  });

  it("extras are part of the line and its price", () => {
    const draft = addProduct(emptyDraft(), shawarma, ["M1"]);
    expect(draft.lines[0]).toMatchObject({ key: "P1|M1|", price: 650, modifier_names: ["جبنة"] });
  });

  it("a kilo product steps by a half and goes at zero", () => {
    let draft = addProduct(emptyDraft(), cheese, []);
    const key = draft.lines[0]!.key;
    draft = changeQty(changeQty(draft, key, 0.5), key, 0.5);
    expect(draft.lines[0]!.qty).toBe(1.5);
    draft = changeQty(changeQty(changeQty(draft, key, -0.5), key, -0.5), key, -0.5);
    expect(draft.lines).toEqual([]);
  });

  it("counts pieces: counted quantities plus one per fractional line", () => {
    let draft = addProduct(addProduct(emptyDraft(), shawarma, []), shawarma, []);
    draft = addProduct(addProduct(addProduct(draft, cheese, []), cheese, []), cheese, []);
    expect(roundPieces(draft.lines)).toBe(3);
  });

  it("is stored with its request id and held round, and an empty draft is stored as nothing", () => {
    const draft = addProduct(emptyDraft(), shawarma, []);
    expect(parseDraft(draftText(draft))).toEqual(draft);
    const held = startRound(draft)!.draft;
    expect(parseDraft(draftText(held))).toEqual(held);
    expect(draftText({ ...draft, lines: [] })).toBeNull();
    expect(parseDraft("{broken").lines).toEqual([]);
    expect(parseDraft(null).request_id).toMatch(/^[0-9a-f]{24}$/);
  });

  it("a round is held while it is out: lines added meanwhile start a new draft, a retry is the same round", () => {
    const first = addProduct(emptyDraft(), shawarma, []);
    const started = startRound(first)!;
    expect(started.round).toEqual({ request_id: first.request_id, lines: first.lines });
    let draft = addProduct(started.draft, cheese, []);
    draft = addProduct(draft, shawarma, []);
    draft = parseDraft(draftText(draft));

    // The reply was lost: the next press sends the held round exactly, whatever was added since.
    const retry = startRound(draft)!;
    expect(retry.round).toEqual(started.round);
    expect(retry.draft).toBe(draft);

    draft = afterSent(draft, retry.round, null);
    expect(draft.unsent).toBeUndefined();
    expect(draft.lines.map((l) => [l.product_id, l.qty])).toEqual([
      ["P2", 0.5],
      ["P1", 1],
    ]);
    const added = startRound(draft)!;
    expect(added.round.request_id).not.toBe(first.request_id);
    // An answer for a round no longer held changes nothing.
    expect(afterSent(added.draft, started.round, null)).toBe(added.draft);
    draft = afterSent(added.draft, added.round, null);
    expect(startRound(draft)).toBeNull();
  });

  it("a held round the desk refused becomes editable under a new id, the lines added since merged in", () => {
    const first = addProduct(addProduct(emptyDraft(), shawarma, []), cheese, []);
    const started = startRound(first)!;
    let draft = started.draft;
    draft = addProduct(addProduct(draft, shawarma, []), shawarma, ["M1"]);
    const released = releaseRefused(draft, started.round);
    expect(released.unsent).toBeUndefined();
    // The refused id was never stored, yet it never goes out again with other lines.
    expect(released.request_id).not.toBe(first.request_id);
    expect(released.lines.map((l) => [l.key, l.qty])).toEqual([
      ["P1||", 2],
      ["P2||", 0.5],
      ["P1|M1|", 1],
    ]);
    // A draft without that round held (sent meanwhile, or another round held) is left as it is.
    expect(releaseRefused(first, started.round)).toBe(first);
    const other = startRound(addProduct(emptyDraft(), cheese, []))!.draft;
    expect(releaseRefused(other, started.round)).toBe(other);
  });

  it("lines belong to the order they were tapped for, and follow a free table's first round into its order", () => {
    const free = tapFor(emptyDraft(), addProduct(emptyDraft(), shawarma, []), null, "p1");
    expect(roundBody(3, free).table_order).toBeNull();
    const first = startRound(free)!;
    // Tapped while the first round was out, for the same guests: the answer's order is theirs.
    let draft = addProduct(first.draft, cheese, []);
    draft = tapFor(first.draft, draft, null, "p1");
    draft = afterSent(draft, first.round, { id: "T1", version: 1 });
    expect(draft.order).toEqual({ id: "T1", version: 1 });
    expect(roundBody(3, draft).table_order).toEqual({ id: "T1", version: 1 });
    // A second tap keeps the order of the first.
    expect(
      tapFor(draft, addProduct(draft, cheese, []), { id: "T9", version: 4 }, "p1").order,
    ).toEqual({ id: "T1", version: 1 });

    // The till would not take it for those guests: the lines wait for the waiter, then go to the
    // table as it is now under a new id.
    const held = startRound(draft)!;
    const refused = releaseRefused(held.draft, held.round, "هذه الطاولة دُفعت أو أُلغيت");
    expect(refused.refused).toBe("هذه الطاولة دُفعت أو أُلغيت");
    expect(startRound(refused)).toBeNull();
    expect(parseDraft(draftText(refused))).toEqual(refused);
    const anyway = sendAnyway(refused, { id: "T2", version: 1 }, "p1");
    expect(anyway.refused).toBeUndefined();
    expect(anyway.request_id).not.toBe(refused.request_id);
    expect(startRound(anyway)!.round.order).toEqual({ id: "T2", version: 1 });
  });

  it("a round past the till's lines or the server's bytes is too large", () => {
    const lines = (count: number, note: string) =>
      Array.from({ length: count }, (_, index) => ({
        ...addProduct(emptyDraft(), { ...shawarma, id: `P${index}` }, []).lines[0]!,
        note,
      }));
    const round = (count: number, note = "") => ({
      request_id: newRequestId(),
      lines: lines(count, note),
    });
    expect(roundTooLarge(1, round(100))).toBe(false);
    expect(roundTooLarge(1, round(101))).toBe(true);
    // Ninety lines with long notes pass the server's bytes though not the till's lines.
    const long = "x".repeat(3000);
    const bytes = (count: number) =>
      new TextEncoder().encode(JSON.stringify(roundBody(1, round(count, long)))).length;
    expect([bytes(80) <= MAX_BODY_BYTES, bytes(90) > MAX_BODY_BYTES]).toEqual([true, true]);
    expect(roundTooLarge(1, round(80, long))).toBe(false);
    expect(roundTooLarge(1, round(90, long))).toBe(true);
  });

  it.each([
    { name: "two minutes ago", at: "2026-03-01T11:58:00Z", minutes: 2 },
    { name: "the desk's clock ahead of the tablet", at: "2026-03-01T12:03:00Z", minutes: 0 },
    { name: "an unreadable time", at: "soon", minutes: 0 },
  ])("minutes since $name: $minutes", ({ at, minutes }) => {
    expect(minutesSince(at, Date.parse("2026-03-01T12:00:00Z"))).toBe(minutes);
  });
});
