// Test helpers: a measure that needs no engine, and readers of drawing steps.
import type { DrawnPage, DrawOp, Measure } from "./drawOps";

/** Half the font size a character: stands in for the engine's measuring. */
export const halfEm: Measure = (text, font) =>
  Array.from(text).length * 0.5 * Number(/(\d+)px/.exec(font)?.[1] ?? 10);

export type TextOp = Extract<DrawOp, { kind: "text" }>;

export const textsOf = (page: DrawnPage): TextOp[] =>
  page.ops.filter((op): op is TextOp => op.kind === "text");

export const textOf = (page: DrawnPage, start: string): TextOp | undefined =>
  textsOf(page).find((op) => op.text.startsWith(start));
