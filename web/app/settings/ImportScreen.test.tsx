// @vitest-environment happy-dom
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  bridgedShop,
  find,
  settleBridge,
  waitFor,
  type BridgedBackend,
} from "../testing/desktopBackend";
import { click, renderInDom, type Rendered } from "../ui/testing/renderInDom";
import { ImportScreen } from "./ImportScreen";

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
    expect(container.querySelector(".import-result")!.textContent).toBe("أُضيف 4 أصناف.");
    expect(notify).toHaveBeenCalledWith("أُضيف 4 أصناف.");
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
});
