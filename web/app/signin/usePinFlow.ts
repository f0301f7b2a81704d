import { useState } from "react";
import { desktopCall } from "../../boot/desktopCall";
import { localSession, type Session, type SignedInUser } from "./localSession";
import { type AuthStatus, isLinkedStatus } from "./signInStatus";
import { failureMessage, MAX_PIN, MIN_PIN } from "./signInText";
import type { SignInFeedback } from "./useSignInFeedback";

interface PinFlowState {
  status: AuthStatus | null;
  user: SignedInUser | null;
  setUser: (user: SignedInUser | null) => void;
}

/** Choosing who works and typing their PIN. */
export function usePinFlow(
  onLogin: (session: Session) => void,
  { setError, busy, setBusy }: SignInFeedback,
  { status, user, setUser }: PinFlowState,
) {
  const [pin, setPin] = useState("");

  const typeDigit = (digit: string) => {
    setError("");
    setPin((typed) => (typed.length >= MAX_PIN ? typed : typed + digit));
  };

  const submit = async () => {
    if (!user || pin.length < MIN_PIN || busy) return;
    setBusy(true);
    try {
      const signedIn = await desktopCall("auth.login", { user_id: user.id, pin });
      onLogin(localSession(signedIn, isLinkedStatus(status)));
    } catch (failure) {
      setError(failureMessage(failure, "الرمز غير صحيح"));
      setPin("");
      setBusy(false);
    }
  };

  return {
    pin,
    typeDigit,
    deleteDigit: () => setPin((typed) => typed.slice(0, -1)),
    submit,
    chooseUser: (chosen: SignedInUser) => {
      setUser(chosen);
      setPin("");
      setError("");
    },
    changeUser: () => {
      setUser(null);
      setPin("");
    },
  };
}
