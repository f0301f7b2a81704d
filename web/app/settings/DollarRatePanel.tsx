import { Banknote } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { dbCall } from "../../boot/desktopCall";
import { PRICE_ROUNDING_STEPS } from "../../domain/money";
import { MAX_EXCHANGE_RATE } from "../../domain/numberBounds";
import { readTypedNumber } from "../../domain/numbers";
import type { AppShop } from "../root/appData";
import { RefusalNote } from "../ui/RefusalNote";
import { type NumberBounds, refusalOf } from "../ui/typedNumber";
import type { ToastType } from "../ui/useToast";
import {
  appliedText,
  previewLines,
  roundingExample,
  stepLabel,
  type RepricingRow,
} from "./dollarRateText";

interface DollarRateProps {
  shop: AppShop;
  /** False while `shop` is the stand-in shown before the first data load answered. */
  loaded: boolean;
  token: string;
  notify: (text: string, type?: ToastType) => void;
  refreshAll: () => Promise<void>;
}

const messageOf = (error: unknown, fallback: string) =>
  error instanceof Error && error.message ? error.message : fallback;
const numberOf = (value: unknown) => {
  const number = Number(value);
  return Number.isFinite(number) ? number : 0;
};
const RATE_BOUNDS: NumberBounds = { min: 0, max: MAX_EXCHANGE_RATE };

/** The exchange rate and the rounding step that dollar-priced items are repriced with. */
export function DollarRatePanel({ shop, loaded, token, notify, refreshAll }: DollarRateProps) {
  const storedRate = numberOf(shop.exchange_rate);
  const storedStep = numberOf(shop.price_rounding_step);
  const [rateText, setRateText] = useState(storedRate > 1 ? String(storedRate) : "");
  const [step, setStep] = useState(storedStep);
  const [preview, setPreview] = useState<RepricingRow[] | null>(null);
  const [running, setRunning] = useState(false);

  // What was typed over the stand-in stays when the loaded shop arrives; a change of the loaded
  // shop afterwards replaces it.
  const typedOverStandIn = useRef({ rate: false, step: false });
  const wasLoaded = useRef(loaded);
  useEffect(() => {
    const keep = wasLoaded.current ? { rate: false, step: false } : typedOverStandIn.current;
    wasLoaded.current = loaded;
    if (!keep.rate) setRateText(storedRate > 1 ? String(storedRate) : "");
    if (!keep.step) setStep(storedStep);
    setPreview(null);
  }, [storedRate, storedStep, loaded]);

  const rateRefusal = refusalOf(rateText, RATE_BOUNDS);
  const rate = rateRefusal === null ? (readTypedNumber(rateText) ?? 0) : storedRate;
  const changed = rate !== storedRate || step !== storedStep;

  const run = async (work: () => Promise<void>, fallback: string) => {
    setRunning(true);
    try {
      await work();
    } catch (error) {
      notify(messageOf(error, fallback), "err");
    } finally {
      setRunning(false);
    }
  };

  const showPreview = () =>
    run(async () => {
      const rows = await dbCall(
        "previewDollarRepricing",
        { exchange_rate: rate, price_rounding_step: step },
        token,
      );
      setPreview(rows as RepricingRow[]);
    }, "تعذّرت المعاينة");

  const apply = () =>
    run(async () => {
      const [saved] = await dbCall(
        "upsertShop",
        { exchange_rate: rate, price_rounding_step: step },
        token,
      );
      const counts = saved as { repriced?: number; recipe_costs?: number };
      notify(appliedText(counts.repriced ?? 0, counts.recipe_costs ?? 0), "ok");
      setPreview(null);
      await refreshAll();
    }, "تعذّر الحفظ");

  return (
    <section className="panel dollar-rate">
      <h2 className="panel-title">
        <Banknote size={18} aria-hidden="true" /> سعر الدولار والتقريب
      </h2>
      <p className="derived-note">
        الأصناف التي لها سعر بالدولار يُحسب سعرها بالليرة من سعر الصرف، ويتحدث تلقائيًا عند تغييره
        هنا. الأصناف المسعّرة بالليرة فقط لا تتغير، والفواتير السابقة لا تتغير أبدًا.
      </p>
      <div className="g2">
        <label>
          سعر الصرف (ل.س لكل 1 دولار)
          <input
            inputMode="decimal"
            placeholder="مثلًا 14500"
            aria-invalid={rateRefusal !== null ? true : undefined}
            value={rateText}
            onChange={(event) => {
              typedOverStandIn.current.rate = !wasLoaded.current;
              setRateText(event.target.value);
              setPreview(null);
            }}
          />
          <RefusalNote refusal={rateRefusal} />
        </label>
        <label>
          تقريب سعر البيع
          <select
            value={step}
            onChange={(event) => {
              typedOverStandIn.current.step = !wasLoaded.current;
              setStep(Number(event.target.value));
              setPreview(null);
            }}
          >
            {PRICE_ROUNDING_STEPS.map((choice) => (
              <option key={choice} value={choice}>
                {stepLabel(choice)}
              </option>
            ))}
          </select>
        </label>
      </div>
      {step > 0 && <p className="derived-note">{roundingExample(step)}</p>}
      <div className="form-actions">
        <button
          type="button"
          className="secondary-button"
          disabled={!(rate > 0) || running}
          onClick={showPreview}
        >
          معاينة التغييرات
        </button>
        <button
          type="button"
          className="primary-button"
          disabled={!(rate > 0) || !changed || running}
          onClick={apply}
        >
          تطبيق
        </button>
      </div>
      {preview && (
        <div className="dollar-preview">
          {previewLines(preview).map((line, index) => (
            <p key={index}>{line}</p>
          ))}
        </div>
      )}
    </section>
  );
}
