import { describe, expect, it } from "vitest";
import { MIGRATIONS } from "./migrations";
import { splitSqlScript } from "./splitSqlScript";

describe("splitSqlScript", () => {
  it.each([
    {
      case: "a trailing comment is cut from its statement",
      script: "CREATE TABLE a (x INTEGER); -- the first table\n",
      statements: ["CREATE TABLE a (x INTEGER);"],
    },
    {
      case: "a line of only a comment yields nothing",
      script: "-- nothing here\n   -- nor here\n",
      statements: [],
    },
    {
      case: "a statement over several lines stays one text, inner blank lines dropped",
      script: "CREATE TABLE a (\n\n  x INTEGER\n);\nCREATE INDEX a_x ON a (x);  \n",
      statements: ["CREATE TABLE a (\n  x INTEGER\n);", "CREATE INDEX a_x ON a (x);"],
    },
    {
      case: "a trigger over three lines ends at its END; line, whatever semicolons stand inside",
      script:
        "CREATE TRIGGER t BEFORE DELETE ON a FOR EACH ROW\nBEGIN SELECT RAISE(ABORT, 'no; never');\nend;\nSELECT 1;",
      statements: [
        "CREATE TRIGGER t BEFORE DELETE ON a FOR EACH ROW\nBEGIN SELECT RAISE(ABORT, 'no; never');\nend;",
        "SELECT 1;",
      ],
    },
    {
      case: "BEGIN counts only as a whole word",
      script: "CREATE TABLE beginnings (x INTEGER);\nSELECT 1;\n",
      statements: ["CREATE TABLE beginnings (x INTEGER);", "SELECT 1;"],
    },
    {
      case: "two statements on one line stay one text (the host refuses it)",
      script: "INSERT INTO a VALUES (1); DELETE FROM a;\n",
      statements: ["INSERT INTO a VALUES (1); DELETE FROM a;"],
    },
    {
      case: "a comment marker inside quotes still cuts the line",
      script: "INSERT INTO a VALUES ('x--y');\nSELECT 2;\n",
      statements: ["INSERT INTO a VALUES ('x\nSELECT 2;"],
    },
    {
      case: "a last statement without a semicolon is kept",
      script: "SELECT 1;\nSELECT 2",
      statements: ["SELECT 1;", "SELECT 2"],
    },
  ])("$case", ({ script, statements }) => {
    expect(splitSqlScript(script)).toEqual(statements);
  });

  it("cuts the fourteen scripts into the known statement counts, each ending with a semicolon", () => {
    const split = MIGRATIONS.map(splitSqlScript);
    expect(split.map((statements) => statements.length)).toEqual([
      19, 10, 1, 1, 3, 3, 4, 2, 6, 8, 7, 20, 1, 26,
    ]);
    for (const statement of split.flat()) expect(statement).toMatch(/;$/);
  });
});
