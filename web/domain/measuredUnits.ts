// Units sold by weight or volume: their amount is typed (a waiter's phone steps it by halves) and
// may be fractional; every other unit is counted in whole pieces.
const MEASURED_UNITS: ReadonlySet<string> = new Set(["كيلو", "لتر"]);

export function isMeasured(unit: string | null | undefined): boolean {
  return MEASURED_UNITS.has(unit ?? "");
}

/** The pieces of a round, as the till and the waiter's phone count them: a measured line is one. */
export function roundPieces(lines: ReadonlyArray<{ unit?: string; qty: number }>): number {
  return lines.reduce((sum, line) => sum + (isMeasured(line.unit) ? 1 : line.qty), 0);
}
