import { useCallback, useEffect, useState } from "react";
import type { PrinterConfig } from "../../backend/printing/printerConfig";
import type { PrinterInfo } from "../../boot/platform.types";
import { desktopCall } from "../../boot/desktopCall";
import { readTypedNumber } from "../../domain/numbers";
import { RefusalNote } from "../ui/RefusalNote";
import { type NumberBounds, refusalOf } from "../ui/typedNumber";

const PORT_BOUNDS: NumberBounds = { min: 1, max: 65_535, whole: true };

export interface PrinterSettingsPanelProps {
  notify: (text: string, type?: "ok" | "err") => void;
}

// Printers here are the print service's queues; its default destination is the default. The owner
// reads of printers on this computer, not of the service.
export const PRINTER_TEXTS = {
  driverMode: "طابعة مثبّتة على هذا الكمبيوتر (USB أو بلوتوث أو شبكة)",
  noPrinters:
    "لا توجد طابعات مثبّتة على هذا الكمبيوتر. أضف الطابعة من إعدادات الطابعات في النظام، ثم أعد فتح هذه الصفحة.",
  noneChosen: "لم تُختر طابعة بعد: اختر نوع الطابعة أولًا.",
  asImage:
    "الفاتورة تُطبع كصورة، فالعربية تخرج سليمة على أي طابعة حرارية. طابعات البلوتوث تظهر هنا بعد إقرانها مع الكمبيوتر وإضافتها في إعدادات الطابعات.",
};

const messageOf = (error: unknown, fallback: string) =>
  error instanceof Error && error.message ? error.message : fallback;

/** This till's receipt printer, saved one field at a time. */
export function PrinterSettingsPanel({ notify }: PrinterSettingsPanelProps) {
  const [config, setConfig] = useState<PrinterConfig | null>(null);
  const [printers, setPrinters] = useState<PrinterInfo[]>([]);
  const [preview, setPreview] = useState<string | null>(null);
  const [running, setRunning] = useState(false);
  const [host, setHost] = useState("");
  const [port, setPort] = useState("");

  const readPrinters = useCallback(async () => {
    try {
      setPrinters(await desktopCall("print.listPrinters"));
    } catch (error) {
      setPrinters([]);
      notify(messageOf(error, "تعذّرت قراءة الطابعات"), "err");
    }
  }, [notify]);

  const show = (next: PrinterConfig) => {
    setConfig(next);
    setHost(next.host ?? "");
    setPort(String(next.port));
  };

  useEffect(() => {
    desktopCall("print.getConfig")
      .then(show)
      .catch((error) => notify(messageOf(error, "تعذّر التنفيذ"), "err"));
    void readPrinters();
    // A printer added while the program was in the background shows up on return.
    const onVisible = () => {
      if (document.visibilityState === "visible") void readPrinters();
    };
    document.addEventListener("visibilitychange", onVisible);
    return () => document.removeEventListener("visibilitychange", onVisible);
  }, [readPrinters, notify]);

  const portRefusal = refusalOf(port, PORT_BOUNDS);
  const save = async (patch: Partial<PrinterConfig>) => {
    try {
      show(await desktopCall("print.setConfig", patch));
      setPreview(null);
    } catch (error) {
      notify(messageOf(error, "تعذّر الحفظ"), "err");
    }
  };

  const runPrint = async (job: () => Promise<void>) => {
    setRunning(true);
    try {
      await job();
    } catch (error) {
      notify(messageOf(error, "تعذّرت الطباعة"), "err");
    } finally {
      setRunning(false);
    }
  };

  if (!config) return null;
  const chosen = config.mode !== "none";
  const check = (field: "auto_print" | "cut" | "drawer" | "barcode", label: string) => (
    <label className="device-check">
      <input
        type="checkbox"
        checked={config[field]}
        onChange={(event) => save({ [field]: event.target.checked })}
      />
      {label}
    </label>
  );

  return (
    <div className="device-printer">
      <h3>الطابعة</h3>
      <div className="device-two">
        <label>
          نوع الطابعة
          <select
            value={config.mode}
            onChange={(event) => save({ mode: event.target.value as PrinterConfig["mode"] })}
          >
            <option value="none">بلا طباعة</option>
            <option value="driver">{PRINTER_TEXTS.driverMode}</option>
            <option value="network">طابعة شبكة مباشرة (عنوان IP)</option>
          </select>
        </label>
        {config.mode === "driver" && (
          <label>
            الطابعة
            <select
              value={config.device_name ?? ""}
              onChange={(event) => save({ device_name: event.target.value })}
            >
              <option value="">اختر…</option>
              {printers.map((printer) => (
                <option key={printer.name} value={printer.name}>
                  {printer.display_name + (printer.is_default ? " (الافتراضية)" : "")}
                </option>
              ))}
            </select>
          </label>
        )}
        {config.mode === "network" && (
          <>
            <label>
              عنوان IP
              <input
                dir="ltr"
                placeholder="192.168.1.100"
                value={host}
                onChange={(event) => setHost(event.target.value)}
                onBlur={() => save({ host })}
              />
            </label>
            <label>
              المنفذ
              <input
                inputMode="numeric"
                dir="ltr"
                value={port}
                aria-invalid={portRefusal !== null ? true : undefined}
                onChange={(event) => setPort(event.target.value)}
                onBlur={() => {
                  if (portRefusal === null) void save({ port: readTypedNumber(port) ?? 0 });
                }}
              />
              <RefusalNote refusal={portRefusal} />
            </label>
          </>
        )}
        <label>
          عرض الورق
          <select
            value={config.paper}
            onChange={(event) =>
              save({ paper: Number(event.target.value) as PrinterConfig["paper"] })
            }
          >
            <option value={80}>80 ملم (الأشيع)</option>
            <option value={58}>58 ملم (صغيرة)</option>
          </select>
        </label>
      </div>
      {chosen && check("auto_print", " اطبع الفاتورة تلقائيًا بعد كل بيعة")}
      {config.mode === "network" && check("cut", " قصّ الورقة بعد الطباعة")}
      {chosen && check("drawer", " افتح درج النقود مع كل بيعة نقدية")}
      {chosen && check("barcode", " اطبع رمز الفاتورة أسفل الورقة")}
      {chosen && config.drawer && (
        <p className="device-note">
          الدرج الموصول بالطابعة (بكابل في منفذها الخلفي) يفتح مع البيع النقدي فقط، لا مع البطاقة أو
          المحفظة أو الآجل، ولا عند إعادة طباعة فاتورة.
        </p>
      )}
      {config.mode === "driver" && printers.length === 0 && (
        <p className="device-note warn">{PRINTER_TEXTS.noPrinters}</p>
      )}
      {chosen && config.barcode && (
        <p className="device-note">
          قارئ الأكواد يفتح الفاتورة للتعديل من رمزها، من أي شاشة. لتتأكد أنه يعمل: اضغط «طباعة
          تجريبية» وامسح رمزها.
        </p>
      )}
      <p className="device-note">{PRINTER_TEXTS.asImage}</p>
      <div className="device-actions">
        <button
          type="button"
          className="secondary-button"
          disabled={running}
          onClick={() =>
            runPrint(async () => {
              const answer = await desktopCall("print.preview", {});
              setPreview(answer.png_base64);
            })
          }
        >
          معاينة الفاتورة
        </button>
        <button
          type="button"
          className="secondary-button"
          disabled={running}
          onClick={() =>
            !chosen
              ? notify(PRINTER_TEXTS.noneChosen, "err")
              : runPrint(async () => {
                  await desktopCall("print.test");
                  notify("أُرسلت الطباعة التجريبية", "ok");
                })
          }
        >
          طباعة تجريبية
        </button>
        {chosen && config.drawer && (
          <button
            type="button"
            className="secondary-button"
            disabled={running}
            onClick={() =>
              runPrint(async () => {
                await desktopCall("print.openDrawer");
                notify("أُرسل أمر فتح الدرج", "ok");
              })
            }
          >
            تجربة الدرج
          </button>
        )}
      </div>
      {preview && (
        <img
          className="device-preview"
          alt="معاينة الفاتورة كما ستُطبع"
          src={`data:image/png;base64,${preview}`}
        />
      )}
    </div>
  );
}
