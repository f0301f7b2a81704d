// Pairing a tablet with the cash desk by the six-digit code the owner reads out.
import "./tablet.css";
import { useState, type FormEvent } from "react";
import { latinDigits } from "../../domain/numbers";
import { tabletFetch } from "./tabletFetch";

export type TabletRole = "waiter" | "kitchen";

export interface PairScreenProps {
  role: TabletRole;
  onPaired(token: string): void;
}

export function PairScreen({ role, onPaired }: PairScreenProps) {
  const [code, setCode] = useState("");
  const [name, setName] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const kitchen = role === "kitchen";

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy || code.length < 6) return;
    setError("");
    setBusy(true);
    try {
      const answer = await tabletFetch<{ token?: string }>("/lan/api/pair", {
        method: "POST",
        body: { code, name },
      });
      onPaired(String(answer.token ?? ""));
    } catch (failure) {
      setError((failure instanceof Error && failure.message) || "تعذّر الربط");
    } finally {
      setBusy(false);
    }
  };

  return (
    <main className={`wtr wtr-pair${kitchen ? " wtr-dark" : ""}`}>
      <form className="wtr-pair-card" onSubmit={submit}>
        <h1>{kitchen ? "اربط تابلت المطبخ بالكاشير" : "اربط جهاز الويتر بالكاشير"}</h1>
        <p>
          على كمبيوتر الكاشير: الإعدادات ← «الطاولات وأجهزة الويتر» ← «
          {kitchen ? "ربط تابلت مطبخ" : "ربط جهاز ويتر"}». اكتب هنا الرمز الذي يظهر هناك.
        </p>
        <label>
          رمز الربط
          <input
            value={code}
            onChange={(e) => setCode(latinDigits(e.target.value).replace(/\D/g, "").slice(0, 6))}
            inputMode="numeric"
            autoComplete="one-time-code"
            placeholder="••••••"
            dir="ltr"
            required
          />
        </label>
        <label>
          اسم هذا الجهاز
          <input
            value={name}
            onChange={(e) => setName(e.target.value)}
            maxLength={40}
            placeholder={kitchen ? "تابلت المطبخ" : "مثلًا: جوال سامر"}
          />
        </label>
        {error && (
          <p className="wtr-error" role="alert">
            {error}
          </p>
        )}
        <button type="submit" className="wtr-primary" disabled={busy || code.length < 6}>
          {busy ? "يُربط…" : "اربط"}
        </button>
      </form>
    </main>
  );
}
