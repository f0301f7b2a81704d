import { desktopCall } from "../../boot/desktopCall";
import { restoredText, restoreQuestion } from "../shared/backupCopyText";
import { confirmAction } from "../ui/dialogs/dialogQueue";
import type { AuthStatus } from "./signInStatus";
import { failureMessage } from "./signInText";
import type { SignInFeedback } from "./useSignInFeedback";

export const SIGN_IN_AS_USUAL = "سجّل الدخول برمزك المعتاد.";

/**
 * Restoring a backup from an earlier device before setup: the file picked, what it holds named in
 * the confirmation, then the restore; picking no file or saying no changes nothing.
 */
export function useRestoreFlow(
  { setError, setNotice, setBusy }: SignInFeedback,
  keepStatus: (answer: AuthStatus) => void,
) {
  return async () => {
    setError("");
    setNotice("");
    setBusy(true);
    try {
      const picked = await desktopCall("pickBackupFile", {});
      if (picked === null) return;
      const confirmed = await confirmAction(restoreQuestion(picked.copy), {
        confirm: "استعادة",
        danger: true,
      });
      if (!confirmed) return;
      const restored = await desktopCall("restoreFromFile", { path: picked.path });
      if (restored === null) return;
      keepStatus(await desktopCall("auth.status", {}));
      // The sign-in that follows is the restored shop's: it says so, and what the copy holds.
      setNotice(restoredText(restored.copy ?? picked.copy, SIGN_IN_AS_USUAL));
    } catch (failure) {
      setError(failureMessage(failure, "تعذّرت الاستعادة"));
    } finally {
      setBusy(false);
    }
  };
}
