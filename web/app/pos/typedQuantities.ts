// Cart-line quantities being typed that say no quantity yet (empty, "0.", a refused text): the
// line keeps its last quantity meanwhile, and the sale waits until the text is one. Kept above
// the page, for each user, beside the cart it belongs to.
import { useCallback, useSyncExternalStore } from "react";
import { modifiersKey } from "../shared/modifiers";
import type { CartLine } from "./cartLines";

/** For each user, the lines whose typed quantity is not one yet, with their names, in order. */
const unfinished = new Map<string, Map<string, string>>();
const listeners = new Set<() => void>();

/** A cart holds each product with the same modifiers on one line, so this names the line. */
export function typedLineKey(line: Pick<CartLine, "product_id" | "modifiers">): string {
  return `${line.product_id}\n${modifiersKey(line.modifiers)}`;
}

/** The name of the first line whose quantity is being typed and is no quantity yet, else null. */
export function unfinishedQuantity(userKey: string): string | null {
  const lines = unfinished.get(userKey);
  return lines && lines.size > 0 ? lines.values().next().value! : null;
}

/** Notes the line's typed quantity as not one yet (with the line's name), or as done (null). */
export function noteTypedQuantity(userKey: string, lineKey: string, name: string | null): void {
  const lines = unfinished.get(userKey) ?? new Map<string, string>();
  if ((lines.get(lineKey) ?? null) === name) return;
  if (name === null) lines.delete(lineKey);
  else lines.set(lineKey, name);
  unfinished.set(userKey, lines);
  for (const listener of listeners) listener();
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** The words the sale waits with while a quantity is being typed. */
export function quantityWaitText(name: string): string {
  return `أكمل كتابة كمية ${name} قبل الدفع`;
}

/** This user's first unfinished quantity, as the pay buttons wait for it. */
export function useUnfinishedQuantity(userKey: string): string | null {
  const read = useCallback(() => unfinishedQuantity(userKey), [userKey]);
  return useSyncExternalStore(subscribe, read, read);
}
