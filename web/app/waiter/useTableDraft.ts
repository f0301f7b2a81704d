// One table's draft: every change stored at once, sending with the retry rule of the draft module.
import { useCallback, useRef, useState } from "react";
import { LanError, tabletFetch } from "../lan/tabletFetch";
import {
  addProduct,
  afterSent,
  changeQty,
  holdUnsent,
  loadDraft,
  nextRound,
  releaseRefused,
  roundBody,
  saveDraft,
  setNote,
  type Draft,
  type MenuProduct,
} from "./waiterDraft";
import type { SentRoundAnswer } from "./waiterTypes";

export const SEND_FAILED = "لم يصل الطلب";

/** No answer, or the desk gave up waiting: the round may have been stored all the same. */
const fateUnknown = (failure: unknown) =>
  !(failure instanceof LanError) || failure.status === 0 || failure.status >= 500;

export type SendOutcome =
  | { kind: "sent"; answer: SentRoundAnswer }
  | { kind: "unpaired" }
  | { kind: "failed" };

export function useTableDraft(tableNo: number) {
  const [draft, setDraftState] = useState<Draft>(() => loadDraft(tableNo));
  const current = useRef(draft);
  const [sending, setSending] = useState(false);
  const [error, setError] = useState("");
  const [failedOnce, setFailedOnce] = useState(Boolean(draft.unsent));

  const setDraft = useCallback(
    (next: Draft) => {
      current.current = next;
      saveDraft(tableNo, next);
      setDraftState(next);
    },
    [tableNo],
  );

  const add = (product: MenuProduct, chosen: readonly string[]) =>
    setDraft(addProduct(current.current, product, chosen));
  const step = (key: string, delta: number) => setDraft(changeQty(current.current, key, delta));
  const note = (key: string, text: string) => setDraft(setNote(current.current, key, text));

  /** Sends the held round first, exactly as it was, then the lines added since. */
  const send = async (): Promise<SendOutcome> => {
    setSending(true);
    setError("");
    let answer: SentRoundAnswer | null = null;
    try {
      for (let round = nextRound(current.current); round; round = nextRound(current.current)) {
        try {
          answer = await tabletFetch<SentRoundAnswer>("/lan/api/table/send", {
            method: "POST",
            body: roundBody(tableNo, round),
          });
        } catch (failure) {
          if (failure instanceof LanError && failure.code === "UNPAIRED")
            return { kind: "unpaired" };
          setDraft(
            fateUnknown(failure) ? holdUnsent(current.current) : releaseRefused(current.current),
          );
          setFailedOnce(true);
          setError((failure instanceof Error && failure.message) || SEND_FAILED);
          return { kind: "failed" };
        }
        setDraft(afterSent(current.current, round));
      }
      setFailedOnce(false);
      return answer ? { kind: "sent", answer } : { kind: "failed" };
    } finally {
      setSending(false);
    }
  };

  return { draft, add, step, note, send, sending, error, failedOnce };
}
