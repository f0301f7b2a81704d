// The screens' own sources, for the tests that check what every screen draws: each .tsx file of
// app/ and boot/ but the tests and their helpers.
import { readdirSync, readFileSync } from "node:fs";
import { join, relative } from "node:path";
import { fileURLToPath } from "node:url";
import ts from "typescript";

export const webDir = fileURLToPath(new URL("..", import.meta.url));

/** Every file below `folder` whose name matches `pattern`, installed packages left out. */
export function filesUnder(folder: string, pattern: RegExp): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return entry.name === "node_modules" ? [] : filesUnder(path, pattern);
    return pattern.test(entry.name) ? [path] : [];
  });
}

export interface ScreenSource {
  /** The path from the web folder, as failures name it. */
  file: string;
  text: string;
  parsed: ts.SourceFile;
}

export function screenSources(): ScreenSource[] {
  return [
    ...filesUnder(join(webDir, "app"), /\.tsx$/),
    ...filesUnder(join(webDir, "boot"), /\.tsx$/),
  ]
    .filter((path) => !path.endsWith(".test.tsx") && !path.includes("/testing/"))
    .map((path) => {
      const text = readFileSync(path, "utf8");
      return {
        file: relative(webDir, path),
        text,
        parsed: ts.createSourceFile(path, text, ts.ScriptTarget.Latest, true, ts.ScriptKind.TSX),
      };
    });
}
