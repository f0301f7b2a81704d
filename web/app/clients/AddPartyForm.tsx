import { useState } from "react";
import { failureText, type DbCall } from "../products/productsPageProps";
import { makeId } from "../shared/makeId";

interface AddPartyFormProps {
  dbCall: DbCall;
  notify: (text: string, type?: "ok" | "err") => void;
  onAdded: () => Promise<unknown>;
}

const EMPTY = { name: "", phone: "", type: "client", note: "" };

/** A new customer or supplier; what was typed stays in the form until it is saved. */
export function AddPartyForm({ dbCall, notify, onAdded }: AddPartyFormProps) {
  const [draft, setDraft] = useState(EMPTY);
  const [saving, setSaving] = useState(false);
  const edit = (key: keyof typeof EMPTY) => (event: { target: { value: string } }) =>
    setDraft((current) => ({ ...current, [key]: event.target.value }));

  const add = async () => {
    if (!draft.name.trim()) return notify("الاسم مطلوب", "err");
    setSaving(true);
    try {
      await dbCall("insertClient", {
        id: makeId("CL"),
        name: draft.name,
        phone: draft.phone,
        type: draft.type,
        note: draft.note,
        created_at: new Date().toISOString(),
      });
    } catch (error) {
      notify(failureText(error, "تعذّرت الإضافة"), "err");
      return;
    } finally {
      setSaving(false);
    }
    setDraft(EMPTY);
    notify("تمت الإضافة");
    await onAdded();
  };

  return (
    <section className="panel add-party">
      <div className="panel-title">إضافة</div>
      <div className="form-grid g2">
        <label>
          الاسم
          <input value={draft.name} onChange={edit("name")} />
        </label>
        <label>
          الهاتف
          <input value={draft.phone} inputMode="tel" dir="ltr" onChange={edit("phone")} />
        </label>
        <label>
          النوع
          <select value={draft.type} onChange={edit("type")}>
            <option value="client">زبون</option>
            <option value="supplier">مورد</option>
          </select>
        </label>
        <label>
          ملاحظة
          <input value={draft.note} onChange={edit("note")} />
        </label>
      </div>
      <button type="button" className="primary-button" disabled={saving} onClick={() => void add()}>
        إضافة
      </button>
    </section>
  );
}
