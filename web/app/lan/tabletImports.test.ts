// A tablet opens the page over plain http at a LAN address, which is no secure context: there
// crypto.subtle and crypto.randomUUID do not exist. The tablet's screens and everything they
// import at run time must do without them.
import { readFileSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { describe, expect, it } from "vitest";

const ENTRIES = ["app/lan/LanKitchen.tsx", "app/waiter/WaiterApp.tsx"];
const ROOT = resolve(__dirname, "../..");

function runtimeImports(file: string): string[] {
  const source = readFileSync(file, "utf8");
  const found: string[] = [];
  for (const match of source.matchAll(/^import\s+(?!type\b)[^"']*?["'](\.[^"']+)["']/gm)) {
    const spec = match[1]!;
    if (spec.endsWith(".css")) continue;
    const base = resolve(dirname(file), spec);
    const candidate = [".ts", ".tsx", "/index.ts"]
      .map((ext) => base + ext)
      .find((path) => {
        try {
          readFileSync(path);
          return true;
        } catch {
          return false;
        }
      });
    if (candidate) found.push(candidate);
  }
  return found;
}

function closure(entries: string[]): Set<string> {
  const seen = new Set<string>();
  const queue = entries.map((entry) => resolve(ROOT, entry));
  while (queue.length > 0) {
    const file = queue.pop()!;
    if (seen.has(file)) continue;
    seen.add(file);
    queue.push(...runtimeImports(file));
  }
  return seen;
}

describe("tablet code", () => {
  const files = closure(ENTRIES);

  it("reaches the kitchen display and the client through its imports", () => {
    const names = [...files].map((file) => file.slice(ROOT.length + 1));
    expect(names).toEqual(
      expect.arrayContaining([
        "app/kitchen/KitchenDisplay.tsx",
        "app/lan/tabletFetch.ts",
        "app/waiter/useTableDraft.ts",
      ]),
    );
  });

  it.each(["crypto.subtle", "randomUUID"])("never uses %s", (word) => {
    const users = [...files].filter((file) => readFileSync(file, "utf8").includes(word));
    expect(users).toEqual([]);
  });

  // The build lowers syntax for the tablets' browsers but adds no library calls: these came after
  // Safari 15.0, which older iPads keep.
  it.each([".at(", "structuredClone", "Object.hasOwn", "findLast", "toSorted", "toReversed"])(
    "calls no %s, which an iPad on iOS 15.0 lacks",
    (word) => {
      const users = [...files].filter((file) => readFileSync(file, "utf8").includes(word));
      expect(users).toEqual([]);
    },
  );
});
