import { useState } from "react";
import { desktopCall } from "../../boot/desktopCall";
import type { JoinFields } from "./JoinTillForm";
import type { AuthStatus } from "./signInStatus";
import { failureMessage } from "./signInText";
import type { SignInFeedback } from "./useSignInFeedback";

const EMPTY_JOIN: JoinFields = { address: "", code: "", name: "" };

/** Joining this device to a working shop as an extra till, before any setup. */
export function useJoinFlow(
  { setError, setBusy }: SignInFeedback,
  keepStatus: (answer: AuthStatus) => void,
) {
  const [open, setOpen] = useState(false);
  const [fields, setFields] = useState<JoinFields>(EMPTY_JOIN);

  const show = (shown: boolean) => {
    setOpen(shown);
    setError("");
  };

  const submit = async () => {
    setError("");
    setBusy(true);
    try {
      await desktopCall("link.join", {
        address: fields.address,
        code: fields.code,
        name: fields.name,
      });
      keepStatus(await desktopCall("auth.status", {}));
      setOpen(false);
    } catch (failure) {
      setError(failureMessage(failure, "تعذّر الربط"));
    } finally {
      setBusy(false);
    }
  };

  return { open, fields, setFields, openJoin: () => show(true), back: () => show(false), submit };
}
