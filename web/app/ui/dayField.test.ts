import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";

const APP = join(__dirname, "..");

function screenSources(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return screenSources(path);
    return entry.name.endsWith(".tsx") && !entry.name.endsWith(".test.tsx") ? [path] : [];
  });
}

describe("date fields", () => {
  it("every date field of the screens reads left to right in year-month-day order", () => {
    // The shared attributes come right after the type, so a field without them stands out.
    const fields = screenSources(APP).flatMap((path) =>
      [...readFileSync(path, "utf8").matchAll(/type="date"(\s*\{\.\.\.DAY_FIELD\})?/g)].map(
        (match) => ({ path: path.slice(APP.length + 1), shared: match[1] !== undefined }),
      ),
    );
    expect(fields.length).toBeGreaterThan(0);
    expect(fields.filter(({ shared }) => !shared)).toEqual([]);
  });
});
