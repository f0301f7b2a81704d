import { describe, expect, it } from "vitest";
import type { KitchenTicket } from "../../backend/kitchen/kitchenRows";
import { waitedText } from "../format/waitedText";
import {
  ageMinutes,
  keepUnchanged,
  quantityText,
  readyTickets,
  seenOf,
  ticketsToAnnounce,
} from "./kitchenCards";

const t = (key: string, status: KitchenTicket["status"], updated_at: string, amended = false) =>
  ({ key, status, updated_at, amended }) as KitchenTicket;

describe("kitchen cards", () => {
  it.each([
    { qty: 1.5, unit: "كيلو", text: "1.5 كيلو" },
    { qty: 2, unit: "قطعة", text: "2" },
    { qty: 2, unit: undefined, text: "2" },
    { qty: 0.33333, unit: "لتر", text: "0.333 لتر" },
  ])("quantity $qty $unit reads $text", ({ qty, unit, text }) => {
    expect(quantityText({ qty, unit })).toBe(text);
  });

  it.each([
    { created: "2026-03-01T12:00:00Z", now: "2026-03-01T12:00:59Z", minutes: 0, text: "الآن" },
    { created: "2026-03-01T12:00:00Z", now: "2026-03-01T12:10:00Z", minutes: 10, text: "10 د" },
    // A clock behind the ticket's time never shows a negative age.
    { created: "2026-03-01T12:05:00Z", now: "2026-03-01T12:00:00Z", minutes: 0, text: "الآن" },
  ])("age from $created at $now is $text", ({ created, now, minutes, text }) => {
    expect(ageMinutes(created, Date.parse(now))).toBe(minutes);
    expect(waitedText(minutes)).toBe(text);
  });

  it("announces new tickets and amended changes, not known or ready ones", () => {
    const seen = seenOf([t("A", "new", "1"), t("B", "ready", "1"), t("C", "new", "1")]);
    const list = [
      t("A", "new", "1"),
      t("B", "new", "2"),
      t("C", "new", "2", true),
      t("D", "new", "1"),
      t("E", "ready", "1"),
    ];
    expect(ticketsToAnnounce(seen, list)).toEqual(["C", "D"]);
  });

  it("lists ready tickets newest mark first", () => {
    const list = [
      t("A", "ready", "2026-01-01T10:00"),
      t("B", "new", "x"),
      t("C", "ready", "2026-01-01T11:00"),
    ];
    expect(readyTickets(list).map((x) => x.key)).toEqual(["C", "A"]);
  });
});

describe("keepUnchanged", () => {
  const shown = ["A", "B", "C"].map((key) => t(key, "new", "t1"));
  const copies = (list: KitchenTicket[]) => list.map((ticket) => ({ ...ticket }));

  it("keeps the list on screen itself when nothing changed, its objects or equal copies", () => {
    expect(keepUnchanged(shown, [...shown])).toBe(shown);
    expect(keepUnchanged(shown, copies(shown))).toBe(shown);
  });

  it("keeps each unchanged ticket's object and takes the changed one's", () => {
    const next = copies(shown);
    next[1] = { ...next[1]!, updated_at: "t2" };
    const kept = keepUnchanged(shown, next);
    expect(kept).not.toBe(shown);
    expect(kept.map((ticket, i) => ticket === shown[i])).toEqual([true, false, true]);
    expect(keepUnchanged(shown, shown.slice(1))).toEqual(shown.slice(1));
  });
});
