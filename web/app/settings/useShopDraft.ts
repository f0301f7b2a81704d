import { useEffect, useRef, useState } from "react";
import { isPlainObject } from "../../domain/json";

/** A record's content as text with its keys in order, so the same values compare equal. */
function contentOf(value: unknown): string {
  return JSON.stringify(value, (_key, member: unknown) =>
    isPlainObject(member)
      ? Object.fromEntries(Object.entries(member).sort(([a], [b]) => a.localeCompare(b)))
      : member,
  );
}

/**
 * The settings form's working copy of the loaded shop. A busy main till reloads its data every
 * few seconds; the copy is only replaced when the shop's content really changed, so a reload
 * that brings the same values keeps what the owner is typing. Until the first load answers the
 * form stands on a stand-in record (`loaded` false); what was typed over it stays when the
 * loaded shop arrives.
 */
export function useShopDraft<T extends object>(shop: T, loaded: boolean) {
  const [draft, setDraft] = useState<T>(shop);
  const takenFrom = useRef(contentOf(shop));
  const takenLoaded = useRef(loaded);
  const typed = useRef<Partial<T>>({});
  const content = contentOf(shop);
  useEffect(() => {
    if (content === takenFrom.current) return;
    const kept = takenLoaded.current ? {} : typed.current;
    takenFrom.current = content;
    takenLoaded.current = loaded;
    typed.current = kept;
    setDraft({ ...shop, ...kept });
    // The content text stands for the shop: a new object with the same values is no change.
  }, [content]);
  const change = (patch: Partial<T>) => {
    typed.current = { ...typed.current, ...patch };
    setDraft((before) => ({ ...before, ...patch }));
  };
  return { draft, change };
}
