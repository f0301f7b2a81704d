// The first screen of the program: one-time setup, restore or joining a till before setup;
// afterwards who is working and their PIN.
import { useState } from "react";
import { JoinTillForm } from "./JoinTillForm";
import { LinkedWaiting } from "./LinkedWaiting";
import type { Session } from "./localSession";
import { PinPad } from "./PinPad";
import { SetupForm } from "./SetupForm";
import { ShopKindStep } from "./ShopKindStep";
import { UsagePolicyModal } from "./UsagePolicyModal";
import { useAuthStatus } from "./useAuthStatus";
import { useJoinFlow } from "./useJoinFlow";
import { useLinkedWaiting } from "./useLinkedWaiting";
import { usePinFlow } from "./usePinFlow";
import { useRestoreFlow } from "./useRestoreFlow";
import { UserChooser } from "./UserChooser";
import { useSetupFlow } from "./useSetupFlow";
import { useSignInFeedback } from "./useSignInFeedback";

interface SignInScreenProps {
  onLogin: (session: Session) => void;
}

export function SignInScreen({ onLogin }: SignInScreenProps) {
  const feedback = useSignInFeedback();
  const { error, notice, busy } = feedback;
  const setup = useSetupFlow(onLogin, feedback);
  const signIn = useAuthStatus(onLogin, feedback, setup.takeInstallKind);
  const { status, user } = signIn;
  const join = useJoinFlow(feedback, signIn.keepStatus);
  const restore = useRestoreFlow(feedback, signIn.keepStatus);
  const pinFlow = usePinFlow(onLogin, feedback, signIn);
  const [policyOpen, setPolicyOpen] = useState(false);
  const waitingForCopy = useLinkedWaiting(status, signIn.keepStatus);

  const policyLink = (
    <button type="button" className="pin-link inline" onClick={() => setPolicyOpen(true)}>
      سياسة الاستخدام
    </button>
  );

  let view;
  if (status === null) {
    view = (
      <div className="pin-card">
        {error ? (
          <p className="pin-error" role="alert">
            {error}
          </p>
        ) : (
          <p className="pin-note">جارٍ الفتح…</p>
        )}
      </div>
    );
  } else if (waitingForCopy && status.linked) {
    // Linked already: the main till's copy brings the users; setup would make a second shop.
    view = <LinkedWaiting link={status.linked} />;
  } else if (!status.setup_done && join.open) {
    view = (
      <JoinTillForm
        fields={join.fields}
        onChange={join.setFields}
        busy={busy}
        error={error}
        policyLink={policyLink}
        onSubmit={() => void join.submit()}
        onBack={join.back}
      />
    );
  } else if (!status.setup_done && setup.kind === null) {
    view = (
      <ShopKindStep
        busy={busy}
        error={error}
        onPick={setup.pickKind}
        onRestore={() => void restore()}
        onJoin={join.openJoin}
      />
    );
  } else if (!status.setup_done && setup.kind !== null) {
    view = (
      <SetupForm
        kind={setup.kind}
        fromInstall={setup.fromInstall}
        fields={setup.fields}
        onChange={setup.setFields}
        busy={busy}
        error={error}
        policyLink={policyLink}
        onSubmit={() => void setup.submit()}
        onRestore={() => void restore()}
        onJoin={join.openJoin}
        onClearKind={setup.clearKind}
      />
    );
  } else if (user === null) {
    view = <UserChooser users={status.users} notice={notice} onChoose={pinFlow.chooseUser} />;
  } else {
    view = (
      <PinPad
        user={user}
        pin={pinFlow.pin}
        busy={busy}
        error={error}
        notice={notice}
        canChangeUser={status.users.length > 1}
        onDigit={pinFlow.typeDigit}
        onDelete={pinFlow.deleteDigit}
        onSubmit={() => void pinFlow.submit()}
        onChangeUser={pinFlow.changeUser}
      />
    );
  }

  // Tells where the boot ended up, like the boot's own notices do.
  const shownState =
    status === null
      ? error
        ? "status-failed"
        : "running"
      : status.setup_done
        ? "signed-out"
        : waitingForCopy
          ? "linked-waiting"
          : "setup";
  return (
    <main className="pin-screen" data-boot-state={shownState}>
      {view}
      {policyOpen && <UsagePolicyModal onClose={() => setPolicyOpen(false)} />}
    </main>
  );
}
