import { useState } from "react";
import { callOperation, desktopCall } from "../../boot/desktopCall";
import type { JoinFields } from "./JoinTillForm";
import type { AuthStatus } from "./signInStatus";
import { failureMessage } from "./signInText";
import type { SignInFeedback } from "./useSignInFeedback";

const EMPTY_JOIN: JoinFields = { address: "", code: "", name: "" };

// The till link arrives with the linked-till subsystem; until then the backend answers UNKNOWN_OP.
const LINK_JOIN = "link.join";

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
      await callOperation(LINK_JOIN, {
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
