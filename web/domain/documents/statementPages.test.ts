import { describe, expect, it } from "vitest";
import {
  pageRoom,
  planStatementPages,
  unpagedHeight,
  unpagedImageRefusal,
  type PlannedPage,
} from "./statementPages";

/** A page as "row" for a row without items, "row:first+count" with item lines ("…" when continued). */
function pageText(page: PlannedPage): string[] {
  const pieces = page.pieces.map((piece) =>
    piece.itemCount === 0
      ? `${piece.row}`
      : `${piece.row}${piece.head ? "" : "…"}:${piece.firstItem}+${piece.itemCount}`,
  );
  return page.totals ? [...pieces, "totals"] : pieces;
}

const rows = (count: number, items = 0) => Array.from({ length: count }, () => items);
const range = (from: number, to: number) =>
  Array.from({ length: to - from }, (_, i) => String(from + i));

describe("planStatementPages", () => {
  it("gives the first page 1338 pixels of rows and later pages 1488", () => {
    expect([pageRoom(0), pageRoom(1), pageRoom(5)]).toEqual([1338, 1488, 1488]);
  });

  it.each<[string, number[], string[][]]>([
    ["no rows: one page with the totals", [], [["totals"]]],
    ["rows within z − 210 (1,100 of 1,128)", rows(22), [[...range(0, 22), "totals"]]],
    [
      "rows that fit z but not z − 210: the totals get a last page of their own",
      rows(24),
      [range(0, 24), ["totals"]],
    ],
    [
      "the first page fills to z, the rest and the totals follow",
      rows(27),
      [range(0, 26), ["26", "totals"]],
    ],
    [
      "a row of 60 items continues its item lines on the next page",
      [60],
      [["0:0+37"], ["0…:37+23", "totals"]],
    ],
    [
      "a row that fits a page of its own starts the next page",
      [...rows(20), 30],
      [range(0, 20), ["20:0+30", "totals"]],
    ],
    [
      "a row taller than a page starts in the room left and runs over two more pages",
      [...rows(10), 100],
      [[...range(0, 10), "10:0+22"], ["10…:22+43"], ["10…:65+35", "totals"]],
    ],
  ])("%s", (_case, itemCounts, pages) => {
    expect(planStatementPages(itemCounts).map(pageText)).toEqual(pages);
  });

  it("places every item line of every row exactly once, in order", () => {
    const counts = [0, 3, 80, 0, 12, 45, 1, 0, 200, 7];
    const seen: string[] = [];
    for (const page of planStatementPages(counts)) {
      for (const piece of page.pieces) {
        if (piece.head) seen.push(`row ${piece.row}`);
        for (let i = 0; i < piece.itemCount; i++) seen.push(`${piece.row}.${piece.firstItem + i}`);
      }
    }
    const expected = counts.flatMap((count, row) => [
      `row ${row}`,
      ...Array.from({ length: count }, (_, i) => `${row}.${i}`),
    ]);
    expect(seen).toEqual(expected);
  });

  it("never fills a page beyond its room, nor the last one into the totals' 210 pixels", () => {
    const plan = planStatementPages([5, 0, 70, 2, 0, 0, 33, 120, 4]);
    plan.forEach((page, index) => {
      const used = page.pieces.reduce(
        (sum, p) => sum + (p.head ? 50 : 0) + (p.itemCount ? p.itemCount * 34 + 8 : 0),
        0,
      );
      expect(used).toBeLessThanOrEqual(pageRoom(index) - (page.totals ? 210 : 0));
    });
    expect(plan.filter((page) => page.totals)).toEqual([plan.at(-1)]);
  });
});

describe("unpagedHeight", () => {
  it.each([
    ["the empty statement, with room for its message", [], 686],
    ["two rows without items", [0, 0], 300 + 56 + 100 + 210 + 30],
    ["a row with three items", [3], 300 + 56 + 50 + 3 * 34 + 8 + 210 + 30],
  ])("%s", (_case, counts, height) => {
    expect(unpagedHeight(counts)).toBe(height);
  });
});

describe("unpagedImageRefusal", () => {
  it.each([
    [686, null],
    [216_480, null],
    [216_481, "الكشف أطول من أن يُرسم صورة واحدة. احفظه PDF، فهو يُقسم إلى صفحات."],
  ])("a picture %i pixels high: %s", (height, refusal) => {
    expect(unpagedImageRefusal(height)).toBe(refusal);
  });
});
