// Stands where the application root goes: shows the boot's outcome and, once the backend runs,
// which sign-in screen comes first. Setup and the PIN pad are not in this build yet.
import { useEffect, useState } from "react";
import type { BootOutcome } from "../bootDesktop";
import { desktopCall } from "../desktopCall";
import { BootFailureScreen } from "./BootFailureScreen";
import { PendingScreen } from "./PendingScreen";

export type MainRootState = { kind: "booting" } | BootOutcome;

type SignInState = { kind: "reading" } | { kind: "read"; setupDone: boolean } | { kind: "unread"; message: string };

function SignedOutPlaceholder() {
  const [signIn, setSignIn] = useState<SignInState>({ kind: "reading" });
  useEffect(() => {
    let live = true;
    desktopCall("auth.status", {})
      .then((status) => live && setSignIn({ kind: "read", setupDone: status.setup_done }))
      .catch((error: Error) => live && setSignIn({ kind: "unread", message: error.message }));
    return () => {
      live = false;
    };
  }, []);

  switch (signIn.kind) {
    case "reading":
      return <PendingScreen state="running" title="Dafrel" note="جارٍ قراءة المستخدمين…" />;
    case "unread":
      return <PendingScreen state="status-failed" title="تعذّر قراءة المستخدمين" note={signIn.message} />;
    case "read":
      return signIn.setupDone ? (
        <PendingScreen state="signed-out" title="تسجيل الدخول" note="لوحة الرمز لم تُضف إلى هذه النسخة بعد." />
      ) : (
        <PendingScreen state="setup" title="الإعداد الأول" note="شاشة الإعداد الأول لم تُضف إلى هذه النسخة بعد." />
      );
  }
}

export function MainRootPlaceholder({ state }: { state: MainRootState }) {
  switch (state.kind) {
    case "booting":
      return <PendingScreen state="booting" title="Dafrel" note="جارٍ فتح بيانات البرنامج…" />;
    case "failed":
      return <BootFailureScreen reason={state.reason} dataDir={state.dataDir} />;
    case "outside":
      return (
        <PendingScreen state="outside" title="Dafrel" note="تسجيل الدخول عبر الإنترنت لم يُضف إلى هذه النسخة بعد." />
      );
    case "running":
      return <SignedOutPlaceholder />;
  }
}
