import { describe, expect, it } from "vitest";
import { mergeKitchenChanges, type ListedTicket } from "./kitchenListChanges";

const BOUNDS = { day_start: "2026-03-01T02:00:00.000Z", ready_after: "2026-03-01T08:50:00.000Z" };
const ticket = (key: string, status: string, created: string, updated = created): ListedTicket => ({
  key,
  status,
  created_at: `2026-03-01T${created}:00.000Z`,
  updated_at: `2026-03-01T${updated}:00.000Z`,
});
const shown = [
  ticket("A", "new", "08:00"),
  ticket("B", "ready", "08:10", "08:55"),
  ticket("C", "new", "08:10"),
];
const keys = (tickets: ListedTicket[]) => tickets.map((t) => `${t.key} ${t.status}`);
const changes = (tickets: ListedTicket[], bounds = BOUNDS) => ({
  mark: "m",
  full: false,
  ...bounds,
  tickets,
});

describe("mergeKitchenChanges", () => {
  it.each([
    ["nothing", [], ["A new", "B ready", "C new"]],
    ["a mark", [ticket("A", "ready", "08:00", "09:00")], ["A ready", "B ready", "C new"]],
    ["a cancel", [ticket("C", "cancelled", "08:10", "09:00")], ["A new", "B ready"]],
    ["a new ticket", [ticket("D", "new", "09:00")], ["A new", "B ready", "C new", "D new"]],
    // Sent back from ready after it had left the list: back in its place of creation.
    [
      "a ticket back from long ago",
      [ticket("Z", "new", "08:05", "09:00")],
      ["A new", "Z new", "B ready", "C new"],
    ],
    [
      "a ready ticket of long ago",
      [ticket("Z", "ready", "08:05", "08:40")],
      ["A new", "B ready", "C new"],
    ],
    [
      "an earlier day's ticket",
      [ticket("Y", "new", "01:00", "09:00")],
      ["A new", "B ready", "C new"],
    ],
  ])("merges %s into the list the till would list", (_name, changed, expected) => {
    expect(keys(mergeKitchenChanges(shown, changes(changed)))).toEqual(expected);
  });

  it("drops by the answer's bounds what has left the list without changing", () => {
    const later = { day_start: BOUNDS.day_start, ready_after: "2026-03-01T09:00:00.000Z" };
    expect(keys(mergeKitchenChanges(shown, changes([], later)))).toEqual(["A new", "C new"]);
    const nextDay = {
      day_start: "2026-03-02T02:00:00.000Z",
      ready_after: "2026-03-02T02:00:00.000Z",
    };
    expect(mergeKitchenChanges(shown, changes([], nextDay))).toEqual([]);
  });

  it("takes a whole answer as it is", () => {
    const whole = { ...changes([ticket("D", "new", "09:00")]), full: true };
    expect(keys(mergeKitchenChanges(shown, whole))).toEqual(["D new"]);
  });
});
