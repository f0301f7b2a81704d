// @vitest-environment happy-dom
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  bridgedShop,
  find,
  LOADED_WITHIN,
  settleBridge,
  waitFor,
  type BridgedBackend,
} from "../testing/desktopBackend";
import { click, renderInDom, type Rendered } from "../ui/testing/renderInDom";
import { ImportScreen } from "./ImportScreen";
import { moveLabel, productResultLine } from "./importPanelText";

const fixtures = join(dirname(fileURLToPath(import.meta.url)), "../../domain/sheets/fixtures");

let rendered: Rendered | null = null;
afterEach(async () => {
  await settleBridge();
  await rendered?.unmount();
  rendered = null;
});

async function openPanel(test: BridgedBackend) {
  const notify = vi.fn();
  const refreshAll = vi.fn(async () => undefined);
  rendered = await renderInDom(
    <ImportScreen token="" notify={notify} refreshAll={refreshAll} restaurant={false} />,
  );
  return { container: rendered.container, notify, refreshAll, test };
}

async function choose(container: HTMLElement, name: string, bytes: Uint8Array) {
  const input = container.querySelector<HTMLInputElement>('input[type="file"]')!;
  Object.defineProperty(input, "files", {
    configurable: true,
    value: [new File([bytes as Uint8Array<ArrayBuffer>], name)],
  });
  await act(async () => {
    input.dispatchEvent(new Event("change", { bubbles: true }));
  });
}

const fixture = (name: string) => new Uint8Array(readFileSync(join(fixtures, name)));
const selectLabelled = (scope: ParentNode, words: string) =>
  find(scope, "label", words)!.querySelector("select")!;

describe("ImportScreen", () => {
  it("reads a Calc workbook, guesses its header and columns, and imports the products", async () => {
    const { container, notify, refreshAll, test } = await openPanel(await bridgedShop());
    await choose(container, "calc.xlsx", fixture("calc.xlsx"));
    await waitFor(() => container.querySelector(".import-ready"));
    expect(container.querySelector(".import-rows")!.textContent).toBe(
      "السطر 9، اسم الصنف: فارغ · السطر 10، سعر البيع: سعر سالب · السطر 11: سطر مجموع",
    );
    expect(container.querySelector(".import-ready")!.textContent).toBe(
      "جاهز للنقل: 4 أصناف · يُترك 1 بلا اسم، 1 سعر سالب، 1 سطر مجموع",
    );
    expect(selectLabelled(container, "سطر العناوين").value).toBe("3");
    expect(selectLabelled(container, "اسم الصنف").selectedOptions[0].textContent).toBe(
      "اسم المادة — سكر أبيض",
    );
    expect(container.querySelectorAll(".import-preview tbody tr").length).toBe(4);
    expect(container.querySelector(".import-preview thead")!.textContent).toBe(
      "الرمز أو الباركوداسم الصنفسعر البيعالكلفةالكميةالوحدةالمجموعة",
    );

    await click(find(container, "button", "انقل 4 أصناف")!);
    await waitFor(() => container.querySelector(".import-result"));
    const result =
      "أُضيف 4 أصناف. ما تُرك من الملف أو قُصّ: السطر 9، اسم الصنف: فارغ · " +
      "السطر 10، سعر البيع: سعر سالب · السطر 11: سطر مجموع";
    expect(container.querySelector(".import-result")!.textContent).toBe(result);
    expect(notify).toHaveBeenCalledWith(result);
    expect(refreshAll).toHaveBeenCalled();
    expect(container.querySelector(".import-preview")).toBeNull();
    expect(
      (await test.query("SELECT name FROM products ORDER BY rowid")).map((row) => row.name),
    ).toEqual(["سكر أبيض", 'زيت "دوار الشمس" 1 لتر', "شاي & قهوة <ممتاز>", "بلا رمز"]);
  });

  it("switching to customers guesses the columns again; without a name column it asks for one", async () => {
    const { container } = await openPanel(await bridgedShop());
    await choose(
      container,
      "زبائن.csv",
      new TextEncoder().encode("الزبون;الهاتف;عليه;له\nخالد;0933;1,000;250\n"),
    );
    expect(container.textContent).toContain(
      "لم أتعرّف على أسماء الأعمدة. اختر سطر العناوين ثم الأعمدة بنفسك.",
    );
    expect(container.textContent).toContain("اختر عمود اسم الصنف *.");
    await click(find(container, "button", "الزبائن وديونهم")!);
    expect(container.querySelector(".import-ready")!.textContent).toBe("جاهز للنقل: زبون واحد");
    expect(container.querySelector(".import-preview")!.textContent).toBe(
      "الاسمالهاتفالرصيدخالد0933750",
    );
    await act(async () => {
      const name = selectLabelled(container, "الاسم");
      name.value = "";
      name.dispatchEvent(new Event("change", { bubbles: true }));
    });
    expect(container.textContent).toContain("اختر عمود الاسم *.");
  });

  it.each([
    [
      "an old xls workbook",
      "calc.xls",
      "هذا ملف Excel قديم (xls). افتحه في Excel واحفظه باسم «xlsx» أو «CSV»، ثم اختره هنا.",
    ],
    ["an empty file", "empty.csv", "الملف فارغ"],
  ])("%s is dropped with its message", async (_case, name, message) => {
    const { container, notify } = await openPanel(await bridgedShop());
    await choose(container, name, name === "calc.xls" ? fixture(name) : new Uint8Array());
    expect(notify).toHaveBeenCalledWith(message, "err");
    expect(container.querySelector(".import-ready")).toBeNull();
  });

  it("names each row it leaves out or cuts, in the preview and the result, and stores none as 0", async () => {
    const { container, notify, test } = await openPanel(await bridgedShop());
    const longName = "ب".repeat(259);
    const file = [
      "الرمز,اسم الصنف,السعر,الكلفة,الكمية",
      "0629,شاي,5,4,10",
      "0630,قهوة,abc,4,10",
      "0631,سكر,5,4,--",
      "0629,شاي أخضر,6,5,1",
      `0632,${longName},7,5,1`,
      "0633,,8,,",
    ].join("\n");
    await choose(container, "أصناف.csv", new TextEncoder().encode(file));
    await waitFor(() => container.querySelector(".import-ready"));
    const named = [
      "السطر 3، سعر البيع: «abc» ليس رقمًا",
      "السطر 4، الكمية: «--» ليس رقمًا",
      "السطر 5، الرمز أو الباركود: مكرر، سبق في السطر 2",
      "السطر 6، اسم الصنف: قُصّ من 259 حرفًا إلى 120",
      "السطر 7، اسم الصنف: فارغ",
    ].join(" · ");
    expect(container.querySelector(".import-ready")!.textContent).toBe(
      "جاهز للنقل: صنفان · يُترك 2 رقم غير مقروء، 1 رمز مكرر في الملف، 1 بلا اسم · يُقصّ ما زاد على حده في سطر واحد",
    );
    expect(container.querySelector(".import-rows")!.textContent).toBe(named);

    await click(find(container, "button", "انقل صنفان")!);
    await waitFor(() => container.querySelector(".import-result"));
    const result = `أُضيف صنفان. ما تُرك من الملف أو قُصّ: ${named}`;
    expect(container.querySelector(".import-result")!.textContent).toBe(result);
    expect(notify).toHaveBeenCalledWith(result);
    expect(
      await test.query(
        "SELECT code, name, price_minor, cost_minor, qty_milli FROM products ORDER BY rowid",
      ),
    ).toEqual([
      { code: "0629", name: "شاي", price_minor: 500, cost_minor: 400, qty_milli: 10_000 },
      { code: "0632", name: "ب".repeat(120), price_minor: 700, cost_minor: 500, qty_milli: 1000 },
    ]);
  });

  it("moves a file of 50,000 products whole in slices with progress, once; again it adds nothing", async () => {
    const { container, test } = await openPanel(await bridgedShop());
    const rows = ["الباركود,اسم الصنف,سعر البيع,الكلفة,الكمية,المجموعة"];
    for (let i = 0; i < 50_000; i++) {
      // EAN-13 codes, every other one with a leading 0 that must survive.
      const code =
        i % 2 ? String(6_290_000_000_000 + i) : String(629_000_000_000 + i).padStart(13, "0");
      rows.push(
        `${code},"صنف, رقم ${i}",${(i % 900) + 1}.25,${(i % 700) + 0.5},${i % 40},فئة ${i % 200}`,
      );
    }
    const bytes = new TextEncoder().encode(rows.join("\r\n"));
    const progress = new Set<string>();
    const watch = new MutationObserver(() => {
      const line = container.querySelector(".import-progress")?.textContent;
      if (line) progress.add(line);
    });
    watch.observe(container, { subtree: true, childList: true, characterData: true });
    const moveAll = async (expected: string) => {
      await choose(container, "كتالوج.csv", bytes);
      await waitFor(() => find(container, "button", "انقل 50,000 صنف"), LOADED_WITHIN);
      await click(find(container, "button", "انقل 50,000 صنف")!);
      await waitFor(() => container.querySelector(".import-result"), 300_000);
      expect(container.querySelector(".import-result")!.textContent).toBe(expected);
    };

    await moveAll("أُضيف 50,000 صنف.");
    watch.disconnect();
    expect(progress).toContain("نُقل 26,000 من 50,000 سطر");
    const totals = () =>
      test.query(
        `SELECT COUNT(*) AS n, COUNT(DISTINCT code) AS codes, SUM(price_minor) AS prices,
           SUM(price_minor = 0) AS free, MIN(code) AS first FROM products`,
      );
    const stored = await totals();
    let prices = 0;
    for (let i = 0; i < 50_000; i++) prices += ((i % 900) + 1) * 100 + 25;
    expect(stored).toEqual([{ n: 50_000, codes: 50_000, prices, free: 0, first: "0629000000000" }]);

    await moveAll("لم يُضف أي صنف، وتُرك 50,000 صنف مما كان موجودًا من قبل.");
    expect(await totals()).toEqual(stored);
  }, 600_000);

  it("a move cut short after a slice was stored is finished by moving the same file again, none doubled", async () => {
    const { container, notify, test } = await openPanel(await bridgedShop());
    const rows = ["الرمز,الاسم,السعر"];
    for (let i = 0; i < 5_000; i++) rows.push(`${String(i).padStart(6, "0")},صنف ${i},${i + 1}`);
    const bytes = new TextEncoder().encode(rows.join("\n"));
    // The second slice is stored, but its answer never reaches the page.
    let slices = 0;
    test.editAnswers((op, payload, result) =>
      op === "db" && (payload as { action?: string }).action === "importProducts" && ++slices === 2
        ? { ok: false, code: "ERROR", message: "انقطع الاتصال" }
        : result,
    );
    const move = async () => {
      await choose(container, "أصناف.csv", bytes);
      await waitFor(() => find(container, "button", "انقل 5,000 صنف"), LOADED_WITHIN);
      await click(find(container, "button", "انقل 5,000 صنف")!);
      await waitFor(() => !find(container, "button", "يُنقل…"), 120_000);
    };
    await move();
    expect(notify).toHaveBeenLastCalledWith("انقطع الاتصال", "err");
    expect(await test.query("SELECT COUNT(*) AS n FROM products")).toEqual([{ n: 4_000 }]);

    await move();
    await waitFor(() => container.querySelector(".import-result"));
    expect(container.querySelector(".import-result")!.textContent).toBe(
      "أُضيف 1,000 صنف، وتُرك 4,000 صنف مما كان موجودًا من قبل.",
    );
    expect(
      await test.query(
        "SELECT COUNT(*) AS n, COUNT(DISTINCT code) AS codes, SUM(price_minor) AS prices FROM products",
      ),
    ).toEqual([{ n: 5_000, codes: 5_000, prices: ((5_000 * 5_001) / 2) * 100 }]);
  }, 300_000);

  it("a file without codes moved in slices meets names across slices and stored names in another written form, none doubled", async () => {
    const { container, test } = await openPanel(await bridgedShop());
    const moveFile = async (name: string, lines: string[], expected: string) => {
      const send = moveLabel("products", lines.length - 1);
      await choose(container, name, new TextEncoder().encode(lines.join("\n")));
      await waitFor(() => find(container, "button", send), LOADED_WITHIN);
      await click(find(container, "button", send)!);
      await waitFor(() => container.querySelector(".import-result"), 120_000);
      expect(container.querySelector(".import-result")!.textContent).toBe(expected);
    };
    await moveFile(
      "أول.csv",
      ["اسم الصنف,سعر البيع", "سُكَّر ناعم,10", "شاي أخضر,5"],
      "أُضيف صنفان.",
    );
    // Renamed after the names were first compared: the new name is met, the old one no more.
    await test.query("UPDATE products SET name = 'شاي أَخضر ممتاز' WHERE name = 'شاي أخضر'");

    // 5,000 rows in three slices; the last slices hold names met earlier, written another way.
    const names = Array.from({ length: 4_996 }, (_, i) => `صنف ${i}`);
    names.splice(3_000, 0, "سكر ناعم");
    names.splice(4_200, 0, "صِنف 10");
    names.splice(4_300, 0, "شاي اخضر ممتاز");
    names.splice(4_400, 0, "شاي أخضر");
    const file = ["اسم الصنف,سعر البيع", ...names.map((name, i) => `${name},${i + 1}`)];
    const result = (added: number, skipped: number) =>
      productResultLine({ added, updated: 0, skipped, invalid: [] });
    const stored = () =>
      test.query(
        "SELECT COUNT(*) AS n, COUNT(DISTINCT name) AS names, SUM(code IS NULL) AS uncoded FROM products",
      );

    await moveFile("كتالوج.csv", file, result(4_997, 3));
    expect(await stored()).toEqual([{ n: 4_999, names: 4_999, uncoded: 4_999 }]);
    expect(
      await test.query(
        "SELECT name FROM products WHERE name IN ('صنف 10', 'صِنف 10', 'شاي أخضر', 'سكر ناعم') ORDER BY name",
      ),
    ).toEqual([{ name: "شاي أخضر" }, { name: "صنف 10" }]);

    await moveFile("كتالوج.csv", file, result(0, 5_000));
    expect(await stored()).toEqual([{ n: 4_999, names: 4_999, uncoded: 4_999 }]);
  }, 300_000);

  it("moves clients in slices with each balance booked once, and again adds nothing", async () => {
    const { container, test } = await openPanel(await bridgedShop());
    await click(find(container, "button", "الزبائن وديونهم")!);
    const rows = ["الاسم,الهاتف,الرصيد"];
    for (let i = 0; i < 2_500; i++)
      rows.push(`زبون ${i},09${String(40_000_000 + i)},${(i % 9) * 100 - 300}`);
    const bytes = new TextEncoder().encode(rows.join("\n"));
    const booked = () =>
      test.query(
        `SELECT (SELECT COUNT(*) FROM clients) AS clients, COUNT(*) AS rows, SUM(amount_minor) AS total
         FROM debt_txns`,
      );
    const moveAll = async (expected: string) => {
      await choose(container, "زبائن.csv", bytes);
      await waitFor(() => find(container, "button", "انقل 2,500 زبون"), LOADED_WITHIN);
      await click(find(container, "button", "انقل 2,500 زبون")!);
      await waitFor(() => container.querySelector(".import-result"), 120_000);
      expect(container.querySelector(".import-result")!.textContent).toBe(expected);
    };
    let [total, opening] = [0, 0];
    for (let i = 0; i < 2_500; i++) {
      const balance = ((i % 9) * 100 - 300) * 100;
      total += balance;
      if (balance !== 0) opening++;
    }
    await moveAll(`أُضيف 2,500 زبون، ومجموع أرصدتهم ${(total / 100).toLocaleString("en-US")} ل.س.`);
    const first = await booked();
    expect(first).toEqual([{ clients: 2_500, rows: opening, total }]);
    await moveAll("لم يُضف أي زبون، وتُرك 2,500 زبون مما كان موجودًا من قبل (وأرصدتهم كما هي).");
    expect(await booked()).toEqual(first);
  }, 300_000);
});
