import { useState } from "react";
import { failureText, type DbCall } from "../products/productsPageProps";
import type { Notify } from "./accountsTypes";

const PARENTS: ReadonlyArray<readonly [string, string]> = [
  ["1", "الأصول"],
  ["2", "الخصوم"],
  ["3", "حقوق صاحب المحل"],
  ["4", "الإيرادات"],
  ["5", "المصاريف"],
];

export function NewAccountForm(props: {
  dbCall: DbCall;
  notify: Notify;
  onClose: () => void;
  onAdded: () => void;
}) {
  const [name, setName] = useState("");
  const [parent, setParent] = useState("1");
  const [saving, setSaving] = useState(false);

  const add = async () => {
    setSaving(true);
    try {
      const added = await props.dbCall("addAccount", { name, parent });
      props.notify(`أُضيف الحساب ${added.code} «${added.name}»`);
    } catch (error) {
      props.notify(failureText(error, "تعذّرت إضافة الحساب"), "err");
      setSaving(false);
      return;
    }
    props.onAdded();
  };

  return (
    <div className="new-account form-grid g3">
      <label>
        اسم الحساب
        <input
          autoFocus
          placeholder="البنك، رأس المال، قرض…"
          value={name}
          onChange={(event) => setName(event.target.value)}
        />
      </label>
      <label>
        تحت
        <select value={parent} onChange={(event) => setParent(event.target.value)}>
          <optgroup label="الحساب الرئيسي">
            {PARENTS.map(([code, label]) => (
              <option key={code} value={code}>
                {label}
              </option>
            ))}
          </optgroup>
        </select>
      </label>
      <div className="form-actions">
        <button
          type="button"
          className="primary-button"
          disabled={saving || !name.trim()}
          onClick={() => void add()}
        >
          أضف الحساب
        </button>
        <button type="button" className="secondary-button" onClick={props.onClose}>
          إلغاء
        </button>
      </div>
    </div>
  );
}
