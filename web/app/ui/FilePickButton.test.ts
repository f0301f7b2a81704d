import { readdirSync, readFileSync } from "node:fs";
import { dirname, join, relative } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";

const appFolder = join(dirname(fileURLToPath(import.meta.url)), "..");

function screenSources(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return screenSources(path);
    return entry.name.endsWith(".tsx") && !entry.name.includes(".test.") ? [path] : [];
  });
}

describe("file inputs", () => {
  it("are all the hidden input of the Arabic pick button, never the engine's labelled one", () => {
    const withRawInput = screenSources(appFolder)
      .filter((path) => !path.endsWith("FilePickButton.tsx"))
      .filter((path) => /type=["{]+file/.test(readFileSync(path, "utf8")))
      .map((path) => relative(appFolder, path));
    expect(withRawInput).toEqual([]);
    expect(readFileSync(join(appFolder, "ui/FilePickButton.tsx"), "utf8")).toMatch(
      /<input type="file"[^>]* hidden /,
    );
  });
});
