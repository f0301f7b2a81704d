import { Link2, RefreshCw } from "lucide-react";
import { useEffect, useRef, useState, type FormEvent } from "react";
import type { LinkStatus } from "../../backend/link/linkStatus";
import { desktopCall } from "../../boot/desktopCall";
import { latinDigits } from "../../domain/numbers";
import { agoText } from "../pos/footerLines";
import { PrinterSettingsPanel } from "../settings/PrinterSettingsPanel";
import { UsagePolicyModal } from "../signin/UsagePolicyModal";
import { confirmAction } from "../ui/dialogs/dialogQueue";
import { hostAndPort } from "../settings/lanText";
import { formatDateTime } from "../format/format";
import { forgetLinkQuestion, salesCountText, sentAgainText } from "./linkText";
import { useLinkStatus } from "./useLinkStatus";

export interface LinkedTillPanelProps {
  notify: (text: string, type?: "ok" | "err") => void;
  /** Reloads the whole page once the link is forgotten; it then starts as a new device. */
  reload?: () => void;
}

const CODE_DIGITS = 6;
const NEW_SALE_ARRIVED = "وصلت بيعة جديدة الآن. أعد المحاولة";

const codeOf = (error: unknown) => (error as { code?: unknown } | null)?.code;
const messageOf = (error: unknown) =>
  error instanceof Error && error.message ? error.message : "تعذّر التنفيذ";

function Fact({ label, value, warn }: { label: string; value: string; warn?: boolean }) {
  return (
    <li className={warn ? "device-fact warn" : "device-fact"}>
      <span>{label}: </span>
      <b>{value}</b>
    </li>
  );
}

function connectionText(status: LinkStatus): string {
  if (status.online) return "متصل";
  return status.last_contact > 0 ? `غير متصل، آخر اتصال: ${agoText(status.away_ms)}` : "غير متصل";
}

/** A linked till's settings page: the link's state, the main till's address, re-linking and forgetting. */
export function LinkedTillPanel({
  notify,
  reload = () => window.location.reload(),
}: LinkedTillPanelProps) {
  const { status, show } = useLinkStatus(true);
  const [address, setAddress] = useState("");
  const [code, setCode] = useState("");
  const [busy, setBusy] = useState(false);
  const [policyOpen, setPolicyOpen] = useState(false);
  const addressFilled = useRef(false);

  useEffect(() => {
    if (!status || addressFilled.current) return;
    addressFilled.current = true;
    setAddress(hostAndPort(status.host, status.port));
  }, [status]);

  if (!status) return null;

  const run = async (work: () => Promise<void>) => {
    setBusy(true);
    try {
      await work();
    } catch (error) {
      notify(codeOf(error) === "QUEUE_NOT_EMPTY" ? NEW_SALE_ARRIVED : messageOf(error), "err");
    } finally {
      setBusy(false);
    }
  };

  const syncNow = () => run(async () => show(await desktopCall("link.sync")));

  const saveAddress = () =>
    run(async () => {
      show(await desktopCall("link.setAddress", { address: address.trim() }));
      notify("حُفظ العنوان", "ok");
    });

  const relink = (event: FormEvent) => {
    event.preventDefault();
    if (busy || code.length !== CODE_DIGITS || address.trim() === "") return;
    return run(async () => {
      await desktopCall("link.join", { address: address.trim(), code });
      setCode("");
      notify("رُبط الجهاز من جديد", "ok");
    });
  };

  const forget = async () => {
    const pending = status.pending;
    const waiting = status.outcomes.length;
    const confirmed = await confirmAction(forgetLinkQuestion(pending, waiting), {
      confirm: "فك الربط",
      danger: true,
    });
    if (!confirmed) return;
    await run(async () => {
      await desktopCall("link.forget", { force: pending > 0 || waiting > 0 });
      reload();
    });
  };

  const blankAddress = address.trim() === "";
  return (
    <section className="panel linked-till-panel">
      <h2 className="panel-title">
        <Link2 size={18} aria-hidden="true" /> هذا جهاز كاشير
      </h2>
      <ul className="device-facts">
        <Fact label="الجهاز الرئيسي" value={status.main_name || "—"} />
        <Fact label="هذا الجهاز" value={`${status.device_name} · الجهاز ${status.device_no}`} />
        <Fact label="الاتصال" value={connectionText(status)} warn={!status.online} />
        <Fact
          label="بانتظار الإرسال"
          value={status.pending > 0 ? salesCountText(status.pending) : "لا شيء"}
          warn={status.pending > 0}
        />
      </ul>
      {status.problem && <p className="derived-note warn">{status.problem}</p>}
      {status.clock_warning && (
        <p className="derived-note warn">
          ساعة هذا الجهاز تختلف عن الجهاز الرئيسي، فقد تدخل بيعاته في يوم آخر. صحّح الساعة.
        </p>
      )}
      {status.resent && (
        <p className="derived-note" role="status">
          {sentAgainText(
            status.resent.count,
            formatDateTime(new Date(status.resent.at).toISOString()),
          )}
        </p>
      )}
      {status.rejected_list.length > 0 && (
        <div className="derived-note warn" role="alert">
          بيعات لم يقبلها الجهاز الرئيسي:
          <ul>
            {status.rejected_list.map((sale) => (
              <li key={sale.id}>
                {sale.id}: {sale.error}
              </li>
            ))}
          </ul>
        </div>
      )}
      <div className="device-actions">
        <button type="button" className="secondary-button" disabled={busy} onClick={syncNow}>
          <RefreshCw size={18} aria-hidden="true" /> اتصل الآن
        </button>
      </div>

      <form className="form-grid link-address" onSubmit={relink}>
        <h3>عنوان الجهاز الرئيسي</h3>
        <p className="derived-note">
          يجده هذا الجهاز وحده إن تغيّر عنوانه. وإن أُلغي الربط أو استُبدل الجهاز الرئيسي: اطلب منه
          رمزًا جديدًا (الإعدادات ← أجهزة الكاشير).
        </p>
        <div className="device-two">
          <label>
            العنوان
            <input dir="ltr" value={address} onChange={(event) => setAddress(event.target.value)} />
          </label>
          <label>
            رمز الربط
            <input
              dir="ltr"
              inputMode="numeric"
              value={code}
              onChange={(event) =>
                setCode(
                  latinDigits(event.target.value)
                    .replace(/[^0-9]/g, "")
                    .slice(0, CODE_DIGITS),
                )
              }
            />
          </label>
        </div>
        <div className="device-actions">
          <button
            type="button"
            className="secondary-button"
            disabled={busy || blankAddress}
            onClick={saveAddress}
          >
            حفظ العنوان
          </button>
          <button
            type="submit"
            className="primary-button"
            disabled={busy || code.length !== CODE_DIGITS || blankAddress}
          >
            ربط من جديد
          </button>
        </div>
      </form>

      <PrinterSettingsPanel notify={notify} />
      <button
        type="button"
        className="secondary-button device-terms"
        onClick={() => setPolicyOpen(true)}
      >
        سياسة الاستخدام
      </button>
      {policyOpen && <UsagePolicyModal onClose={() => setPolicyOpen(false)} />}

      <h3>فك الربط</h3>
      <button type="button" className="danger-button" disabled={busy} onClick={forget}>
        فك ربط هذا الجهاز
      </button>
    </section>
  );
}
