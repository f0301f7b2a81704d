import { fileURLToPath } from "node:url";
import { build, type Rollup } from "vite";
import { describe, expect, it } from "vitest";

const webDir = fileURLToPath(new URL("..", import.meta.url));

async function buildStyleSheet(): Promise<Rollup.OutputAsset[]> {
  const result = (await build({
    root: webDir,
    configFile: `${webDir}vite.config.ts`,
    logLevel: "silent",
    build: { write: false, rollupOptions: { input: { styles: `${webDir}styles/index.css` } } },
  })) as Rollup.RollupOutput;
  return result.output.filter((item): item is Rollup.OutputAsset => item.type === "asset");
}

function fontFaces(css: string): string[] {
  return css.match(/@font-face\{[^}]*\}/g) ?? [];
}

describe("interface font in the build", () => {
  it("ships the Arabic, Latin and Latin-extended faces as files and embeds the Cyrillic-extended ones", async () => {
    const assets = await buildStyleSheet();
    const fontFiles = assets
      .map((asset) => asset.fileName)
      .filter((name) => /\.woff2?$/.test(name));
    const css = assets
      .filter((asset) => asset.fileName.endsWith(".css"))
      .map((asset) => String(asset.source))
      .join("");

    for (const weight of [400, 500, 600, 700]) {
      for (const subset of ["arabic", "latin", "latin-ext"]) {
        for (const format of ["woff2", "woff"]) {
          const pattern = new RegExp(
            `ibm-plex-sans-arabic-${subset}-${weight}-normal-[\\w-]+\\.${format}$`,
          );
          expect(
            fontFiles.filter((name) => pattern.test(name)),
            `${subset} ${weight} ${format}`,
          ).toHaveLength(1);
        }
      }
    }
    expect(fontFiles).toHaveLength(24);
    expect(fontFiles.some((name) => name.includes("cyrillic"))).toBe(false);

    const faces = fontFaces(css);
    expect(faces).toHaveLength(16);
    const cyrillic = faces.filter((face) => face.includes("U+0460-052F"));
    expect(cyrillic).toHaveLength(4);
    for (const face of cyrillic) {
      expect(face).toMatch(/url\(data:font\/woff2;base64,[^)]+\) format\("woff2"\)/);
      expect(face).toMatch(/url\(data:font\/woff;base64,[^)]+\) format\("woff"\)/);
    }
    for (const face of faces) {
      expect(face).toContain("font-display:swap");
      expect(face).toMatch(/font-family:"?IBM Plex Sans Arabic"?;/);
    }
    expect(faces.filter((face) => face.includes("data:"))).toHaveLength(4);
  }, 60_000);
});
