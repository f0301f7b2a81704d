import { useEffect, useRef } from "react";
import { countedText, DIGITS } from "../../domain/countedNoun";
import { latinDigits } from "../../domain/numbers";
import type { SignedInUser } from "./localSession";
import { MIN_PIN } from "./signInText";

interface PinPadProps {
  user: SignedInUser;
  pin: string;
  busy: boolean;
  error: string;
  /** A success that led here, such as a restore. */
  notice?: string;
  canChangeUser: boolean;
  onDigit: (digit: string) => void;
  onDelete: () => void;
  onSubmit: () => void;
  onChangeUser: () => void;
}

const DIGIT_KEYS = ["1", "2", "3", "4", "5", "6", "7", "8", "9"];

export function PinPad({
  user,
  pin,
  busy,
  error,
  notice = "",
  canChangeUser,
  onDigit,
  onDelete,
  onSubmit,
  onChangeUser,
}: PinPadProps) {
  const latest = useRef({ onDigit, onDelete, onSubmit });
  useEffect(() => {
    latest.current = { onDigit, onDelete, onSubmit };
  });

  // The keyboard types on this screen only, so it is bound while the pad is shown.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.ctrlKey || event.altKey || event.metaKey) return;
      // An Arabic keyboard types "٣" for 3.
      const key = latinDigits(event.key);
      if (/^[0-9]$/.test(key)) latest.current.onDigit(key);
      else if (event.key === "Backspace") latest.current.onDelete();
      else if (event.key === "Enter") latest.current.onSubmit();
      else return;
      event.preventDefault();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  const dots = Math.max(MIN_PIN, pin.length);
  return (
    <div className="pin-card">
      <h1>{user.name}</h1>
      {notice && (
        <p className="pin-notice" role="status">
          {notice}
        </p>
      )}
      <p className="pin-note">أدخل رمز الدخول</p>
      <div
        className="pin-dots"
        role="group"
        aria-label={`أُدخل: ${countedText(pin.length, DIGITS)}`}
      >
        {Array.from({ length: dots }, (_, index) => (
          <span key={index} className={index < pin.length ? "pin-dot on" : "pin-dot"} />
        ))}
      </div>
      {error && (
        <p className="pin-error" role="alert">
          {error}
        </p>
      )}
      <div className="pin-pad">
        {DIGIT_KEYS.map((digit) => (
          <button key={digit} type="button" onClick={() => onDigit(digit)}>
            {digit}
          </button>
        ))}
        <button type="button" aria-label="حذف" onClick={onDelete}>
          ⌫
        </button>
        <button type="button" onClick={() => onDigit("0")}>
          0
        </button>
        <button
          type="button"
          className="pin-enter"
          disabled={pin.length < MIN_PIN || busy}
          onClick={onSubmit}
        >
          دخول
        </button>
      </div>
      {canChangeUser && (
        <button type="button" className="pin-link" onClick={onChangeUser}>
          تغيير المستخدم
        </button>
      )}
    </div>
  );
}
