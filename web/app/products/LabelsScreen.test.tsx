// @vitest-environment happy-dom
import { useCallback, useEffect, useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { ProductRecord } from "../../backend/products/productRecords";
import { dbCall } from "../../boot/desktopCall";
import { parseEscPos } from "../../test/escposParser";
import { startLoopbackPrinter, type LoopbackPrinter } from "../../test/loopbackPrinter";
import { installFakeCanvas } from "../documents/testing/fakeCanvas";
import { type BridgedBackend, bridgedShop, settleBridge, waitFor } from "../testing/desktopBackend";
import { DialogHost } from "../ui/dialogs/DialogHost";
import { Toast } from "../ui/Toast";
import { useToast } from "../ui/useToast";
import {
  buttonByText,
  click,
  renderInDom,
  type Rendered,
  typeInto,
} from "../ui/testing/renderInDom";
import { refusalsOf, TOO_LARGE_THEN_TAKEN } from "../ui/testing/hostileNumbers";
import { LabelsScreen } from "./LabelsScreen";

let rendered: Rendered | null = null;
let printer: LoopbackPrinter | null = null;
afterEach(async () => {
  await settleBridge();
  await rendered?.unmount();
  rendered = null;
  await printer?.close();
  printer = null;
  vi.restoreAllMocks();
});

function Host({ startWith = null }: { startWith?: string | null }) {
  const { toast, notify } = useToast();
  const [products, setProducts] = useState<ProductRecord[] | null>(null);
  const load = useCallback(async () => setProducts(await dbCall("getProducts", {})), []);
  useEffect(() => void load(), [load]);
  return (
    <>
      {products && (
        <LabelsScreen
          products={products}
          shopName="بقالية الخير"
          startWith={startWith}
          dbCall={dbCall}
          notify={notify}
          refreshAll={load}
        />
      )}
      <Toast toast={toast} />
      <DialogHost />
    </>
  );
}

const db = (test: BridgedBackend, action: string, payload: unknown) =>
  test.call("db", { action: action as never, payload: payload as never });

async function shop() {
  const test = await bridgedShop();
  const product = (id: string, code: string, name: string, extra: object = {}) =>
    db(test, "insertProduct", { id, code, name, sell: 1250.5, unit: "قطعة", ...extra });
  await product("P1", "6291041500213", "رز بسمتي", { unit: "كيلو" });
  await product("P2", "AB12", "شاي");
  await product("P3", "", "سكر");
  await product("RAW", "", "طحين", { raw_material: true });
  return test;
}

async function open(startWith: string | null = null) {
  rendered = await renderInDom(<Host startWith={startWith} />);
  const container = rendered.container;
  await waitFor(() => container.querySelector(".labels-screen"));
  return container;
}

const toast = () => document.querySelector(".toast")?.textContent ?? "";
const rowOf = (scope: ParentNode, name: string) =>
  [...scope.querySelectorAll(".label-row")].find((row) => row.textContent?.includes(name)) ?? null;

describe("the labels screen", () => {
  it("starts on the products without a scannable code, and gives one after replacing letters", async () => {
    const test = await shop();
    const container = await open();
    expect(container.textContent).toContain("صنفان بلا رمز يُمسح.");
    const chips = [...container.querySelectorAll('[role="radio"]')].map((chip) => chip.textContent);
    expect(chips).toEqual(["بلا رمز 2", "كل الأصناف 3"]);
    expect(rowOf(container, "شاي")?.textContent).toContain("«AB12» فيه حروف");
    expect(rowOf(container, "سكر")?.textContent).toContain("بلا رمز");
    expect(rowOf(container, "طحين")).toBeNull();

    await click(buttonByText(rowOf(container, "شاي")!, "رمز جديد"));
    const question = await waitFor(() => document.querySelector(".confirm-panel"));
    expect(question.textContent).toContain(
      "رمز «AB12» فيها حروف، والقارئ لا يكتبها صحيحًا. تُبدَّل برموز من أرقام؟",
    );
    expect(question.textContent).toContain("الرمز القديم يبقى في السجل.");
    await click(buttonByText(document.body, "بدّلها"));
    await waitFor(() => toast() === "أُعطي صنف واحد رمزًا. اطبع ملصقاتها الآن.");
    const [{ code }] = await test.query<{ code: string }>(
      "SELECT code FROM products WHERE id = 'P2'",
    );
    expect(code).toMatch(/^\d{4,20}$/);
    await waitFor(() => container.textContent?.includes("ملصق واحد"));
    await click(buttonByText(container, `كل الأصناف 3`));
    expect(
      (
        rowOf(container, "شاي")!.querySelector(
          'input[aria-label^="عدد ملصقات"]',
        ) as HTMLInputElement
      ).value,
    ).toBe("1");
  });

  it("warns about chosen products without a code and leaves them out", async () => {
    await shop();
    const container = await open();
    await click(rowOf(container, "سكر")!.querySelector('input[type="checkbox"]')!);
    expect(container.textContent).toContain("1 من المختار بلا رمز يُمسح: أعطها رموزًا لتُطبع.");
    expect(container.querySelector(".labels-summary")?.textContent).toBe(
      "اختر الأصناف وعدد ملصقات كل واحد",
    );
  });

  it("prints one ESC @ job a label to the receipt printer, three for a product asked three times", async () => {
    const test = await shop();
    printer = await startLoopbackPrinter();
    await test.call("print.setConfig", { mode: "network", host: "127.0.0.1", port: printer.port });
    installFakeCanvas();
    const container = await open("P1");
    const count = rowOf(container, "رز بسمتي")!.querySelector<HTMLInputElement>(
      'input[aria-label^="عدد ملصقات"]',
    )!;
    await typeInto(count, "3");
    expect(container.querySelector(".labels-summary")?.textContent).toBe("3 ملصقات");
    const print = buttonByText(container, "على طابعة الفواتير");
    await waitFor(() => !print.disabled);
    await click(print);
    await waitFor(() => toast() === "أُرسل 3 ملصقات إلى الطابعة");
    const [job] = await printer.waitForJobs(1);
    const commands = parseEscPos(job);
    expect(commands.filter((command) => command.kind === "init")).toHaveLength(3);
    expect(commands.filter((command) => command.kind === "cut")).toHaveLength(3);
  });

  it("keeps a printing to 240 labels and says why a scanned barcode or 1e308 is refused", async () => {
    await shop();
    installFakeCanvas();
    const container = await open("P1");
    const count = rowOf(container, "رز بسمتي")!.querySelector<HTMLInputElement>(
      'input[aria-label^="عدد ملصقات"]',
    )!;
    const note = () => count.parentElement!.querySelector(".field-refusal")?.textContent ?? null;
    expect(await refusalsOf(count)).toEqual(TOO_LARGE_THEN_TAKEN);
    expect(container.querySelector(".labels-summary")?.textContent).toBe("ملصقان");

    await typeInto(count, "٢٤٠");
    expect(container.querySelector(".labels-summary")?.textContent).toBe("240 ملصقًا");
    expect(buttonByText(container, "ورقة A4 (PDF) · 10 صفحات")).not.toBeNull();
    await typeInto(count, "241");
    expect(note()).toBe("أكبر من المسموح: 240 على الأكثر (240 ملصقًا في الطباعة الواحدة)");
    await typeInto(count, "2.5");
    expect(note()).toBe("عدد صحيح فقط، بلا كسور");
    expect(container.querySelector(".labels-summary")?.textContent).toBe("240 ملصقًا");
  });

  it("saves 25 labels as a PDF of two A4 sheets, each encoded on its own", async () => {
    const test = await shop();
    const canvas = installFakeCanvas();
    test.editAnswers((op, _payload, result) =>
      op === "files.save" ? { ok: true, data: { path: "/home/shop/labels.pdf" } } : result,
    );
    const container = await open("P1");
    await typeInto(
      rowOf(container, "رز بسمتي")!.querySelector('input[aria-label^="عدد ملصقات"]')!,
      "25",
    );
    const save = buttonByText(container, "ورقة A4 (PDF) · صفحتان");
    await click(save);
    await waitFor(() => toast() === "حُفظت الملصقات: \u2066/home/shop/labels.pdf\u2069");
    const sent = test.sent.find((call) => call.op === "files.save")!.payload as Record<
      string,
      string
    >;
    expect([sent.kind, sent.name, sent.title]).toEqual(["pdf", "ملصقات الأصناف", "حفظ الملصقات"]);
    expect(atob(sent.base64).match(/\/Count (\d+)/)?.[1]).toBe("2");
    expect(canvas.encoded.filter((type) => type.startsWith("image/jpeg"))).toEqual([
      "image/jpeg 2480x3508",
      "image/jpeg 2480x3508",
    ]);
  });

  it("lists a catalogue of 20,000 a screenful at a time, opens on a product far down and picks another", async () => {
    const test = await bridgedShop();
    await test.query(
      `WITH RECURSIVE n(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM n WHERE k < 19999)
       INSERT INTO products (id, code, name, price_minor, created_at)
       SELECT printf('P%05d', k), printf('629%010d', k), 'صنف رقم ' || k, 125000,
         strftime('%Y-%m-%dT%H:%M:%fZ', 1700000000 + k, 'unixepoch') FROM n`,
    );
    const container = await open("P18500");
    expect(container.querySelectorAll(".label-row").length).toBeLessThan(40);
    const opened = await waitFor(() => rowOf(container, "صنف رقم 18500"));
    expect(opened.querySelector<HTMLInputElement>('input[type="checkbox"]')!.checked).toBe(true);

    await typeInto(
      container.querySelector<HTMLInputElement>('input[type="search"]')!,
      "6290000019990",
    );
    expect([...container.querySelectorAll(".label-row")].map((row) => row.textContent)).toEqual([
      expect.stringContaining("صنف رقم 19990"),
    ]);
    await click(rowOf(container, "صنف رقم 19990")!.querySelector('input[type="checkbox"]')!);
    expect(container.querySelector(".labels-summary")?.textContent).toBe("ملصقان");
  });

  it("says where to choose a printer when this till has none", async () => {
    await shop();
    const container = await open("P1");
    await waitFor(() => container.textContent?.includes("حدّد الطابعة من الإعدادات ← هذا الجهاز."));
    expect(buttonByText(container, "على طابعة الفواتير").disabled).toBe(true);
  });
});
