// The users of this till, their PINs and new cashiers: a section of the settings' device panel.
import { type FormEvent, useState } from "react";
import { desktopCall } from "../../boot/desktopCall";
import { promptText } from "../ui/dialogs/dialogQueue";
import type { SignedInUser } from "./localSession";
import { digitsOnly, MAX_PIN } from "./signInText";
import { roleLabel } from "./UserChooser";

interface UsersSectionProps {
  users: readonly SignedInUser[];
  busy: boolean;
  /** The device panel's action frame: busy while it runs, its answer as the toast, users reloaded. */
  run: (action: () => Promise<string | null>) => Promise<void>;
}

export function UsersSection({ users, busy, run }: UsersSectionProps) {
  const [name, setName] = useState("");
  const [pin, setPin] = useState("");

  const changePin = (user: SignedInUser) =>
    run(async () => {
      const answer = await promptText(`الرمز الجديد لـ${user.name} (4–6 أرقام)`, "", "numeric");
      if (answer === null) return null;
      await desktopCall("auth.changePin", { user_id: user.id, pin: answer.trim() });
      return `تغيّر رمز ${user.name}`;
    });

  const addCashier = (event: FormEvent) => {
    event.preventDefault();
    void run(async () => {
      await desktopCall("auth.addCashier", { name, pin });
      setName("");
      setPin("");
      return "تمت إضافة الكاشير";
    });
  };

  return (
    <section className="device-users">
      <h3 className="panel-title">المستخدمون</h3>
      <div className="staff-list">
        {users.map((user) => (
          <div key={user.id} className="mini-row">
            <strong>{user.name}</strong>
            <small>{roleLabel(user.role)}</small>
            <button
              type="button"
              className="row-action"
              disabled={busy}
              aria-label={`تغيير رمز ${user.name}`}
              onClick={() => void changePin(user)}
            >
              تغيير الرمز
            </button>
          </div>
        ))}
      </div>
      <form className="device-add form-grid" onSubmit={addCashier}>
        <label>
          اسم الكاشير
          <input value={name} onChange={(event) => setName(event.target.value)} />
        </label>
        <label>
          رمز الدخول (4–6 أرقام)
          <input
            type="password"
            inputMode="numeric"
            autoComplete="new-password"
            value={pin}
            onChange={(event) => setPin(digitsOnly(event.target.value, MAX_PIN))}
          />
        </label>
        <button type="submit" className="primary-button" disabled={busy}>
          إضافة كاشير
        </button>
      </form>
      <p className="derived-note">
        الكاشير يبيع ويعدّل الفواتير، وكل تعديل يُسجَّل باسمه. الإلغاء والترجيع وتعديل الأصناف
        والأسعار لصاحب المحل.
      </p>
    </section>
  );
}
