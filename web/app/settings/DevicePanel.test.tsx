// @vitest-environment happy-dom
import { writeFileSync } from "node:fs";
import { basename, join } from "node:path";
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  bridgedShop,
  find,
  LOADED_WITHIN,
  settleBridge,
  waitFor,
  type BridgedBackend,
} from "../testing/desktopBackend";
import { DialogHost } from "../ui/dialogs/DialogHost";
import { buttonByText, click, renderInDom, type Rendered } from "../ui/testing/renderInDom";
import { legacyFile } from "../../backend/testing/importTesting";
import { installPageHostBridge, OPENERS } from "../../test/pageHostBridge";
import { STICK_COPY_FAILED } from "../../domain/backups/backupWords";
import { leftToRight } from "../../domain/isolates";
import { shopWithSales } from "../../backend/testing/shopWithSales";
import { createdAtOfName } from "../../domain/backups/snapshotNames";
import { formatDateTime } from "../format/format";
import { takeRestoredWords } from "../shared/restoredWords";
import { DevicePanel } from "./DevicePanel";
import { SUPPORT_WHATSAPP_NUMBER } from "./deviceText";

let rendered: Rendered | null = null;
afterEach(async () => {
  await settleBridge();
  await rendered?.unmount();
  rendered = null;
});

async function openPanel(test: BridgedBackend) {
  const toasts: Array<[string, string | undefined]> = [];
  // When each toast showed and the reload ran, taken as they happen: a loaded machine sees them
  // later through waitFor.
  const toastedAt: number[] = [];
  const reload = vi.fn(() => Date.now());
  const notify = (text: string, type?: string) => {
    toasts.push([text, type]);
    toastedAt.push(Date.now());
  };
  rendered = await renderInDom(
    <>
      <DevicePanel notify={notify} reload={reload} />
      <DialogHost />
    </>,
  );
  const scope = rendered.container;
  await waitFor(() => find(scope, "li", "على هذا الجهاز"));
  return { scope, toasts, toastedAt, reload, sentOps: () => test.sent.map((call) => call.op) };
}

const answerWith = (test: BridgedBackend, op: string, data: unknown) =>
  test.editAnswers((name, _payload, result) => (name === op ? { ok: true, data } : result));

describe("the device panel", () => {
  it("shows the facts, and takes a backup with its toast and a fresh status", async () => {
    const test = await bridgedShop();
    const { scope, toasts } = await openPanel(test);
    expect(find(scope, "li", "على هذا الجهاز")?.textContent).toContain("لا توجد بعد");
    expect(find(scope, "li", "على الفلاشة")?.textContent).toContain("لم تُحدَّد فلاشة بعد");
    expect(find(scope, "li", "على الفلاشة")?.className).toContain("warn");
    await click(buttonByText(scope, "نسخة الآن"));
    await waitFor(() => toasts.length === 1);
    expect(toasts).toEqual([["تم أخذ نسخة احتياطية", "ok"]]);
    await waitFor(() => find(scope, "li", "على هذا الجهاز")?.textContent?.includes("الآن"));
  });

  it("warns of an age the clock makes unknown, a refused backup and room made on the stick", async () => {
    const test = await bridgedShop();
    test.editAnswers((name, _payload, result) =>
      name === "backupStatus" && result.ok
        ? {
            ok: true,
            data: {
              ...(result.data as object),
              age_unknown: true,
              error: "القرص ممتلئ تقريبًا",
              external_dir: "/media/stick",
              external_age_ms: 3 * 3_600_000,
              external_note: "حُذفت أقدم نسخة",
            },
          }
        : result,
    );
    const { scope } = await openPanel(test);
    const fact = (label: string) => find(scope, "li", label);
    expect(fact("على هذا الجهاز")?.textContent).toContain(
      "تاريخها غير معروف (تغيّرت ساعة الجهاز بعدها)",
    );
    expect(fact("على هذا الجهاز")?.className).toContain("warn");
    expect(fact("تعذّرت آخر نسخة")?.textContent).toContain("القرص ممتلئ تقريبًا");
    expect(fact("على الفلاشة")?.textContent).toContain("قبل 3 ساعات");
    expect(find(scope, "li.warn", "حُذفت أقدم نسخة")).not.toBeNull();
  });

  it("shows no toast when the folder picker is cancelled", async () => {
    const test = await bridgedShop();
    const { scope, toasts, sentOps } = await openPanel(test);
    answerWith(test, "chooseExternalBackup", null);
    await click(buttonByText(scope, "اختيار مجلد الفلاشة"));
    await waitFor(() => sentOps().includes("chooseExternalBackup"));
    await settleBridge();
    expect(toasts).toEqual([]);
    expect(buttonByText(scope, "نسخة الآن").disabled).toBe(false);
  });

  it("takes an export answered cancelled as an error, and a failure's own message", async () => {
    const test = await bridgedShop();
    test.editAnswers((name, _payload, result) => {
      if (name === "backupStatus" && result.ok)
        return { ok: true, data: { ...(result.data as object), can_export: true } };
      if (name === "backupExport") return { ok: true, data: { cancelled: true } };
      if (name === "backupNow") return { ok: false, code: "INTERNAL", message: "القرص ممتلئ" };
      return result;
    });
    const { scope, toasts } = await openPanel(test);
    expect(find(scope, "li", "خارج الجهاز")?.className).toContain("warn");
    await click(buttonByText(scope, "حفظ نسخة خارج الجهاز"));
    await waitFor(() => toasts.length === 1);
    await click(buttonByText(scope, "نسخة على الجهاز"));
    await waitFor(() => toasts.length === 2);
    expect(toasts).toEqual([
      ["لم تُحفظ النسخة", "err"],
      ["القرص ممتلئ", "err"],
    ]);
  });

  it("says at once that the copy to the stick failed, after choosing it and after a backup", async () => {
    const test = await bridgedShop();
    // A file where the stick's folder should be: every copy into it fails with the system's text.
    const stick = join(test.driver.dataDir, "stick-is-a-file");
    writeFileSync(stick, "not a folder");
    vi.spyOn(test.platform, "pickFolder").mockResolvedValue(stick);
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { scope, toasts } = await openPanel(test);

    await click(buttonByText(scope, "اختيار مجلد الفلاشة"));
    await waitFor(() => toasts.length === 1);
    await waitFor(() => find(scope, "li", "على الفلاشة")?.textContent?.includes("os error"));
    await click(buttonByText(scope, "نسخة الآن"));
    await waitFor(() => toasts.length === 2);
    const failed = `حُفظت النسخة على هذا الجهاز، وتعذّر نسخها إلى الفلاشة: ${STICK_COPY_FAILED}. رسالة النظام: ${leftToRight("Not a directory (os error 20)")}`;
    expect(toasts).toEqual([
      [failed, "err"],
      [failed, "err"],
    ]);
    expect(find(scope, "li", "على الفلاشة")?.className).toContain("warn");
  });

  it("names the picked file's time and last invoice before restoring it, and after", async () => {
    const sold = await shopWithSales(3, 3);
    const file = sold.snapshots[0];
    const test = await bridgedShop();
    const pick = vi.spyOn(test.platform, "pickFile").mockResolvedValue(file);
    const { scope, toasts, reload, sentOps } = await openPanel(test);
    const named = `نسخة ${formatDateTime(createdAtOfName(basename(file)))} (آخر فاتورة رقم 1003 في `;

    await click(buttonByText(scope, "استعادة من ملف (جهاز جديد)"));
    let dialog = await waitFor(() => document.querySelector("[role=alertdialog]"));
    expect(pick).toHaveBeenCalledTimes(1);
    expect(dialog.textContent).toContain(`استعادة ${named}`);
    expect(dialog.textContent).toContain(" · 3 فواتير)؟");
    await click(buttonByText(dialog, "تراجع"));
    await settleBridge();
    expect(sentOps()).not.toContain("restoreFromFile");

    await click(buttonByText(scope, "استعادة من ملف (جهاز جديد)"));
    dialog = await waitFor(() => document.querySelector("[role=alertdialog]"));
    await click(buttonByText(dialog, "استعادة"));
    await waitFor(() => toasts.length === 1, LOADED_WITHIN);
    const [[words, type]] = toasts;
    expect(type).toBe("ok");
    expect(words).toContain(`تمت الاستعادة: ${named}`);
    expect(words).toContain("سجّل الدخول من جديد.");
    // The sign-in screen of the restored shop says it again after the reload.
    expect(takeRestoredWords()).toBe(words);
    await waitFor(() => reload.mock.calls.length === 1, 10000);
    expect((await test.query("SELECT COUNT(*) AS n FROM invoices"))[0]).toEqual({ n: 3 });
  });

  it("restores no file the owner did not pick in this panel", async () => {
    const sold = await shopWithSales(2, 2);
    const test = await bridgedShop();
    expect(await test.invoke("restoreFromFile", { path: sold.snapshots[0] })).toMatchObject({
      ok: false,
      code: "INVALID",
    });
    expect((await test.query("SELECT COUNT(*) AS n FROM invoices"))[0]).toEqual({ n: 0 });
  });

  it("lists both folders' snapshots with their marks and reloads 900 ms after a restore", async () => {
    const test = await bridgedShop();
    const stamp = "2026-03-01T08:00:00.000Z";
    const record = (folder: string) => ({
      file: "dafrel-a.db",
      path: `${folder}/dafrel-a.db`,
      size: 51_200,
      created_at: stamp,
    });
    answerWith(test, "listBackups", { internal: [record("/in")], external: [record("/out")] });
    const { scope, toasts, toastedAt, reload } = await openPanel(test);
    await click(buttonByText(scope, "عرض النسخ المتاحة"));
    const rows = await waitFor(() => {
      const items = [...scope.querySelectorAll(".device-backups li")];
      return items.length > 0 && items;
    });
    expect(
      rows.map((row) => row.textContent?.includes("هذا الجهاز · \u206750 كيلوبايت\u2069")),
    ).toContain(true);
    expect(
      rows.map((row) => row.textContent?.includes("الفلاشة · \u206750 كيلوبايت\u2069")),
    ).toContain(true);
    expect(rows).toHaveLength(2);

    const copy = {
      created_at: stamp,
      facts: { users: 2, sales: 40, last_invoice: 1040, last_invoice_at: stamp },
    };
    const answers: Record<string, unknown> = {
      backupCopy: copy,
      restoreBackup: { restored: "/in/dafrel-a.db", previous: null, copy },
    };
    test.editAnswers((name, _payload, result) =>
      name in answers ? { ok: true, data: answers[name] } : result,
    );
    await click(buttonByText(rows[0]!, "استعادة"));
    const dialog = await waitFor(() => document.querySelector("[role=alertdialog]"));
    const holds = `آخر فاتورة رقم 1040 في ${formatDateTime(stamp)} · 40 فواتير`;
    expect(dialog.textContent).toContain(`استعادة نسخة ${formatDateTime(stamp)} (${holds})؟`);
    await click(buttonByText(dialog, "استعادة"));
    await waitFor(() => toasts.length === 1);
    expect(toasts).toEqual([
      [
        `تمت الاستعادة: نسخة ${formatDateTime(stamp)} (${holds}). ` +
          "ما سُجّل بعد آخر فاتورة فيها ليس فيها: راجعوا الفواتير والطاولات وتذاكر المطبخ التي بعدها. " +
          "سجّل الدخول من جديد.",
        "ok",
      ],
    ]);
    expect(buttonByText(rows[0]!, "استعادة").disabled).toBe(false);
    await waitFor(() => reload.mock.calls.length === 1, 10000);
    const reloadedAt = reload.mock.results[0]!.value as number;
    expect(reloadedAt - toastedAt[0]!).toBeGreaterThanOrEqual(800);
  });

  it("opens the support link with the report's message", async () => {
    const test = await bridgedShop();
    const { scope } = await openPanel(test);
    const opened = vi.spyOn(window, "open").mockImplementation(() => null);
    await click(find(scope, "button", "أرسل تقرير الدعم على واتساب")!);
    await waitFor(() => opened.mock.calls.length === 1);
    const url = new URL(String(opened.mock.calls[0]![0]));
    expect(url.searchParams.get("text")).toContain("تقرير الجهاز (لا تعدّله):\nDFR1.");
  });

  it.each([
    ["there is no link opener", null, "الملف أو المجلد غير موجود (os error 2)"],
    [
      "the link opener finds no browser",
      OPENERS.findsNoBrowser,
      "لم يُفتح الرابط: لم يجد الجهاز متصفحًا يفتحه (xdg-open exit status 3)",
    ],
  ])("says where to send the report when %s", async (_case, opener, hostError) => {
    const test = await bridgedShop();
    const { scope, toasts } = await openPanel(test);
    const host = installPageHostBridge(opener);
    vi.spyOn(window, "open").mockImplementation(() => null);
    vi.spyOn(console, "info").mockImplementation(() => undefined);
    try {
      await click(find(scope, "button", "أرسل تقرير الدعم على واتساب")!);
      await waitFor(() => toasts.length === 1, LOADED_WITHIN);
    } finally {
      await host.close();
    }
    expect(host.errors).toEqual([hostError]);
    expect(toasts).toEqual([
      [
        `لم يُفتح المتصفح على هذا الجهاز لإرسال التقرير. اكتب للدعم على واتساب من هاتفك: \u2066+${SUPPORT_WHATSAPP_NUMBER}\u2069`,
        "err",
      ],
    ]);
  });

  it("opens the usage policy and closes it", async () => {
    const test = await bridgedShop();
    const { scope } = await openPanel(test);
    await click(buttonByText(scope, "سياسة الاستخدام"));
    const dialog = await waitFor(() => document.querySelector<HTMLElement>('[role="dialog"]'));
    expect(dialog.textContent).toContain("نسخة هذه السياسة");
    await click(dialog.querySelector('[aria-label="إغلاق"]')!);
    expect(document.querySelector('[role="dialog"]')).toBeNull();
  });
});

describe("moving the old web version's data in", () => {
  it("says when no file was chosen, and reloads nothing", async () => {
    const test = await bridgedShop();
    vi.spyOn(test.platform, "pickFile").mockResolvedValue(null);
    const { scope, toasts, reload } = await openPanel(test);
    await click(buttonByText(scope, "اختيار ملف البيانات"));
    await waitFor(() => toasts.length === 1);
    expect(toasts).toEqual([["لم يُختر ملف", "err"]]);
    expect(buttonByText(scope, "اختيار ملف البيانات").disabled).toBe(false);
    expect(reload).not.toHaveBeenCalled();
  });

  it("shows how far the import has come, then its counts, and reloads the page", async () => {
    const test = await bridgedShop();
    const products = Array.from({ length: 600 }, (_, i) => ({ id: `P${i}`, name: `صنف ${i}` }));
    const path = `${test.driver.dataDir}/old-export.json`;
    const file = legacyFile({ products, invoices: [{ id: "I1" }, { id: "I2" }] });
    await test.driver.invoke("fs_write_text", { path, text: JSON.stringify(file) });
    vi.spyOn(test.platform, "pickFile").mockResolvedValue(path);
    const { scope, toasts, reload } = await openPanel(test);

    const shown = new Set<string>();
    const statusLine = () => scope.querySelector('.device-legacy [role="status"]')?.textContent;
    const watcher = new MutationObserver(() => {
      const line = statusLine();
      if (line) shown.add(line);
    });
    // The snapshot before the import waits until the panel says it is being taken, as a real
    // shop's does; a test shop's is over before the panel could draw it.
    const snapshot = test.platform.vacuumInto.bind(test.platform);
    vi.spyOn(test.platform, "vacuumInto").mockImplementation(async (source, target) => {
      await waitFor(() => statusLine() === "جارٍ أخذ نسخة احتياطية قبل النقل…", 10_000);
      return snapshot(source, target);
    });
    watcher.observe(scope, { subtree: true, childList: true, characterData: true });
    await click(buttonByText(scope, "اختيار ملف البيانات"));
    await waitFor(() => toasts.length === 2, 20_000);
    watcher.disconnect();

    expect(shown).toContain("جارٍ أخذ نسخة احتياطية قبل النقل…");
    expect(shown).toContain("جارٍ نقل الأصناف: 250 من 600");
    expect(scope.querySelector('.device-legacy [role="status"]')).toBeNull();
    expect(toasts).toEqual([
      ["تم نقل بيانات بقالة السلام: 600 صنف، لا زبائن، فاتورتان", "ok"],
      ["تم النقل", "ok"],
    ]);
    await waitFor(() => reload.mock.calls.length === 1, 3000);
  });
});
