import { FileDown, Printer, Tag } from "lucide-react";
import { countedText, LABELS, PAGES } from "../../domain/countedNoun";
import { savedFileText } from "../shared/savedPath";
import { useEffect, useMemo, useState } from "react";
import type { PrinterConfig } from "../../backend/printing/printerConfig";
import type { ProductRecord } from "../../backend/products/productRecords";
import { desktopCall } from "../../boot/desktopCall";
import { base64OfBytes } from "../../domain/base64";
import { sheetCount } from "../../domain/documents/labelLayout";
import { isScannableCode } from "../../domain/productCodes";
import { canvasToBlob, freeCanvas } from "../documents/canvasPaint";
import { labelsPdf, thermalLabelCanvas, thermalLabelsBytes } from "../documents/labelImages";
import { formatMoney } from "../format/format";
import { ChoiceChips } from "../ui/ChoiceChips";
import { confirmAction } from "../ui/dialogs/dialogQueue";
import { NumberInput } from "../ui/NumberInput";
import { useSearchTexts } from "../ui/useSearchTexts";
import { WindowedList } from "../ui/WindowedList";
import {
  codesGivenText,
  labelCandidates,
  labelsToPrint,
  labelSearchText,
  labelsWord,
  listedForLabels,
  needingCodesText,
  needsCode,
  replaceQuestion,
  type LabelFilter,
  MAX_LABELS,
  maxLabelsFor,
} from "./labelPicking";
import { failureText, type DbCall } from "./productsPageProps";

export interface LabelsScreenProps {
  products: ProductRecord[];
  shopName: string;
  /** Opened from a product's label button: that product starts chosen with one label. */
  startWith: string | null;
  dbCall: DbCall;
  notify: (text: string, type?: "ok" | "err") => void;
  refreshAll: () => Promise<unknown>;
}

const productKey = (product: ProductRecord) => product.id;
// A row with its tick box, code, price and count field, as drawn at the usual widths.
const LABEL_ROW_PX = 59;

function codeText(product: ProductRecord): string {
  const code = (product.code ?? "").trim();
  if (isScannableCode(code)) return code;
  return code ? `«${code}» فيه حروف` : "بلا رمز";
}

/** A thermal preview of the first label, as an image address freed when it changes. */
function useLabelPreview(
  label: ReturnType<typeof labelsToPrint>[number] | undefined,
  paper: 58 | 80,
  shopName: string,
) {
  const [url, setUrl] = useState<string | null>(null);
  useEffect(() => {
    if (!label) return setUrl(null);
    let live = true;
    let made: string | null = null;
    void thermalLabelCanvas(label, paper, shopName)
      .then(async (canvas) => {
        try {
          return await canvasToBlob(canvas, "image/png");
        } finally {
          freeCanvas(canvas);
        }
      })
      .then((blob) => {
        if (!live) return;
        made = URL.createObjectURL(blob);
        setUrl(made);
      })
      .catch(() => live && setUrl(null));
    return () => {
      live = false;
      if (made) URL.revokeObjectURL(made);
    };
  }, [label, paper, shopName]);
  return url;
}

/** Shelf labels with the product's QR code and barcode, on the receipt printer or A4 sheets. */
export function LabelsScreen(props: LabelsScreenProps) {
  const { dbCall, notify, shopName } = props;
  const candidates = useMemo(() => labelCandidates(props.products), [props.products]);
  const needing = useMemo(() => candidates.filter(needsCode), [candidates]);

  const [filter, setFilter] = useState<LabelFilter>(() =>
    needing.length > 0 && !props.startWith ? "need" : "all",
  );
  const [search, setSearch] = useState("");
  const [counts, setCounts] = useState<Record<string, number>>(() =>
    props.startWith ? { [props.startWith]: 1 } : {},
  );
  const [config, setConfig] = useState<PrinterConfig | null>(null);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    let live = true;
    desktopCall("print.getConfig").then(
      (answer) => live && setConfig(answer),
      () => live && setConfig(null),
    );
    return () => {
      live = false;
    };
  }, []);

  const kept = useMemo(
    () => (filter === "all" ? candidates : needing),
    [filter, candidates, needing],
  );
  const texts = useSearchTexts(kept, labelSearchText);
  const listed = useMemo(() => listedForLabels(kept, search, texts), [kept, search, texts]);
  const labels = useMemo(() => labelsToPrint(candidates, counts), [candidates, counts]);
  const chosenWithoutCode = useMemo(
    () => candidates.filter((p) => (counts[p.id] ?? 0) > 0 && needsCode(p)),
    [candidates, counts],
  );
  const paper = config?.paper === 58 ? 58 : 80;
  // The preview is drawn again only when the first label itself changes.
  const firstKey = labels.length > 0 ? JSON.stringify(labels[0]) : "";
  const first = useMemo(() => (firstKey ? labels[0] : undefined), [firstKey]);
  const preview = useLabelPreview(first, paper, shopName);
  const printer = config !== null && config.mode !== "none";
  const sheets = sheetCount(labels.length);

  const setCount = (id: string, count: number) =>
    setCounts((now) => ({
      ...now,
      [id]: Math.min(maxLabelsFor(id, now), Math.max(0, Math.floor(count) || 0)),
    }));

  const run = async (work: () => Promise<void>, fallback: string) => {
    setBusy(true);
    try {
      await work();
    } catch (error) {
      notify(failureText(error, fallback), "err");
    } finally {
      setBusy(false);
    }
  };

  const giveCodes = (products: ProductRecord[]) =>
    run(async () => {
      const question = replaceQuestion(products);
      if (question && !(await confirmAction(question, { confirm: "بدّلها" }))) return;
      const given = await dbCall("assignProductCodes", {
        ids: products.map((p) => p.id),
        replace: true,
      });
      notify(codesGivenText(given.length));
      setCounts((now) => {
        const next = { ...now };
        for (const { id } of given) next[id] = Math.max(1, next[id] ?? 0);
        return next;
      });
      await props.refreshAll();
    }, "تعذّر إعطاء الرموز");

  const printThermal = () => {
    if (!printer) return notify("حدّد طابعة الفواتير أولًا من الإعدادات", "err");
    if (labels.length === 0) return notify("اختر صنفًا له رمز", "err");
    void run(async () => {
      const bytes = await thermalLabelsBytes(labels, paper, config.cut, shopName);
      await desktopCall("print.labels", { base64: base64OfBytes(bytes) });
      notify(`أُرسل ${labelsWord(labels.length)} إلى الطابعة`);
    }, "تعذّرت الطباعة");
  };

  const savePdf = () => {
    if (labels.length === 0) return notify("اختر صنفًا له رمز", "err");
    void run(async () => {
      const bytes = await labelsPdf(labels, shopName);
      const saved = await desktopCall("files.save", {
        kind: "pdf",
        name: "ملصقات الأصناف",
        title: "حفظ الملصقات",
        base64: base64OfBytes(bytes),
      });
      if ("path" in saved && saved.path) notify(savedFileText("حُفظت الملصقات", saved.path));
    }, "تعذّر الحفظ");
  };

  return (
    <section className="panel labels-screen">
      <div className="panel-title">
        <Tag size={16} aria-hidden="true" /> ملصقات بالرمز
      </div>
      <p className="muted">
        لكل صنف ملصق فيه اسمه وسعره، ورمز QR وباركود للرمز نفسه: يقرؤه قارئ الليزر وكاميرا الجوال.
        الصنف بلا رمز يأخذ رمزًا من أرقام.
      </p>
      {needing.length > 0 && (
        <div className="notice-line">
          <span>{needingCodesText(needing.length)}</span>
          <button type="button" disabled={busy} onClick={() => void giveCodes(needing)}>
            أعطها رموزًا
          </button>
        </div>
      )}
      <ChoiceChips
        label="الأصناف"
        value={filter}
        options={[
          ["need", `بلا رمز ${needing.length}`],
          ["all", `كل الأصناف ${candidates.length}`],
        ]}
        onChange={setFilter}
      />
      <input
        type="search"
        placeholder="ابحث بالاسم أو الرمز"
        value={search}
        onChange={(event) => setSearch(event.target.value)}
      />
      {listed.length === 0 ? (
        <div className="empty-state compact">
          {filter === "need"
            ? "كل الأصناف لها رموز. اختر «كل الأصناف» لتطبع ملصقاتها."
            : "لا صنف مطابق"}
        </div>
      ) : (
        <div className="table-wrap">
          <WindowedList
            items={listed}
            itemKey={productKey}
            rowHeight={LABEL_ROW_PX}
            label="أصناف الملصقات"
            rowClassName="label-row"
            resetKey={`${filter}\n${search}`}
            startKey={props.startWith}
            table={{
              className: "label-rows",
              columns: 4,
              head: (
                <tr>
                  <th>الصنف</th>
                  <th>الرمز</th>
                  <th>السعر</th>
                  <th>عدد الملصقات</th>
                </tr>
              ),
            }}
            renderRow={(product) => {
              const count = counts[product.id] ?? 0;
              return (
                <>
                  <td>
                    <label className="check-line">
                      <input
                        type="checkbox"
                        checked={count > 0}
                        onChange={(event) =>
                          setCount(product.id, event.target.checked ? Math.max(1, count) : 0)
                        }
                      />
                      {product.name}
                    </label>
                  </td>
                  <td className="label-code">{codeText(product)}</td>
                  <td className="label-price">{formatMoney(product.sell)}</td>
                  <td className="label-count">
                    {needsCode(product) ? (
                      <button
                        type="button"
                        className="secondary-button"
                        disabled={busy}
                        onClick={() => void giveCodes([product])}
                      >
                        رمز جديد
                      </button>
                    ) : (
                      <NumberInput
                        whole
                        min={0}
                        max={maxLabelsFor(product.id, counts)}
                        maxNote={` (${countedText(MAX_LABELS, LABELS)} في الطباعة الواحدة)`}
                        aria-label={`عدد ملصقات ${product.name}`}
                        value={count}
                        onValue={(value) => setCount(product.id, value)}
                      />
                    )}
                  </td>
                </>
              );
            }}
          />
        </div>
      )}
      {chosenWithoutCode.length > 0 && (
        <p className="field-error">
          {chosenWithoutCode.length} من المختار بلا رمز يُمسح: أعطها رموزًا لتُطبع.
        </p>
      )}
      {preview && <img className="label-preview" src={preview} alt="معاينة الملصق" />}
      <p className="labels-summary">
        {labels.length > 0 ? labelsWord(labels.length) : "اختر الأصناف وعدد ملصقات كل واحد"}
      </p>
      <div className="form-actions">
        <button
          type="button"
          className="secondary-button"
          disabled={busy || labels.length === 0 || !printer}
          onClick={printThermal}
        >
          <Printer size={16} aria-hidden="true" /> على طابعة الفواتير
        </button>
        <button
          type="button"
          className="secondary-button"
          disabled={busy || labels.length === 0}
          onClick={savePdf}
        >
          <FileDown size={16} aria-hidden="true" /> ورقة A4 (PDF)
          {sheets > 1 ? ` · ${countedText(sheets, PAGES)}` : ""}
        </button>
      </div>
      {config?.mode === "none" && <p className="muted">حدّد الطابعة من الإعدادات ← هذا الجهاز.</p>}
      <p className="muted">
        ورقة ملصقات 3 × 8 (كل ملصق 70 × 37 مم) من أي مكتبة، أو ورق عادي يُقصّ.
      </p>
    </section>
  );
}
