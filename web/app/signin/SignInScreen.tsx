// The first screen of the program: one-time setup, restore or joining a till before setup;
// afterwards who is working and their PIN.
import { useEffect, useRef, useState } from "react";
import { callOperation, desktopCall } from "../../boot/desktopCall";
import { businessTypeOfKind, type ShopKind } from "../navigation/businessTypes";
import { ShopKindPicker } from "../navigation/ShopKindPicker";
import { JoinTillForm, type JoinFields } from "./JoinTillForm";
import { localSession, type Session, type SignedInUser } from "./localSession";
import { PinPad } from "./PinPad";
import { SetupForm, type SetupFields } from "./SetupForm";
import { type AuthStatus, isLinkedStatus, onlyUser } from "./signInStatus";
import { failureMessage, MAX_PIN, MIN_PIN } from "./signInText";
import { UsagePolicyModal } from "./UsagePolicyModal";
import { UserChooser } from "./UserChooser";

interface SignInScreenProps {
  onLogin: (session: Session) => void;
}

const EMPTY_SETUP: SetupFields = { shop_name: "", name: "", pin: "", pin2: "", tables: "" };
const EMPTY_JOIN: JoinFields = { address: "", code: "", name: "" };

// The till link arrives with the linked-till subsystem; until then the backend answers UNKNOWN_OP.
const LINK_JOIN = "link.join";

export function SignInScreen({ onLogin }: SignInScreenProps) {
  const [status, setStatus] = useState<AuthStatus | null>(null);
  const [user, setUser] = useState<SignedInUser | null>(null);
  const [pin, setPin] = useState("");
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);
  const [setup, setSetup] = useState<SetupFields>(EMPTY_SETUP);
  const [kind, setKind] = useState<ShopKind | null>(null);
  const [kindFromInstall, setKindFromInstall] = useState(false);
  const [joinOpen, setJoinOpen] = useState(false);
  const [join, setJoin] = useState<JoinFields>(EMPTY_JOIN);
  const [policyOpen, setPolicyOpen] = useState(false);
  const loginRef = useRef(onLogin);
  useEffect(() => {
    loginRef.current = onLogin;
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
        if (!answer.setup_done && (answer.install_kind === "restaurant" || answer.install_kind === "shop")) {
          setKind(answer.install_kind);
          setKindFromInstall(true);
        }
      })
      .catch((failure: unknown) => live && setError(failureMessage(failure, "تعذّر فتح قاعدة البيانات")));
    return () => {
      live = false;
    };
    // Asked once when the screen opens; the root mounts a new screen after each sign-out.
  }, []);

  const keepStatus = (answer: AuthStatus) => {
    setStatus(answer);
    setUser(onlyUser(answer));
  };

  const openJoin = () => {
    setJoinOpen(true);
    setError("");
  };

  const restore = async () => {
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

  const submitJoin = async () => {
    setError("");
    setBusy(true);
    try {
      await callOperation(LINK_JOIN, { address: join.address, code: join.code, name: join.name });
      keepStatus(await desktopCall("auth.status", {}));
      setJoinOpen(false);
    } catch (failure) {
      setError(failureMessage(failure, "تعذّر الربط"));
    } finally {
      setBusy(false);
    }
  };

  const submitSetup = async () => {
    setError("");
    if (!kind) return;
    if (setup.pin !== setup.pin2) {
      setError("الرمزان غير متطابقين");
      return;
    }
    setBusy(true);
    try {
      const owner = await desktopCall("auth.setup", {
        shop_name: setup.shop_name,
        name: setup.name,
        pin: setup.pin,
        business_type: businessTypeOfKind(kind),
        table_count: setup.tables === "" ? 0 : Number(setup.tables),
      });
      onLogin(localSession(owner, false));
    } catch (failure) {
      setError(failureMessage(failure, "تعذّر الإعداد"));
      setBusy(false);
    }
  };

  const submitPin = async () => {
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

  const typeDigit = (digit: string) => {
    setError("");
    setPin((typed) => (typed.length >= MAX_PIN ? typed : typed + digit));
  };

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
  } else if (!status.setup_done && joinOpen) {
    view = (
      <JoinTillForm
        fields={join}
        onChange={setJoin}
        busy={busy}
        error={error}
        policyLink={policyLink}
        onSubmit={() => void submitJoin()}
        onBack={() => {
          setJoinOpen(false);
          setError("");
        }}
      />
    );
  } else if (!status.setup_done && kind === null) {
    view = (
      <div className="pin-card pin-setup">
        <h1>أهلًا بك في Dafrel</h1>
        <p className="pin-note">ما نوع محلك؟</p>
        <ShopKindPicker
          onPick={(picked) => {
            setKind(picked);
            setKindFromInstall(false);
          }}
        />
        {error && (
          <p className="pin-error" role="alert">
            {error}
          </p>
        )}
        <div className="pin-links">
          <button type="button" className="pin-link" disabled={busy} onClick={() => void restore()}>
            عندي نسخة احتياطية من جهاز سابق
          </button>
          <button type="button" className="pin-link" onClick={openJoin}>
            هذا جهاز كاشير إضافي في محل يعمل
          </button>
        </div>
      </div>
    );
  } else if (!status.setup_done && kind !== null) {
    view = (
      <SetupForm
        kind={kind}
        fromInstall={kindFromInstall}
        fields={setup}
        onChange={setSetup}
        busy={busy}
        error={error}
        policyLink={policyLink}
        onSubmit={() => void submitSetup()}
        onRestore={() => void restore()}
        onJoin={openJoin}
        onClearKind={() => {
          setKind(null);
          setKindFromInstall(false);
        }}
      />
    );
  } else if (user === null) {
    view = (
      <UserChooser
        users={status.users}
        onChoose={(chosen) => {
          setUser(chosen);
          setPin("");
          setError("");
        }}
      />
    );
  } else {
    view = (
      <PinPad
        user={user}
        pin={pin}
        busy={busy}
        error={error}
        canChangeUser={status.users.length > 1}
        onDigit={typeDigit}
        onDelete={() => setPin((typed) => typed.slice(0, -1))}
        onSubmit={() => void submitPin()}
        onChangeUser={() => {
          setUser(null);
          setPin("");
        }}
      />
    );
  }

  // Tells where the boot ended up, like the boot's own notices do.
  const shownState = status === null ? (error ? "status-failed" : "running") : status.setup_done ? "signed-out" : "setup";
  return (
    <main className="pin-screen" data-boot-state={shownState}>
      {view}
      {policyOpen && <UsagePolicyModal onClose={() => setPolicyOpen(false)} />}
    </main>
  );
}
