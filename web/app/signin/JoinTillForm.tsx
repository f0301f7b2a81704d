import type { FormEvent, ReactNode } from "react";
import { digitsOnly } from "./signInText";

export interface JoinFields {
  address: string;
  code: string;
  name: string;
}

interface JoinTillFormProps {
  fields: JoinFields;
  onChange: (fields: JoinFields) => void;
  busy: boolean;
  error: string;
  policyLink: ReactNode;
  onSubmit: () => void;
  onBack: () => void;
}

const JOIN_CODE_DIGITS = 6;

export function JoinTillForm({
  fields,
  onChange,
  busy,
  error,
  policyLink,
  onSubmit,
  onBack,
}: JoinTillFormProps) {
  const set = (key: keyof JoinFields, value: string) => onChange({ ...fields, [key]: value });
  const ready = !busy && fields.address !== "" && fields.code.length === JOIN_CODE_DIGITS;
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (ready) onSubmit();
  };
  return (
    <form className="pin-card pin-setup" onSubmit={submit}>
      <h1>جهاز كاشير إضافي</h1>
      <p className="pin-note">
        على الجهاز الرئيسي: الإعدادات ← أجهزة الكاشير ← «ربط جهاز كاشير». يظهر هناك العنوان والرمز.
      </p>
      <label>
        عنوان الجهاز الرئيسي
        <input
          dir="ltr"
          inputMode="decimal"
          placeholder="192.168.1.5"
          value={fields.address}
          onChange={(event) => set("address", event.target.value.trim())}
        />
      </label>
      <label>
        رمز الربط
        <input
          inputMode="numeric"
          value={fields.code}
          onChange={(event) => set("code", digitsOnly(event.target.value, JOIN_CODE_DIGITS))}
        />
      </label>
      <label>
        اسم هذا الجهاز (اختياري)
        <input
          placeholder="مثال: الكاشير الثاني"
          value={fields.name}
          onChange={(event) => set("name", event.target.value)}
        />
      </label>
      {error && (
        <p className="pin-error" role="alert">
          {error}
        </p>
      )}
      <button type="submit" className="primary-button pin-submit" disabled={!ready}>
        {busy ? "جارٍ الربط…" : "اربط هذا الجهاز"}
      </button>
      <p className="pin-terms">بالربط توافق على {policyLink}</p>
      <div className="pin-links">
        <button type="button" className="pin-link" onClick={onBack}>
          رجوع
        </button>
      </div>
    </form>
  );
}
