import { type FormEvent, type ReactNode, useEffect, useRef } from "react";
import { SHOP_KIND_LABELS, type ShopKind } from "../navigation/businessTypes";
import { digitsOnly, MAX_PIN, placeNoun } from "./signInText";

export interface SetupFields {
  shop_name: string;
  name: string;
  pin: string;
  pin2: string;
  tables: string;
}

interface SetupFormProps {
  kind: ShopKind;
  fromInstall: boolean;
  fields: SetupFields;
  onChange: (fields: SetupFields) => void;
  busy: boolean;
  error: string;
  policyLink: ReactNode;
  onSubmit: () => void;
  onRestore: () => void;
  onJoin: () => void;
  onClearKind: () => void;
}

const MAX_TABLES_DIGITS = 3;

/** A touch screen gets no automatic focus: its keyboard would cover the form. */
function hasHoverPointer(): boolean {
  return typeof window.matchMedia !== "function" || !window.matchMedia("(hover: none)").matches;
}

export function SetupForm(props: SetupFormProps) {
  const { kind, fromInstall, fields, onChange, busy, error, policyLink } = props;
  const noun = placeNoun(kind);
  const shopName = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (hasHoverPointer()) shopName.current?.focus();
  }, []);

  const set = (key: keyof SetupFields, value: string) => onChange({ ...fields, [key]: value });
  const submit = (event: FormEvent) => {
    event.preventDefault();
    props.onSubmit();
  };

  return (
    <form className="pin-card pin-setup" onSubmit={submit}>
      <h1>{fromInstall ? "أهلًا بك في Dafrel" : SHOP_KIND_LABELS[kind]}</h1>
      <p className="pin-note">
        {fromInstall && `${SHOP_KIND_LABELS[kind]} · `}
        إعداد لمرة واحدة. البيانات تُحفظ على هذا الجهاز فقط.
      </p>
      <label>
        {`اسم ${noun}`}
        <input
          ref={shopName}
          value={fields.shop_name}
          placeholder={kind === "restaurant" ? "مثال: مطعم الياسمين" : "مثال: بقالة النور"}
          onChange={(event) => set("shop_name", event.target.value)}
        />
      </label>
      <label>
        {`اسمك (صاحب ${noun})`}
        <input value={fields.name} onChange={(event) => set("name", event.target.value)} />
      </label>
      {kind === "restaurant" && (
        <label>
          كم طاولة عندك؟ (اتركها فارغة إن لم يكن عندك طاولات)
          <input
            inputMode="numeric"
            value={fields.tables}
            onChange={(event) => set("tables", digitsOnly(event.target.value, MAX_TABLES_DIGITS))}
          />
        </label>
      )}
      <label>
        رمز الدخول (4–6 أرقام)
        <input
          type="password"
          inputMode="numeric"
          autoComplete="new-password"
          value={fields.pin}
          onChange={(event) => set("pin", digitsOnly(event.target.value, MAX_PIN))}
        />
      </label>
      <label>
        أعد كتابة الرمز
        <input
          type="password"
          inputMode="numeric"
          autoComplete="new-password"
          value={fields.pin2}
          onChange={(event) => set("pin2", digitsOnly(event.target.value, MAX_PIN))}
        />
      </label>
      {error && (
        <p className="pin-error" role="alert">
          {error}
        </p>
      )}
      <button type="submit" className="primary-button pin-submit" disabled={busy}>
        ابدأ
      </button>
      <p className="pin-terms">بالضغط على «ابدأ» توافق على {policyLink}</p>
      <div className="pin-links">
        {fromInstall ? (
          <>
            <button type="button" className="pin-link" disabled={busy} onClick={props.onRestore}>
              عندي نسخة احتياطية من جهاز سابق
            </button>
            <button type="button" className="pin-link" onClick={props.onJoin}>
              هذا جهاز كاشير إضافي في محل يعمل
            </button>
            <button type="button" className="pin-link" onClick={props.onClearKind}>
              {kind === "restaurant" ? "ليس مطعمًا؟" : "ليس محلًا؟"} اختر النوع
            </button>
          </>
        ) : (
          <button type="button" className="pin-link" onClick={props.onClearKind}>
            اخترت النوع خطأ؟ ارجع
          </button>
        )}
      </div>
    </form>
  );
}
