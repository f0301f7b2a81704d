/** The period report on the receipt printer's width, as drawing steps from its text lines. */
import type { ReportLine } from "../reports/reportLines";
import { Painter, type DrawnPage, type FontWeight, type Measure } from "./drawOps";

const INK = "#000000";

export function reportGeometry(paperDots: number) {
  const narrow = paperDots < 576;
  const margin = narrow ? 10 : 18;
  const base = narrow ? 20 : 24;
  return { margin, base, title: base + 6, head: base + 1, note: base - 3, pair: base };
}

function lineSize(line: ReportLine, g: ReturnType<typeof reportGeometry>): number {
  if (line.kind === "title") return g.title;
  if (line.kind === "head") return g.head;
  if (line.kind === "note") return g.note;
  return g.pair;
}

function lineHeight(line: ReportLine, g: ReturnType<typeof reportGeometry>): number {
  return line.kind === "gap" ? Math.round(0.7 * g.base) : Math.round(1.5 * lineSize(line, g));
}

/** The sizes and weights the report writes in, for the page's font loader. */
export function reportFonts(paperDots: number): Array<[FontWeight, number]> {
  const g = reportGeometry(paperDots);
  return [g.title, g.head, g.note, g.pair].flatMap(
    (size): Array<[FontWeight, number]> => [
      [400, size],
      [700, size],
    ],
  );
}

export function reportPage(
  lines: readonly ReportLine[],
  paperDots: number,
  measure: Measure,
): DrawnPage {
  const g = reportGeometry(paperDots);
  const width = paperDots;
  const inner = width - 2 * g.margin;
  const p = new Painter(measure, INK);
  const height = 2 * g.margin + lines.reduce((sum, line) => sum + lineHeight(line, g), 0);
  p.rect(0, 0, width, height, "#FFFFFF");
  let top = g.margin;
  for (const line of lines) {
    const tall = lineHeight(line, g);
    const middle = top + tall / 2;
    const size = lineSize(line, g);
    if (line.kind === "title" || line.kind === "note") {
      const weight = line.kind === "title" ? 700 : 400;
      p.text(line.text ?? "", width / 2, middle, {
        size,
        weight,
        align: "center",
        maxWidth: inner,
      });
    } else if (line.kind === "head") {
      p.text(line.text ?? "", width - g.margin, middle, { size, weight: 700, maxWidth: inner });
      p.rect(g.margin, top + tall - 3 - 2, inner, 2);
    } else if (line.kind === "pair") {
      const weight = line.strong ? 700 : 400;
      const value = line.value ?? "";
      p.text(value, g.margin, middle, { size, weight, align: "left" });
      const room = inner - p.width(value, weight, size) - 14;
      p.text(line.label ?? "", width - g.margin, middle, { size, weight, maxWidth: room });
    }
    top += tall;
  }
  return { width, height, ops: p.ops };
}
