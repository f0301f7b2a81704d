import { describe, expect, it } from "vitest";
import { type PosKeyState, posShortcut } from "./posShortcuts";

const idle: PosKeyState = { dialogOpen: false, typing: false, canPay: true, lastLineCounted: true };
const press = (key: string, mods: { ctrl?: boolean; meta?: boolean } = {}) => ({
  key,
  ctrlKey: mods.ctrl ?? false,
  metaKey: mods.meta ?? false,
  altKey: false,
});

describe("sales screen keys", () => {
  it.each<[string, ReturnType<typeof press>, Partial<PosKeyState>, string | null, boolean]>([
    ["F1 opens the shortcuts", press("F1"), {}, "shortcuts", true],
    ["F1 over a dialog opens nothing", press("F1"), { dialogOpen: true }, null, true],
    ["F9 over a dialog is the dialog's", press("F9"), { dialogOpen: true }, null, false],
    ["F9 pays cash", press("F9"), {}, "payCash", true],
    [
      "F9 with an empty cart does nothing but is still taken",
      press("F9"),
      { canPay: false },
      null,
      true,
    ],
    ["F10 sells on credit", press("F10"), {}, "payDebt", true],
    ["F7 pays by wallet", press("F7"), {}, "payWallet", true],
    ["F6 browses", press("F6"), {}, "browse", true],
    ["PageUp browses", press("PageUp"), {}, "browse", true],
    ["F6 browses while typing too", press("F6"), { typing: true }, "browse", true],
    ["F8 resumes", press("F8"), {}, "resume", true],
    ["F11 starts a new customer", press("F11"), {}, "newCustomer", true],
    ["Ctrl+N starts a new customer", press("n", { ctrl: true }), {}, "newCustomer", true],
    ["Meta+P prints", press("P", { meta: true }), {}, "print", true],
    ["Ctrl+F goes to the search", press("f", { ctrl: true }), {}, "focusSearch", true],
    ["Ctrl+Enter pays cash", press("Enter", { ctrl: true }), {}, "payCash", true],
    [
      "Ctrl+Enter in the notes field stays there",
      press("Enter", { ctrl: true }),
      { typing: true },
      null,
      false,
    ],
    ["+ raises the last line", press("+"), {}, "qtyUp", true],
    ["- while typing is a minus", press("-"), { typing: true }, null, false],
    ["+ on a weighed line is left alone", press("+"), { lastLineCounted: false }, null, false],
    ["a letter is nobody's", press("a"), {}, null, false],
  ])("%s", (_label, event, state, action, prevent) => {
    expect(posShortcut(event, { ...idle, ...state })).toEqual({ action, prevent });
  });
});
