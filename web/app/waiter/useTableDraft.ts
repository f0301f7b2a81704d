// One table's draft: every change stored at once, sending with the retry rule of the draft module.
import { useCallback, useRef, useState } from "react";
import { LanError, tabletFetch } from "../lan/tabletFetch";
import {
  addProduct,
  afterSent,
  changeQty,
  loadDraft,
  releaseRefused,
  roundBody,
  saveDraft,
  setNote,
  startRound,
  type Draft,
  type MenuProduct,
} from "./waiterDraft";
import type { SentRoundAnswer } from "./waiterTypes";

export const SEND_FAILED = "لم يصل الطلب";

/** No answer, or the desk gave up waiting: the round may have been stored all the same. */
const fateUnknown = (failure: unknown) =>
  !(failure instanceof LanError) || failure.status === 0 || failure.status >= 500;

export type SendOutcome =
  | { kind: "sent"; answer: SentRoundAnswer; draftLeft: boolean }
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

  /**
   * Sends the held round first, exactly as it was, then the draft's lines. Each round is held
   * while it is out, so what the waiter adds meanwhile stays in the draft for the next round.
   */
  const send = async (): Promise<SendOutcome> => {
    const atPress = current.current;
    const rounds = (atPress.unsent ? 1 : 0) + (atPress.lines.length > 0 ? 1 : 0);
    setSending(true);
    setError("");
    let answer: SentRoundAnswer | null = null;
    try {
      for (let sent = 0; sent < rounds; sent += 1) {
        const started = startRound(current.current);
        if (!started) break;
        setDraft(started.draft);
        try {
          answer = await tabletFetch<SentRoundAnswer>("/lan/api/table/send", {
            method: "POST",
            body: roundBody(tableNo, started.round),
          });
        } catch (failure) {
          // The desk answered a refusal: nothing was stored, so the round may be mended.
          if (!fateUnknown(failure)) setDraft(releaseRefused(current.current));
          if (failure instanceof LanError && failure.code === "UNPAIRED")
            return { kind: "unpaired" };
          setFailedOnce(true);
          setError((failure instanceof Error && failure.message) || SEND_FAILED);
          return { kind: "failed" };
        }
        setDraft(afterSent(current.current, started.round));
      }
      setFailedOnce(false);
      return answer
        ? { kind: "sent", answer, draftLeft: current.current.lines.length > 0 }
        : { kind: "failed" };
    } finally {
      setSending(false);
    }
  };

  return { draft, add, step, note, send, sending, error, failedOnce };
}
