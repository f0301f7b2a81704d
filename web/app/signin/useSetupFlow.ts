import { useState } from "react";
import { desktopCall } from "../../boot/desktopCall";
import { businessTypeOfKind, type ShopKind } from "../navigation/businessTypes";
import { localSession, type Session } from "./localSession";
import type { SetupFields } from "./SetupForm";
import { failureMessage } from "./signInText";
import type { SignInFeedback } from "./useSignInFeedback";

const EMPTY_SETUP: SetupFields = { shop_name: "", name: "", pin: "", pin2: "", tables: "" };

/** The one-time setup: the shop kind (picked, or given by the installation), the form, the owner. */
export function useSetupFlow(
  onLogin: (session: Session) => void,
  { setError, setBusy }: SignInFeedback,
) {
  const [fields, setFields] = useState<SetupFields>(EMPTY_SETUP);
  const [kind, setKind] = useState<ShopKind | null>(null);
  const [fromInstall, setFromInstall] = useState(false);

  const chooseKind = (picked: ShopKind | null, byInstall: boolean) => {
    setKind(picked);
    setFromInstall(byInstall);
  };

  const submit = async () => {
    setError("");
    if (!kind) return;
    if (fields.pin !== fields.pin2) {
      setError("الرمزان غير متطابقين");
      return;
    }
    setBusy(true);
    try {
      const owner = await desktopCall("auth.setup", {
        shop_name: fields.shop_name,
        name: fields.name,
        pin: fields.pin,
        business_type: businessTypeOfKind(kind),
        table_count: fields.tables === "" ? 0 : Number(fields.tables),
      });
      onLogin(localSession(owner, false));
    } catch (failure) {
      setError(failureMessage(failure, "تعذّر الإعداد"));
      setBusy(false);
    }
  };

  return {
    kind,
    fromInstall,
    fields,
    setFields,
    takeInstallKind: (given: ShopKind) => chooseKind(given, true),
    pickKind: (picked: ShopKind) => chooseKind(picked, false),
    clearKind: () => chooseKind(null, false),
    submit,
  };
}
