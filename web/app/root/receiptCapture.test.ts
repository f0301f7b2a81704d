import { describe, expect, it } from "vitest";
import { invoiceCode } from "../../domain/sales/invoiceCode";
import { blockReloadKey, createReceiptCapture, type KeyLike } from "./receiptCapture";

const CODE = invoiceCode({ id: "INV-1001-K3Z", number: 1001 });

function key(name: string, mods: Partial<KeyLike & { timeStamp: number }> = {}) {
  const event = {
    key: name,
    timeStamp: 0,
    ctrlKey: false,
    altKey: false,
    metaKey: false,
    prevented: false,
    stopped: false,
    ...mods,
  } as KeyLike & {
    timeStamp: number;
    prevented: boolean;
    stopped: boolean;
  };
  event.preventDefault = () => (event.prevented = true);
  event.stopPropagation = () => (event.stopped = true);
  return event;
}

function typeKeys(text: string, gapMs: number, extra: Array<ReturnType<typeof key>> = []) {
  const found: string[] = [];
  let clock = 1000;
  const capture = createReceiptCapture((code) => found.push(code));
  for (const ch of text) {
    clock += gapMs;
    capture(key(ch, { timeStamp: clock }));
  }
  for (const event of extra) {
    event.timeStamp = clock;
    capture(event);
  }
  clock += gapMs;
  const enter = key("Enter", { timeStamp: clock });
  capture(enter);
  return { found, enter };
}

describe("receipt codes typed by a scanner", () => {
  it("takes a fast burst ending in Enter and swallows that Enter", () => {
    const { found, enter } = typeKeys(CODE, 10);
    expect(found).toEqual([CODE]);
    expect(enter.prevented && enter.stopped).toBe(true);
  });

  it("reads Arabic-Indic digits like Latin ones", () => {
    const arabic = CODE.replace(/[0-9]/g, (d) => String.fromCharCode(0x0660 + Number(d)));
    expect(typeKeys(arabic, 10).found).toEqual([CODE]);
  });

  it("ignores the same digits typed by hand, and lets the Enter through", () => {
    const { found, enter } = typeKeys(CODE, 120);
    expect(found).toEqual([]);
    expect(enter.prevented).toBe(false);
  });

  it("lets Enter after ordinary typing through", () => {
    const { found, enter } = typeKeys("شاي", 10);
    expect(found).toEqual([]);
    expect(enter.prevented || enter.stopped).toBe(false);
  });

  it("skips keys with longer names and keys pressed with Ctrl", () => {
    expect(typeKeys(CODE, 10, [key("Shift"), key("5", { ctrlKey: true })]).found).toEqual([CODE]);
  });
});

describe("reload keys", () => {
  it.each<[string, Partial<KeyLike>, boolean]>([
    ["F5", {}, true],
    ["r", { ctrlKey: true }, true],
    ["R", { ctrlKey: true }, true],
    ["r", { metaKey: true }, true],
    ["r", {}, false],
    ["F6", {}, false],
  ])("%s %j blocked: %s", (name, mods, blocked) => {
    const event = key(name, mods);
    blockReloadKey(event as unknown as KeyboardEvent);
    expect(event.prevented).toBe(blocked);
  });
});
