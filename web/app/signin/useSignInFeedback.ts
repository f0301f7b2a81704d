import { useState } from "react";

/** The one error line, the one note of a success, and the busy flag that every sign-in flow shares. */
export function useSignInFeedback() {
  const [error, setError] = useState("");
  const [notice, setNotice] = useState("");
  const [busy, setBusy] = useState(false);
  return { error, setError, notice, setNotice, busy, setBusy };
}

export type SignInFeedback = ReturnType<typeof useSignInFeedback>;
