/**
 * Documents are computed as a list of drawing steps over a measuring function, then replayed on a
 * canvas by the page; the steps are plain values, so layouts are tested without an engine.
 */
import { graphemes } from "./textWrap";

export const CANVAS_FONT = "'IBM Plex Sans Arabic', 'Segoe UI', Tahoma, Arial, sans-serif";

export type FontWeight = 400 | 600 | 700;

export const canvasFont = (weight: FontWeight, size: number): string =>
  `${weight} ${size}px ${CANVAS_FONT}`;

/** The width of a text in a canvas font, as the engine measures it. */
export type Measure = (text: string, font: string) => number;

export type DrawOp =
  | { kind: "rect"; x: number; y: number; w: number; h: number; color: string }
  | { kind: "frame"; x: number; y: number; w: number; h: number; line: number; color: string }
  | {
      kind: "text";
      text: string;
      /** The anchor; the text's middle line stands at y. */
      x: number;
      y: number;
      font: string;
      color: string;
      align: "left" | "right" | "center";
      direction: "rtl" | "ltr";
    };

/** One picture: its size and what is drawn on it over white. */
export interface DrawnPage {
  width: number;
  height: number;
  ops: DrawOp[];
}

const ELLIPSIS = "…";

/** The text, or its longest beginning of whole letters that fits with "…" after it. */
export function fitText(text: string, maxWidth: number, font: string, measure: Measure): string {
  if (measure(text, font) <= maxWidth) return text;
  const chars = graphemes(text);
  let low = 0;
  let high = chars.length;
  while (low < high) {
    const mid = Math.ceil((low + high) / 2);
    const candidate = chars.slice(0, mid).join("").trimEnd() + ELLIPSIS;
    if (measure(candidate, font) <= maxWidth) low = mid;
    else high = mid - 1;
  }
  return chars.slice(0, low).join("").trimEnd() + ELLIPSIS;
}

export interface TextStyle {
  size: number;
  weight?: FontWeight;
  color?: string;
  align?: "left" | "right" | "center";
  ltr?: boolean;
  /** Longer text is cut and ends with "…". */
  maxWidth?: number;
}

/** Collects the drawing steps of one picture. */
export class Painter {
  readonly ops: DrawOp[] = [];
  constructor(
    readonly measure: Measure,
    private readonly ink: string,
  ) {}

  rect(x: number, y: number, w: number, h: number, color = this.ink): void {
    this.ops.push({ kind: "rect", x, y, w, h, color });
  }

  frame(x: number, y: number, w: number, h: number, line: number, color = this.ink): void {
    this.ops.push({ kind: "frame", x, y, w, h, line, color });
  }

  /** Writes the text (cut to its width when asked); nothing for an empty text. */
  text(text: string, x: number, y: number, style: TextStyle): void {
    if (!text) return;
    const font = canvasFont(style.weight ?? 400, style.size);
    const shown = style.maxWidth ? fitText(text, style.maxWidth, font, this.measure) : text;
    this.ops.push({
      kind: "text",
      text: shown,
      x,
      y,
      font,
      color: style.color ?? this.ink,
      align: style.align ?? "right",
      direction: style.ltr ? "ltr" : "rtl",
    });
  }

  width(text: string, weight: FontWeight, size: number): number {
    return this.measure(text, canvasFont(weight, size));
  }
}
