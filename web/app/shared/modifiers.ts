import { makeId } from "./makeId";

/** An extra offered with a product, or a kitchen note (note true, price 0). */
export interface Modifier {
  id: string;
  name: string;
  price: number;
  note?: boolean;
}

const asList = (modifiers: readonly Modifier[] | null | undefined): readonly Modifier[] =>
  Array.isArray(modifiers) ? modifiers : [];

/** One modifier a line, "name=price"; a missing, unreadable or negative price is 0. */
export function parseModifiersText(text: string): Modifier[] {
  return text
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter((line) => line !== "")
    .map((line) => {
      const [name, priceText] = line.split("=");
      const price = Number((priceText ?? "").trim());
      return {
        id: makeId("MOD"),
        name: name.trim(),
        price: Number.isFinite(price) && price > 0 ? price : 0,
      };
    })
    .filter((modifier) => modifier.name !== "");
}

export function modifiersToText(modifiers: readonly Modifier[] | null | undefined): string {
  return asList(modifiers)
    .map((modifier) => `${modifier.name}=${modifier.price ?? 0}`)
    .join("\n");
}

/** Two cart lines of one product merge when their modifiers give the same key. */
export function modifiersKey(modifiers: readonly Modifier[] | null | undefined): string {
  return asList(modifiers)
    .map((modifier) => `${modifier.note ? "note:" : ""}${modifier.name}:${modifier.price ?? 0}`)
    .sort()
    .join("|");
}

export function splitModifiers(modifiers: readonly Modifier[] | null | undefined): {
  extras: string;
  note: string;
} {
  const list = asList(modifiers);
  return {
    extras: list
      .filter((modifier) => !modifier.note)
      .map((modifier) => `+ ${modifier.name}`)
      .join(" · "),
    note: list
      .filter((modifier) => modifier.note)
      .map((modifier) => modifier.name)
      .join("، "),
  };
}

export function modifiersLine(modifiers: readonly Modifier[] | null | undefined): string {
  const { extras, note } = splitModifiers(modifiers);
  return [extras, note && `ملاحظة: ${note}`].filter((part) => part !== "").join(" · ");
}
