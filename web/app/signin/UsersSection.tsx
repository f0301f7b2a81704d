// The users of this till, their PINs and new cashiers: a section of the settings' device panel.
import { type FormEvent, useCallback, useEffect, useState } from "react";
import { desktopCall } from "../../boot/desktopCall";
import { promptText } from "../ui/dialogs/dialogQueue";
import type { ToastType } from "../ui/useToast";
import type { SignedInUser } from "./localSession";
import { digitsOnly, failureMessage, MAX_PIN } from "./signInText";
import { roleLabel } from "./UserChooser";

interface UsersSectionProps {
  notify: (text: string, type?: ToastType) => void;
}

export function UsersSection({ notify }: UsersSectionProps) {
  const [users, setUsers] = useState<SignedInUser[]>([]);
  const [busy, setBusy] = useState(false);
  const [name, setName] = useState("");
  const [pin, setPin] = useState("");

  const reload = useCallback(async () => {
    try {
      setUsers((await desktopCall("auth.status", {})).users);
    } catch (error) {
      notify(failureMessage(error, "تعذّر التنفيذ"), "err");
    }
  }, [notify]);

  useEffect(() => {
    void reload();
  }, [reload]);

  /** Runs one action with the panel busy; its success text shows, then the users reload. */
  const run = async (action: () => Promise<string | null>) => {
    setBusy(true);
    try {
      const done = await action();
      if (done) {
        notify(done);
        await reload();
      }
    } catch (error) {
      notify(failureMessage(error, "تعذّر التنفيذ"), "err");
    } finally {
      setBusy(false);
    }
  };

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
