import { desktopCall } from "../../boot/desktopCall";
import type { AuthStatus } from "./signInStatus";
import { failureMessage } from "./signInText";
import type { SignInFeedback } from "./useSignInFeedback";

/** Restoring a backup from an earlier device before setup; picking no file changes nothing. */
export function useRestoreFlow(
  { setError, setBusy }: SignInFeedback,
  keepStatus: (answer: AuthStatus) => void,
) {
  return async () => {
    setError("");
    setBusy(true);
    try {
      const restored = await desktopCall("restoreFromFile", {});
      if (restored !== null) keepStatus(await desktopCall("auth.status", {}));
    } catch (failure) {
      setError(failureMessage(failure, "تعذّرت الاستعادة"));
    } finally {
      setBusy(false);
    }
  };
}
