import { type FormEvent, useState } from "react";
import type { DrawerAnswer } from "../../backend/drawer/drawerActions";
import { round2 } from "../../domain/money";
import { readTypedNumber } from "../../domain/numbers";
import { formatMoney } from "../format/format";
import { type DbCall, failureText } from "../products/productsPageProps";
import { confirmAction } from "../ui/dialogs/dialogQueue";
import { RefusalNote } from "../ui/RefusalNote";
import { AMOUNT_BOUNDS, refusalOf } from "../ui/typedNumber";
import { differenceTone, drawerDifferenceText } from "./drawerText";

interface DrawerCountFormProps {
  drawer: DrawerAnswer;
  deviceNo: number;
  dbCall: DbCall;
  notify: (text: string, type?: "ok" | "err") => void;
  onDone: () => void;
  onCancel: () => void;
}

/** The user who most likely hands the drawer over: a cashier who took cash in, else the first user. */
function presetHolder(drawer: DrawerAnswer): string {
  const cashiers = new Set(
    drawer.users.filter((user) => user.role === "cashier").map((user) => user.id),
  );
  const taker = drawer.by_user.find((row) => row.net > 0 && cashiers.has(row.user_id));
  return taker?.user_id ?? drawer.users[0]?.id ?? "";
}

const userLabel = (user: { name: string; role: string }) =>
  user.role === "owner" ? `${user.name} (صاحب المحل)` : user.name;

export function DrawerCountForm({
  drawer,
  deviceNo,
  dbCall,
  notify,
  onDone,
  onCancel,
}: DrawerCountFormProps) {
  const [counted, setCounted] = useState("");
  const [float, setFloat] = useState(drawer.last_float_left ? String(drawer.last_float_left) : "");
  const [holderId, setHolderId] = useState(() => presetHolder(drawer));
  const [note, setNote] = useState("");
  const [saving, setSaving] = useState(false);

  const countedRefusal = refusalOf(counted, AMOUNT_BOUNDS);
  const floatRefusal = refusalOf(float, AMOUNT_BOUNDS);
  const countedAmount = countedRefusal === null ? (readTypedNumber(counted) ?? 0) : 0;
  const floatAmount = floatRefusal === null ? (readTypedNumber(float) ?? 0) : 0;
  const difference = round2(countedAmount - drawer.expected);
  // What the count leaves to take; a float above the count is said as such, not as "تأخذ 0".
  const taken = round2(countedAmount - floatAmount);
  const takenText = taken < 0 ? "الفكّة أكثر مما عددت" : `تأخذ ${formatMoney(taken)}`;

  const save = async (event: FormEvent) => {
    event.preventDefault();
    if (counted.trim() === "" || countedRefusal !== null) {
      notify("اكتب ما عددته في الصندوق", "err");
      return;
    }
    if (floatRefusal !== null) {
      notify(`الفكّة: ${floatRefusal}`, "err");
      return;
    }
    if (floatAmount > countedAmount) {
      notify("لا يمكن أن تترك في الصندوق أكثر مما عددت فيه", "err");
      return;
    }
    const holder = drawer.users.find((user) => user.id === holderId);
    const differenceText = drawerDifferenceText(difference);
    const sure = await confirmAction(
      [
        `تسجيل عدّ الصندوق (يسلّمه ${holder?.name ?? "—"})؟`,
        `المتوقع ${formatMoney(drawer.expected)} · عددت ${formatMoney(countedAmount)} · ${differenceText}.`,
        `تأخذ ${formatMoney(round2(countedAmount - floatAmount))}، وتبقى فيه فكّة ${formatMoney(floatAmount)}.`,
        "العدّ لا يُعدَّل بعد حفظه.",
      ].join("\n"),
      { confirm: "سجّل العدّ" },
    );
    if (!sure) return;
    setSaving(true);
    try {
      const result = await dbCall("countDrawer", {
        counted: countedAmount,
        float_left: floatAmount,
        holder_id: holderId,
        note,
        device_no: deviceNo,
      });
      notify(
        `سُجّل العدّ: ${
          result.difference === 0
            ? "الصندوق مطابق"
            : `${drawerDifferenceText(result.difference)} على ${result.holder_name}`
        }`,
      );
      onDone();
    } catch (error) {
      notify(failureText(error, "تعذّر تسجيل العدّ"), "err");
      setSaving(false);
    }
  };

  return (
    <form className="panel form-grid drawer-count-form" onSubmit={save} noValidate>
      <div className="g2">
        <label>
          عددت في الصندوق (ل.س)
          <input
            inputMode="decimal"
            autoFocus
            value={counted}
            aria-invalid={countedRefusal !== null ? true : undefined}
            onChange={(event) => setCounted(event.target.value)}
          />
          <RefusalNote refusal={countedRefusal} />
        </label>
        <label>
          تترك فيه فكّة (ل.س)
          <input
            inputMode="decimal"
            placeholder="0"
            value={float}
            aria-invalid={floatRefusal !== null ? true : undefined}
            onChange={(event) => setFloat(event.target.value)}
          />
          <RefusalNote refusal={floatRefusal} />
        </label>
      </div>
      {counted.trim() !== "" && countedRefusal === null && (
        <p className={`drawer-status ${differenceTone(difference)}`}>
          <strong>{drawerDifferenceText(difference)}</strong> · {takenText}
        </p>
      )}
      <div className="g2">
        <label>
          يسلّمه
          <select value={holderId} onChange={(event) => setHolderId(event.target.value)}>
            {drawer.users.map((user) => (
              <option key={user.id} value={user.id}>
                {userLabel(user)}
              </option>
            ))}
          </select>
        </label>
        <label>
          ملاحظة
          <input
            placeholder="اختيارية"
            value={note}
            onChange={(event) => setNote(event.target.value)}
          />
        </label>
      </div>
      <div className="form-actions">
        <button type="submit" className="primary-button" disabled={saving}>
          سجّل العدّ
        </button>
        <button type="button" className="secondary-button" onClick={onCancel}>
          إلغاء
        </button>
      </div>
    </form>
  );
}
