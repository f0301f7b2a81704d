import { describe, expect, it } from "vitest";
import { useHostDriver } from "../test/hostDriver";
import { openEmptyDatabase } from "../test/testDatabase";
import { compareSqliteText } from "./trackedList";

const driver = useHostDriver();

describe("compareSqliteText", () => {
  it("orders texts as SQLite's ORDER BY does", async () => {
    const db = await openEmptyDatabase(driver);
    const texts = [
      "2026-01-01T00:00:00.000Z",
      "2026-01-01T00:00:00.000",
      "2026-01-01",
      "",
      "Z",
      "a",
      "é",
      "زبون",
      "\uE000",
      "\uFFFD",
      "\u{1F600}",
      "\u{10000}",
      "2026\u{1F600}",
      "2026\uFFFF",
    ];
    const [row] = await db.all<{ sorted: string }>(
      "SELECT json_group_array(value) AS sorted FROM (SELECT value FROM json_each(?1) ORDER BY value)",
      [texts],
    );
    expect([...texts].sort(compareSqliteText)).toEqual(JSON.parse(row.sorted));
  });
});
