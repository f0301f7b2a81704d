import { useState } from "react";
import { takeRestoredWords } from "../shared/restoredWords";

/** The one error line, the one note of a success, and the busy flag that every sign-in flow shares. */
export function useSignInFeedback() {
  const [error, setError] = useState("");
  // A restore from the device panel reloads the page; its words are the first notice here.
  const [notice, setNotice] = useState(takeRestoredWords);
  const [busy, setBusy] = useState(false);
  return { error, setError, notice, setNotice, busy, setBusy };
}

export type SignInFeedback = ReturnType<typeof useSignInFeedback>;
