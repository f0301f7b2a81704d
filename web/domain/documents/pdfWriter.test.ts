import { describe, expect, it } from "vitest";
import { buildPdf, pageContent } from "./pdfWriter";

// Not a real picture: the writer copies the JPEG's bytes without reading them.
const JPEG = new Uint8Array([0xff, 0xd8, 0xff, 0xe0, 0x00, 0x0a, 0xff, 0xd9]);
const latin1 = (bytes: Uint8Array) => Buffer.from(bytes).toString("latin1");

function objectsAndXref(file: string) {
  const xrefAt = Number(/startxref\n(\d+)\n%%EOF\n$/.exec(file)![1]);
  const table = file.slice(xrefAt).split("trailer")[0];
  const entries = table.split("\n").slice(3, -1);
  return { xrefAt, entries };
}

describe("buildPdf", () => {
  it("writes one page byte for byte", () => {
    const file = latin1(buildPdf([{ jpeg: JPEG, width: 1240, height: 1754 }]));
    const content = "q 595.28 0 0 841.89 0 0.00 cm /Im0 Do Q";
    const body =
      "%PDF-1.4\n%\xc3\xa2\xc3\xa3\xc3\x8f\xc3\x93\n" +
      "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n" +
      "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n" +
      "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 841.89] /Resources << /XObject << /Im0 5 0 R >> >> /Contents 4 0 R >>\nendobj\n" +
      `4 0 obj\n<< /Length ${content.length} >>\nstream\n${content}\nendstream\nendobj\n` +
      "5 0 obj\n<< /Type /XObject /Subtype /Image /Width 1240 /Height 1754 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length 8 >>\nstream\n" +
      latin1(JPEG) +
      "\nendstream\nendobj\n";
    const offsets = [1, 2, 3, 4, 5].map((n) => body.indexOf(`${n} 0 obj\n`));
    expect(file).toBe(
      body +
        "xref\n0 6\n0000000000 65535 f \n" +
        offsets.map((at) => `${String(at).padStart(10, "0")} 00000 n \n`).join("") +
        `trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n${body.length}\n%%EOF\n`,
    );
  });

  it("lists three pages as objects 3, 6 and 9, each entry of the table pointing at its object", () => {
    const pages = [1754, 1754, 900].map((height) => ({ jpeg: JPEG, width: 1240, height }));
    const bytes = buildPdf(pages);
    const file = latin1(bytes);
    expect(file).toContain("<< /Type /Pages /Kids [3 0 R 6 0 R 9 0 R] /Count 3 >>");
    expect(file).toContain("trailer\n<< /Size 12 /Root 1 0 R >>");
    expect(file.match(/\/Type \/Page /g)).toHaveLength(3);
    const { xrefAt, entries } = objectsAndXref(file);
    expect(file.slice(xrefAt, xrefAt + 5)).toBe("xref\n");
    expect(entries).toHaveLength(11);
    entries.forEach((entry, i) => {
      expect(entry).toMatch(/^\d{10} 00000 n $/);
      const at = Number(entry.slice(0, 10));
      expect(file.slice(at, at + `${i + 1} 0 obj\n`.length)).toBe(`${i + 1} 0 obj\n`);
    });
    expect(file).toContain("/Contents 10 0 R");
    expect(file).toContain("/Im0 11 0 R");
  });

  it("refuses no pages", () => {
    expect(() => buildPdf([])).toThrow("no pages");
  });
});

describe("pageContent", () => {
  it.each([
    ["an A4 page image fills the page", 1240, 1754, "q 595.28 0 0 841.89 0 0.00 cm /Im0 Do Q"],
    ["a shorter image stands at the top", 1240, 877, "q 595.28 0 0 421.02 0 420.87 cm /Im0 Do Q"],
    [
      "a taller image is squeezed to the page",
      1240,
      4000,
      "q 595.28 0 0 841.89 0 0.00 cm /Im0 Do Q",
    ],
    ["a label sheet at 300 dpi", 2480, 3508, "q 595.28 0 0 841.89 0 0.00 cm /Im0 Do Q"],
  ])("%s", (_case, width, height, content) => {
    expect(pageContent(width, height)).toBe(content);
  });
});
