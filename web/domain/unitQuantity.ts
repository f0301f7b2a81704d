// A quantity in its unit as a sentence says it: a weight or a volume as a figure with its unit,
// pieces, boxes and cartons counted with their noun, another unit after its figure.
import { BOXES, CARTONS, type CountedNoun, countedText, PIECES } from "./countedNoun";
import { isMeasured } from "./measuredUnits";

const COUNTED_UNITS: ReadonlyMap<string, CountedNoun> = new Map([
  ["", PIECES],
  ["قطعة", PIECES],
  ["علبة", BOXES],
  ["كرتون", CARTONS],
]);

const figure = (n: number) => n.toLocaleString("en-US", { maximumFractionDigits: 3 });

/** "1.25 كيلو", "قطعتان", "11 قطعة", "3 علب", "4 ربطة". */
export function unitQuantityText(qty: number, unit: string | null | undefined): string {
  const name = (unit ?? "").trim();
  if (isMeasured(name)) return `${figure(qty)} ${name}`;
  const noun = COUNTED_UNITS.get(name);
  if (noun) return countedText(qty, noun);
  return `${figure(qty)} ${name}`;
}
