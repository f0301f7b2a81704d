// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from "vitest";
import { OWNER_PIN } from "../../backend/testing/backendHarness";
import { startServingMain } from "../../backend/testing/linkedTills";
import { shopWithSales } from "../../backend/testing/shopWithSales";
import { createdAtOfName } from "../../domain/backups/snapshotNames";
import { formatDateTime } from "../format/format";
import { keepRestoredWords, takeRestoredWords } from "../shared/restoredWords";
import { basename } from "node:path";
import {
  bridgedFreshBackend,
  bridgedShop,
  find,
  inputLabelled,
  settleBridge,
  waitFor,
} from "../testing/desktopBackend";
import { DialogHost } from "../ui/dialogs/DialogHost";
import {
  buttonByText,
  click,
  pressKey,
  renderInDom,
  type Rendered,
  typeInto,
} from "../ui/testing/renderInDom";
import type { Session } from "./localSession";
import { SignInScreen } from "./SignInScreen";

let rendered: Rendered | null = null;
afterEach(async () => {
  await settleBridge();
  await rendered?.unmount();
  rendered = null;
});

async function showSignIn() {
  const sessions: Session[] = [];
  rendered = await renderInDom(
    <>
      <SignInScreen onLogin={(session) => sessions.push(session)} />
      <DialogHost />
    </>,
  );
  return { container: rendered.container, sessions };
}

const heading = (scope: ParentNode) => scope.querySelector("h1")?.textContent ?? "";
const errorLine = (scope: ParentNode) => scope.querySelector("[role=alert]")?.textContent ?? "";
const padButton = (scope: ParentNode, text: string) =>
  buttonByText(scope.querySelector(".pin-pad")!, text);
const dots = (scope: ParentNode) => scope.querySelectorAll(".pin-dot.on").length;

async function typePin(scope: ParentNode, pin: string) {
  for (const digit of pin) await click(padButton(scope, digit));
}

describe("first setup", () => {
  it("asks the kind, checks the repeated PIN locally, then sets the shop up and signs the owner in", async () => {
    const test = await bridgedFreshBackend();
    const { container, sessions } = await showSignIn();
    await waitFor(() => heading(container) === "أهلًا بك في Dafrel");
    expect(find(container, "p", "ما نوع محلك؟")).not.toBeNull();

    await click(buttonByText(container, "محل أو بقالة"));
    expect(heading(container)).toBe("محل أو بقالة");
    expect(find(container, "label", "كم طاولة")).toBeNull();
    await typeInto(inputLabelled(container, "اسم المحل"), "بقالة النور");
    await typeInto(inputLabelled(container, "اسمك (صاحب المحل)"), "سامر");
    await typeInto(inputLabelled(container, "رمز الدخول"), "12a34");
    expect(inputLabelled(container, "رمز الدخول").value).toBe("1234");
    await typeInto(inputLabelled(container, "أعد كتابة الرمز"), "1243");
    await click(buttonByText(container, "ابدأ"));
    expect(errorLine(container)).toBe("الرمزان غير متطابقين");
    expect(test.sent.filter((call) => call.op === "auth.setup")).toEqual([]);

    await typeInto(inputLabelled(container, "أعد كتابة الرمز"), "1234");
    await click(buttonByText(container, "ابدأ"));
    await waitFor(() => sessions.length === 1);
    expect(sessions[0]).toMatchObject({
      token: "desktop-local",
      staff: null,
      merchant: { name: "سامر", _isOwner: true, _linked: false },
    });
    const [shop] = await test.query<{ value_json: string }>(
      "SELECT value_json FROM settings WHERE key = 'shop'",
    );
    expect(JSON.parse(shop.value_json)).toMatchObject({
      name: "بقالة النور",
      business_type: "retail",
      kind_chosen: true,
    });
  });

  it("opens a restaurant installation on the form, with tables, and lets the kind be changed", async () => {
    const test = await bridgedFreshBackend();
    test.editAnswers((op, _payload, result) =>
      op === "auth.status" && result.ok
        ? { ...result, data: { ...(result.data as object), install_kind: "restaurant" } }
        : result,
    );
    const { container, sessions } = await showSignIn();
    await waitFor(() => find(container, "label", "كم طاولة"));
    expect(heading(container)).toBe("أهلًا بك في Dafrel");
    expect(find(container, "p", "مطعم أو كافيه · إعداد لمرة واحدة")).not.toBeNull();
    expect(inputLabelled(container, "اسم المطعم").placeholder).toBe("مثال: مطعم الياسمين");

    await typeInto(inputLabelled(container, "كم طاولة"), "1x2٣4");
    expect(inputLabelled(container, "كم طاولة").value).toBe("123");
    await typeInto(inputLabelled(container, "كم طاولة"), "12");
    await typeInto(inputLabelled(container, "اسمك"), "ليلى");
    await typeInto(inputLabelled(container, "رمز الدخول"), "5678");
    await typeInto(inputLabelled(container, "أعد كتابة الرمز"), "5678");
    await click(buttonByText(container, "ابدأ"));
    await waitFor(() => sessions.length === 1);
    const [shop] = await test.query<{ value_json: string }>(
      "SELECT value_json FROM settings WHERE key = 'shop'",
    );
    expect(JSON.parse(shop.value_json)).toMatchObject({
      business_type: "restaurant",
      table_count: 12,
    });
  });

  it("goes back to the kind picker from an installation's kind", async () => {
    const test = await bridgedFreshBackend();
    test.editAnswers((op, _payload, result) =>
      op === "auth.status" && result.ok
        ? { ...result, data: { ...(result.data as object), install_kind: "restaurant" } }
        : result,
    );
    const { container } = await showSignIn();
    await waitFor(() => find(container, "button", "ليس مطعمًا؟ اختر النوع"));
    await click(find(container, "button", "ليس مطعمًا؟ اختر النوع")!);
    expect(find(container, "p", "ما نوع محلك؟")).not.toBeNull();
  });

  it("leaves the screen as it was when no backup file is picked", async () => {
    const test = await bridgedFreshBackend();
    vi.spyOn(test.platform, "pickFile").mockResolvedValue(null);
    const { container } = await showSignIn();
    await waitFor(() => find(container, "button", "عندي نسخة احتياطية"));
    await click(find(container, "button", "عندي نسخة احتياطية")!);
    await waitFor(() => !buttonByText(container, "عندي نسخة احتياطية من جهاز سابق").disabled);
    expect(errorLine(container)).toBe("");
    expect(heading(container)).toBe("أهلًا بك في Dafrel");
    expect(test.sent.map((call) => call.op)).not.toContain("restoreFromFile");
    expect(test.sent.filter((call) => call.op === "auth.status")).toHaveLength(1);
  });

  it("names the copy's time and last invoice before the restore and on the PIN pad after it", async () => {
    const shop = await shopWithSales(3, 3);
    const backup = shop.snapshots[0];
    const taken = formatDateTime(createdAtOfName(basename(backup)));
    const test = await bridgedFreshBackend();
    vi.spyOn(test.platform, "pickFile").mockResolvedValue(backup);
    const { container } = await showSignIn();
    const restoreButton = () => find(container, "button", "عندي نسخة احتياطية")!;
    await click(await waitFor(restoreButton));

    const named = `نسخة ${taken} (آخر فاتورة رقم 1003 في `;
    let dialog = await waitFor(() => document.querySelector("[role=alertdialog]"));
    expect(dialog.textContent).toContain(named);
    expect(dialog.textContent).toContain(" · 3 فواتير)؟");
    await click(buttonByText(dialog, "تراجع"));
    await waitFor(() => !buttonByText(container, "عندي نسخة احتياطية من جهاز سابق").disabled);
    expect(test.sent.map((call) => call.op)).not.toContain("restoreFromFile");
    expect(heading(container)).toBe("أهلًا بك في Dafrel");

    await click(restoreButton());
    dialog = await waitFor(() => document.querySelector("[role=alertdialog]"));
    await click(buttonByText(dialog, "استعادة"));
    await waitFor(() => container.querySelector(".pin-pad"));
    const notice = container.querySelector("[role=status]")?.textContent ?? "";
    expect(notice).toContain(`تمت الاستعادة: ${named}`);
    expect(notice).toContain("سجّل الدخول برمزك المعتاد.");
    expect(errorLine(container)).toBe("");
  });

  it("keeps the join button off until an address and a six-digit code are typed", async () => {
    await bridgedFreshBackend();
    const { container } = await showSignIn();
    await waitFor(() => find(container, "button", "هذا جهاز كاشير إضافي"));
    await click(find(container, "button", "هذا جهاز كاشير إضافي")!);
    expect(heading(container)).toBe("جهاز كاشير إضافي");
    const join = buttonByText(container, "اربط هذا الجهاز");
    await typeInto(inputLabelled(container, "عنوان الجهاز الرئيسي"), " 192.168.1.5 ");
    await typeInto(inputLabelled(container, "رمز الربط"), "12ab345");
    expect(inputLabelled(container, "رمز الربط").value).toBe("12345");
    expect(join.disabled).toBe(true);
    await typeInto(inputLabelled(container, "رمز الربط"), "123456");
    expect(inputLabelled(container, "عنوان الجهاز الرئيسي").value).toBe("192.168.1.5");
    expect(join.disabled).toBe(false);
    await click(buttonByText(container, "رجوع"));
    expect(heading(container)).toBe("أهلًا بك في Dafrel");
  });
});

describe("joining a main till", () => {
  it("shows a till linked before its first copy as waiting, never the setup form, then the users once the copy came", async () => {
    const main = await startServingMain();
    main.fault = (request) =>
      request.path === "/lan/api/cashier"
        ? { ok: true, data: { status: 500, json: { code: "INTERNAL", message: "عطل" } } }
        : null;
    const till = await bridgedFreshBackend();
    till.clock.now = main.clock.now;
    const { container } = await showSignIn();
    await waitFor(() => find(container, "button", "هذا جهاز كاشير إضافي"));
    await click(find(container, "button", "هذا جهاز كاشير إضافي")!);
    await typeInto(inputLabelled(container, "عنوان الجهاز الرئيسي"), main.address);
    await typeInto(inputLabelled(container, "رمز الربط"), await main.pairingCode());
    await click(buttonByText(container, "اربط هذا الجهاز"));
    await waitFor(() => container.querySelector("[data-link-waiting]"));
    const screen = container.querySelector("main")!;
    expect(screen.getAttribute("data-boot-state")).toBe("linked-waiting");
    expect(heading(container)).toBe("جهاز كاشير إضافي");
    expect(screen.textContent).toContain("برقم 2");
    expect(screen.textContent).toContain("غير متصل بالجهاز الرئيسي الآن");
    expect(find(container, "button", "ابدأ")).toBeNull();

    main.fault = null;
    await till.backend.linkTick();
    window.dispatchEvent(new Event("dafrel:link-changed"));
    await waitFor(() => container.querySelector(".pin-pad"));
    expect(heading(container)).toBe("سامر");
  });
});

describe("the PIN pad", () => {
  it("says once, after the page reloaded, what the device panel's restore brought back", async () => {
    const test = await bridgedShop();
    await test.call("auth.logout", {});
    keepRestoredWords("تمت الاستعادة: نسخة مثال. سجّل الدخول من جديد.");
    const { container } = await showSignIn();
    await waitFor(() => container.querySelector(".pin-pad"));
    expect(container.querySelector("[role=status]")?.textContent).toBe(
      "تمت الاستعادة: نسخة مثال. سجّل الدخول من جديد.",
    );
    expect(takeRestoredWords()).toBe("");
  });

  it("opens at once for the only user, ignores a seventh digit and a short Enter, and signs in", async () => {
    const test = await bridgedShop();
    await test.call("auth.logout", {});
    const { container, sessions } = await showSignIn();
    await waitFor(() => container.querySelector(".pin-pad"));
    expect(heading(container)).toBe("سامر");
    expect(find(container, "button", "تغيير المستخدم")).toBeNull();
    expect(buttonByText(container, "دخول").disabled).toBe(true);

    await pressKey(window, "1");
    await pressKey(window, "2");
    await pressKey(window, "3");
    await pressKey(window, "Enter");
    expect(test.sent.filter((call) => call.op === "auth.login")).toEqual([]);
    expect(container.querySelector(".pin-dots")?.getAttribute("aria-label")).toBe("أُدخل: 3 أرقام");

    await typePin(container, "4567");
    expect(dots(container)).toBe(6);
    await pressKey(window, "Backspace");
    expect(dots(container)).toBe(5);
    await pressKey(window, "Backspace");
    await pressKey(window, "Backspace");
    expect(dots(container)).toBe(3);
    await typePin(container, "4");
    await click(buttonByText(container, "دخول"));
    await waitFor(() => sessions.length === 1);
    expect(
      test.sent.filter((call) => call.op === "auth.login").map((call) => call.payload),
    ).toEqual([{ user_id: test.ownerId, pin: OWNER_PIN }]);
  });

  it.each([
    ["Arabic-Indic", 0x0660],
    ["Extended Arabic-Indic", 0x06f0],
  ])("takes the PIN typed with %s digits on the keyboard", async (_digits, zero) => {
    const test = await bridgedShop();
    await test.call("auth.logout", {});
    const { container, sessions } = await showSignIn();
    await waitFor(() => container.querySelector(".pin-pad"));
    for (const digit of OWNER_PIN) {
      await pressKey(window, String.fromCharCode(zero + Number(digit)));
    }
    await pressKey(window, "Enter");
    await waitFor(() => sessions.length === 1);
    expect(
      test.sent.filter((call) => call.op === "auth.login").map((call) => call.payload),
    ).toEqual([{ user_id: test.ownerId, pin: OWNER_PIN }]);
  });

  it("clears a wrong PIN and shows the lock-out in the same line", async () => {
    const test = await bridgedShop();
    await test.call("auth.logout", {});
    const { container, sessions } = await showSignIn();
    await waitFor(() => container.querySelector(".pin-pad"));
    for (let attempt = 1; attempt <= 6; attempt++) {
      await typePin(container, "9999");
      await click(buttonByText(container, "دخول"));
      await waitFor(() => errorLine(container) !== "" && dots(container) === 0);
      if (attempt < 6) expect(errorLine(container)).toBe("الرمز غير صحيح");
    }
    expect(errorLine(container)).toMatch(/^محاولات كثيرة. حاول بعد \d+ ثانية$/);
    expect(sessions).toEqual([]);
    await typePin(container, "1");
    expect(errorLine(container)).toBe("");
  });

  it("lists the users, owner first, and lets the cashier sign in and change user", async () => {
    const test = await bridgedShop();
    const cashier = await test.call("auth.addCashier", { name: "رنا", pin: "4321" });
    await test.call("auth.logout", {});
    const { container, sessions } = await showSignIn();
    await waitFor(() => heading(container) === "من يعمل الآن؟");
    expect(
      [...container.querySelectorAll(".pin-user")].map((button) => button.textContent),
    ).toEqual(["سامرصاحب المحل", "رناكاشير"]);

    await click(find(container, ".pin-user", "رنا")!);
    expect(heading(container)).toBe("رنا");
    await typePin(container, "43");
    await click(buttonByText(container, "تغيير المستخدم"));
    expect(heading(container)).toBe("من يعمل الآن؟");
    await click(find(container, ".pin-user", "رنا")!);
    expect(dots(container)).toBe(0);
    await typePin(container, "4321");
    await pressKey(window, "Enter");
    await waitFor(() => sessions.length === 1);
    expect(sessions[0]).toMatchObject({
      merchant: { _isOwner: false },
      staff: {
        id: cashier.id,
        name: "رنا",
        role: "cashier",
        permissions: { sale: true, edit_invoices: true, products: false },
      },
    });
  });

  it("signs in at once when the backend already has a signed-in user", async () => {
    await bridgedShop();
    const { sessions } = await showSignIn();
    await waitFor(() => sessions.length === 1);
    expect(sessions[0].merchant._isOwner).toBe(true);
  });
});

describe("the usage policy", () => {
  it("opens from the setup form and closes with Escape", async () => {
    await bridgedFreshBackend();
    const { container } = await showSignIn();
    await waitFor(() => find(container, "button", "محل أو بقالة"));
    await click(buttonByText(container, "محل أو بقالة"));
    await click(buttonByText(container, "سياسة الاستخدام"));
    const dialog = document.querySelector("[role=dialog]");
    expect(dialog?.textContent).toContain("نسخة هذه السياسة: 2026-11-18");
    await pressKey(window, "Escape");
    expect(document.querySelector("[role=dialog]")).toBeNull();
  });
});
