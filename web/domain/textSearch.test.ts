import { describe, expect, it } from "vitest";
import { foldForSearch } from "./searchFold";
import { rowsMatching } from "./textSearch";

interface Row {
  id: number;
  name: string;
}

const rows: Row[] = [
  { id: 0, name: "Zaatar Mix" },
  { id: 1, name: "زيت زيتون" },
  { id: 2, name: "zaatar حلبي" },
  { id: 3, name: "خبز" },
  { id: 4, name: "ZAATAR" },
  { id: 5, name: "زَيْت زيتون مُحَمَّص" },
];
const textOf = (row: Row) => row.name;
const folded = rows.map((row) => foldForSearch(row.name));

describe("rowsMatching", () => {
  // The texts are read a stretch at a time after the list opens: a key typed meanwhile finds
  // the same rows as one typed once every text is read, and the rows' own order.
  it.each([0, 1, 3, 6])("finds the same rows with the first %i texts read", (read) => {
    const texts = { rows, texts: folded.slice(0, read) };
    expect(rowsMatching(rows, " zaaTar ", textOf, texts).map((row) => row.id)).toEqual([0, 2, 4]);
    expect(rowsMatching(rows, "زيت زيتون", textOf, texts).map((row) => row.id)).toEqual([1, 5]);
    expect(rowsMatching(rows, "محمص", textOf, texts).map((row) => row.id)).toEqual([5]);
  });

  it("narrows the last matches as the query grows, and looks through every row otherwise", () => {
    const texts = { rows, texts: [] as string[] };
    const looked: number[] = [];
    const counted = (row: Row) => (looked.push(row.id), row.name);
    const search = (query: string) => {
      looked.length = 0;
      return rowsMatching(rows, query, counted, texts).map((row) => row.id);
    };
    expect(search("ز")).toEqual([1, 3, 5]);
    expect(looked).toEqual([0, 1, 2, 3, 4, 5]);
    expect(search("زيت")).toEqual([1, 5]);
    expect(looked).toEqual([1, 3, 5]);
    expect(search("زَيت زيتون مح")).toEqual([5]);
    expect(looked).toEqual([1, 5]);
    expect(search("زيتون")).toEqual([1, 5]);
    expect(looked).toEqual([0, 1, 2, 3, 4, 5]);
  });

  it("stops at the limit, in the rows' order", () => {
    expect(rowsMatching(rows, "zaatar", textOf, undefined, 2).map((row) => row.id)).toEqual([0, 2]);
    expect(rowsMatching(rows, "", textOf, undefined, 2)).toEqual(rows.slice(0, 2));
  });

  it("reads the rows themselves when the texts were read from another list", () => {
    const other = rows.slice(1);
    const texts = { rows: other, texts: other.map((row) => foldForSearch(row.name)) };
    // Texts of another list, shifted by one, would wrongly find rows 1 and 3 here.
    expect(rowsMatching(rows, "zaatar", textOf, texts).map((row) => row.id)).toEqual([0, 2, 4]);
  });

  it("lists every row, as a new array, for an empty or blank query", () => {
    const found = rowsMatching(rows, "  ", textOf);
    expect(found).toEqual(rows);
    expect(found).not.toBe(rows);
  });
});
