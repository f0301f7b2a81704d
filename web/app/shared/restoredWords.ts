// The words of a restore outlive the reload that follows it, so the sign-in screen of the restored
// shop says them again: a toast of under a second is not time to read which copy came back.
const KEY = "dafrel.restored-words";

export function keepRestoredWords(text: string): void {
  try {
    sessionStorage.setItem(KEY, text);
  } catch (error) {
    console.warn("[dafrel] the restore's words are not kept across the reload", error);
  }
}

/** The kept words, once; empty when there are none. */
export function takeRestoredWords(): string {
  try {
    const text = sessionStorage.getItem(KEY) ?? "";
    sessionStorage.removeItem(KEY);
    return text;
  } catch {
    return "";
  }
}
