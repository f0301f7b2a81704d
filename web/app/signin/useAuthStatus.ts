import { useEffect, useRef, useState } from "react";
import { desktopCall } from "../../boot/desktopCall";
import type { ShopKind } from "../navigation/businessTypes";
import { localSession, type Session, type SignedInUser } from "./localSession";
import type { SignInFeedback } from "./useSignInFeedback";
import { type AuthStatus, isLinkedStatus, onlyUser } from "./signInStatus";
import { failureMessage } from "./signInText";

/**
 * The backend's sign-in state, asked once when the screen opens: a signed-in user goes straight
 * on; an installation's shop kind is handed to the setup flow.
 */
export function useAuthStatus(
  onLogin: (session: Session) => void,
  { setError }: SignInFeedback,
  onInstallKind: (kind: ShopKind) => void,
) {
  const [status, setStatus] = useState<AuthStatus | null>(null);
  const [user, setUser] = useState<SignedInUser | null>(null);
  const loginRef = useRef(onLogin);
  useEffect(() => {
    loginRef.current = onLogin;
  });
  const installKindRef = useRef(onInstallKind);
  useEffect(() => {
    installKindRef.current = onInstallKind;
  });

  useEffect(() => {
    let live = true;
    desktopCall("auth.status", {})
      .then((answer) => {
        if (!live) return;
        if (answer.user) {
          loginRef.current(localSession(answer.user, isLinkedStatus(answer)));
          return;
        }
        setStatus(answer);
        setUser(onlyUser(answer));
        if (
          !answer.setup_done &&
          (answer.install_kind === "restaurant" || answer.install_kind === "shop")
        ) {
          installKindRef.current(answer.install_kind);
        }
      })
      .catch(
        (failure: unknown) => live && setError(failureMessage(failure, "تعذّر فتح قاعدة البيانات")),
      );
    return () => {
      live = false;
    };
    // Asked once when the screen opens; the root mounts a new screen after each sign-out.
  }, [setError]);

  const keepStatus = (answer: AuthStatus) => {
    setStatus(answer);
    setUser(onlyUser(answer));
  };

  return { status, user, setUser, keepStatus };
}
