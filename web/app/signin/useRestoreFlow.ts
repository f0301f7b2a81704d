import { desktopCall } from "../../boot/desktopCall";
import type { AuthStatus } from "./signInStatus";
import { failureMessage } from "./signInText";
import type { SignInFeedback } from "./useSignInFeedback";

export const RESTORED_NOTICE = "تمت الاستعادة. سجّل الدخول برمزك المعتاد.";

/** Restoring a backup from an earlier device before setup; picking no file changes nothing. */
export function useRestoreFlow(
  { setError, setNotice, setBusy }: SignInFeedback,
  keepStatus: (answer: AuthStatus) => void,
) {
  return async () => {
    setError("");
    setNotice("");
    setBusy(true);
    try {
      const restored = await desktopCall("restoreFromFile", {});
      if (restored === null) return;
      keepStatus(await desktopCall("auth.status", {}));
      // The sign-in that follows is the restored shop's: it says so rather than change silently.
      setNotice(RESTORED_NOTICE);
    } catch (failure) {
      setError(failureMessage(failure, "تعذّرت الاستعادة"));
    } finally {
      setBusy(false);
    }
  };
}
