// What the sales screen says about a user's cart reaches that user: at once while they are signed
// in, else when they sign in again, so one user never reads about another's sale as their own.
// Whoever signs in is told of another user's sale that is still unresolved.
import { useEffect } from "react";
import { formatMoney } from "../format/format";
import type { Session } from "../signin/localSession";
import type { ToastType } from "../ui/useToast";
import { cartsAtWork, type CartEntry } from "./cartMemory";

type Notify = (text: string, type?: ToastType) => void;

interface Word {
  text: string;
  type: ToastType;
}

let hearing: { userKey: string; notify: Notify } | null = null;
const kept = new Map<string, Word[]>();

/** Whose cart the screen shows: the cashier's, else the shop owner's. */
export const cartUserKey = (session: Session): string => session.staff?.id ?? "owner";

export const cartUserName = (session: Session): string =>
  session.staff?.name ?? session.merchant.name;

/** Says a word about this user's cart, now or when they are back. */
export function sayTo(userKey: string, text: string, type: ToastType = "ok"): void {
  if (hearing?.userKey === userKey) {
    hearing.notify(text, type);
    return;
  }
  kept.set(userKey, [...(kept.get(userKey) ?? []), { text, type }]);
}

function saleOutWord({ work, sale }: CartEntry): Word | null {
  if (!sale) return null;
  const what = `بيع ${sale.who} بمبلغ ${formatMoney(sale.total)}`;
  if (work === "sale") return { text: `${what} يُحفظ الآن. لا تبع أصنافه من جديد`, type: "err" };
  if (work === "unsure")
    return {
      text: `لم يصل جواب ${what} وقد يكون حُفظ. لا تبع أصنافه من جديد: يعيد ${sale.who} إرساله حين يدخل`,
      type: "err",
    };
  return null;
}

/** Connects the words to the signed-in user, and tells them what waited for them. */
export function useCartWords(session: Session | null, notify: Notify): void {
  const userKey = session ? cartUserKey(session) : null;
  useEffect(() => {
    if (userKey === null) return;
    hearing = { userKey, notify };
    const others = cartsAtWork()
      .filter(([key]) => key !== userKey)
      .map(([, entry]) => saleOutWord(entry))
      .filter((word): word is Word => word !== null);
    const words = [...(kept.get(userKey) ?? []), ...others];
    kept.delete(userKey);
    if (words.length > 0)
      notify(
        words.map((word) => word.text.replace(/[.\s]+$/, "")).join(". "),
        words.some((word) => word.type === "err") ? "err" : "ok",
      );
    return () => {
      if (hearing?.userKey === userKey) hearing = null;
    };
  }, [userKey, notify]);
}

/** Tests start each case with nothing kept to say. */
export function forgetCartWords(): void {
  kept.clear();
}
