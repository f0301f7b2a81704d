import { describe, expect, it } from "vitest";
import {
  canSaveDraft,
  draftSums,
  emptyLine,
  linesToPost,
  unbalancedBy,
  withSide,
  type DraftLine,
} from "./journalDraft";

const line = (account: string, debit: number, credit: number): DraftLine => ({
  account,
  debit,
  credit,
});

describe("the journal entry form's lines", () => {
  it("clears the credit when a debit is typed, and the debit when a credit is", () => {
    expect(withSide(line("12", 0, 200), "debit", 500)).toEqual(line("12", 500, 0));
    expect(withSide(line("12", 500, 0), "credit", 75.5)).toEqual(line("12", 0, 75.5));
    expect(withSide(line("12", 500, 0), "debit", -3)).toEqual(line("12", 0, 0));
  });

  it("sums in hundredths", () => {
    expect(draftSums([line("a", 0.1, 0), line("b", 0.2, 0), line("c", 0, 0.3)])).toEqual({
      debit: 0.3,
      credit: 0.3,
    });
  });

  it.each([
    ["balanced", "إيداع", [line("12", 500, 0), line("31", 0, 500)], true, null],
    ["a blank memo", "  ", [line("12", 500, 0), line("31", 0, 500)], false, null],
    ["unbalanced", "إيداع", [line("12", 500, 0), line("31", 0, 450)], false, 50],
    ["nothing on the debit side", "إيداع", [emptyLine(), line("31", 0, 500)], false, null],
    ["an amount without account", "إيداع", [line("12", 500, 0), line("", 0, 500)], false, null],
    [
      "an empty line without account",
      "إيداع",
      [line("12", 500, 0), line("31", 0, 500), emptyLine()],
      true,
      null,
    ],
    [
      "off by less than half a hundredth",
      "x",
      [line("12", 0.004, 0), line("31", 0, 0)],
      false,
      null,
    ],
  ])("%s: saving %s, difference %j", (_case, memo, lines, saves, difference) => {
    expect(canSaveDraft(memo, lines)).toBe(saves);
    expect(unbalancedBy(lines)).toBe(difference);
  });

  it("sends only the lines with an amount", () => {
    expect(linesToPost([line("12", 500, 0), emptyLine(), line("31", 0, 500)])).toEqual([
      line("12", 500, 0),
      line("31", 0, 500),
    ]);
  });
});
