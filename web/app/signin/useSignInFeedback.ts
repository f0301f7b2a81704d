import { useState } from "react";

/** The one error line and the busy flag that every sign-in flow shares. */
export function useSignInFeedback() {
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);
  return { error, setError, busy, setBusy };
}

export type SignInFeedback = ReturnType<typeof useSignInFeedback>;
