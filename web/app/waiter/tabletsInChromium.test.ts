// A waiter's phone and a kitchen tablet as a browser sees them: Debian's Chromium, headless, opens
// the real program's shop-network server at a ".local" name mapped to 127.0.0.1, so the pages are
// not a secure context (as on the restaurant's Wi-Fi) while every byte stays on loopback. The
// owner's side runs in the program's own window (tablets_owner.js). The waiter's phone goes
// through a relay that can lose a reply after the server has taken the round.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { expect, it } from "vitest";
import { sourceDir } from "../../test/programRun";
import { TILL_HOST, useShopNetworkInChromium } from "../../test/shopNetworkInChromium";
import { storedDraft } from "../../test/waiterPhone";

const PHONE = { width: 390, height: 844 };
const TABLET = { width: 1024, height: 768 };
const ARTIFACTS = process.env.DAFREL_ARTIFACTS || join(sourceDir, "test-artifacts");
/** The longest note the phone takes, with no place to break a line. */
const UNBROKEN_NOTE = "بدون".repeat(10) + "NOONIONS".repeat(5);

const startShopNetwork = useShopNetworkInChromium();

interface Watched {
  page: Page;
  errors: string[];
  sends: { request_id: string; lines: unknown[] }[];
}

async function openPage(browser: Browser, url: string, viewport: typeof PHONE): Promise<Watched> {
  const context = await browser.newContext({ viewport });
  const page = await context.newPage();
  const watched: Watched = { page, errors: [], sends: [] };
  page.on("pageerror", (error) => watched.errors.push(String(error)));
  page.on("request", (request) => {
    if (request.method() === "POST" && request.url().endsWith("/lan/api/table/send"))
      watched.sends.push(JSON.parse(request.postData() ?? "{}"));
  });
  await page.goto(url);
  expect(
    await page.evaluate(() => ({ secure: isSecureContext, subtle: typeof crypto.subtle })),
  ).toEqual({ secure: false, subtle: "undefined" });
  return watched;
}

async function shot(page: Page, name: string) {
  mkdirSync(ARTIFACTS, { recursive: true });
  await page.screenshot({ path: join(ARTIFACTS, `${name}.png`), fullPage: true });
}

async function pair(page: Page, code: string, name: string) {
  await page.getByLabel("رمز الربط").fill(code);
  await page.getByLabel("اسم هذا الجهاز").fill(name);
  await page.getByRole("button", { name: "اربط" }).click();
}

const table = (page: Page, no: number) =>
  page.locator(".wtr-table").filter({ has: page.locator(".wtr-table-no", { hasText: `${no}` }) });
const product = (page: Page, name: string) => page.locator(".wtr-product", { hasText: name });
const sendButton = (page: Page) => page.locator(".wtr-send .wtr-primary");
/** Rows of text the first element a locator finds takes. */
const rows = (page: Page, selector: string) =>
  page
    .locator(selector)
    .first()
    .evaluate((element) => {
      const range = document.createRange();
      range.selectNodeContents(element);
      return new Set([...range.getClientRects()].map((rect) => Math.round(rect.top))).size;
    });
/** Until a ticket card has slid in, so a photograph shows it as the cook sees it. */
const settled = (page: Page) =>
  page.evaluate(() =>
    Promise.all(
      document
        .getAnimations()
        .filter((animation) => (animation as CSSAnimation).animationName === "kds-in")
        .map((animation) => animation.finished),
    ).then(() => undefined),
  );
/** Typed texts that reach out of their box: "<text>: <px>" each. */
const outside = (page: Page, texts: string, box: string) =>
  page.evaluate(
    ([texts, box]) =>
      [...document.querySelectorAll(texts)].flatMap((element) => {
        const own = element.getBoundingClientRect();
        const frame = element.closest(box)!.getBoundingClientRect();
        const out = Math.max(frame.left - own.left, own.right - frame.right);
        return out > 0.5 ? [`${element.textContent}: ${Math.round(out)} px`] : [];
      }),
    [texts, box] as const,
  );
/** How far the page reaches past the viewport's right or left edge: 0 when nothing scrolls sideways. */
const sideways = (page: Page) =>
  page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);

it("pairs a waiter's phone and a kitchen tablet, takes a round to the kitchen and back, survives a lost reply, a revoke and a server stop", async () => {
  const { program, port, relay, browser, step } = await startShopNetwork("tablets_owner.js");
  const go = (name: string) => writeFileSync(join(program.dataDir, `go-${name}`), "");

  // Pairing: the waiter's phone (through the relay) and the kitchen tablet with the owner's codes.
  const waiter = await openPage(browser, `http://${TILL_HOST}:${relay.port}/?screen=waiter`, PHONE);
  const w = waiter.page;
  await w.getByRole("heading", { name: "اربط جهاز الويتر بالكاشير" }).waitFor();
  await shot(w, "tablet-waiter-pairing-phone");
  await pair(w, (await step<{ code: string }>("owner-waiter-code")).code, "آيباد سامر");
  await expect.poll(() => w.locator(".wtr-table").count(), { timeout: 15_000 }).toBe(6);
  await shot(w, "tablet-waiter-tables-phone");

  const kitchen = await openPage(browser, `http://${TILL_HOST}:${port}/?screen=kitchen`, TABLET);
  const k = kitchen.page;
  await pair(k, (await step<{ code: string }>("owner-kitchen-code")).code, "تابلت المطبخ");
  await k.locator(".kds-bar").waitFor();

  // A round for table 2, kept across a reload with its request id, then sent.
  await table(w, 2).click();
  await product(w, "شاورما").click();
  await w
    .getByRole("dialog", { name: "إضافات شاورما" })
    .getByRole("button", { name: /ثوم/ })
    .click();
  await w.getByRole("button", { name: "أضف للطلب" }).click();
  await product(w, "عصير برتقال").click();
  await product(w, "عصير برتقال").click();
  await product(w, "لحمة مشوية").click();
  const stored = () => storedDraft(w, 2);
  const before = (await stored())!;
  await w.reload();
  await table(w, 2).click();
  await expect
    .poll(() => sendButton(w).textContent(), { timeout: 15_000 })
    .toBe("أرسل إلى المطبخ (4)");
  expect((await stored())?.request_id).toBe(before.request_id);

  // A note with no place to break wraps inside its line, on the phone and on a tablet.
  await w.getByRole("button", { name: "ملاحظة للمطبخ: لحمة مشوية" }).click();
  await w.locator(".wtr-note-form input").fill(UNBROKEN_NOTE);
  await w.getByRole("button", { name: "حفظ الملاحظة" }).click();
  await w.locator(".wtr-note", { hasText: UNBROKEN_NOTE }).waitFor();
  const waiterTexts = [".wtr-line-text, .wtr-note", ".wtr-order"] as const;
  expect(await sideways(w)).toBe(0);
  expect(await outside(w, ...waiterTexts)).toEqual([]);
  await shot(w, "tablet-waiter-table-phone");
  await w.setViewportSize(TABLET);
  expect(await sideways(w)).toBe(0);
  expect(await outside(w, ...waiterTexts)).toEqual([]);
  await shot(w, "tablet-waiter-table-tablet");
  await sendButton(w).click();
  await w.locator(".wtr-toast", { hasText: /^أُرسل للمطبخ · طاولة 2 · طلب \d+$/ }).waitFor();
  expect(waiter.sends.map((s) => s.request_id)).toEqual([before.request_id]);
  expect(await stored()).toBeNull();
  await expect
    .poll(() => table(w, 2).getAttribute("class"), { timeout: 15_000 })
    .toContain("wtr-table-busy");
  await w.setViewportSize(PHONE);
  await shot(w, "tablet-waiter-busy-phone");

  // The kitchen tablet gets the ticket and marks it ready; the cash desk hears it.
  const card = k.locator(".kds-card", { hasText: "طاولة 2" });
  await card.waitFor({ timeout: 15_000 });
  await card.locator(".kds-item-note", { hasText: UNBROKEN_NOTE }).waitFor();
  expect(await sideways(k)).toBe(0);
  expect(await outside(k, ".kds-name, .kds-mods, .kds-item-note", ".kds-card")).toEqual([]);
  await settled(k);
  await shot(k, "tablet-kitchen-tablet");
  await card.locator(".kds-done").click();
  expect(await step("owner-toast")).toMatch(/^طلب \d+ جاهز$/);

  // The reply to table 3's round is lost after the server took it; the retry and a line added
  // meanwhile give one round and then the added line, nothing twice.
  relay.cutNext("POST", "/lan/api/table/send");
  await table(w, 3).click();
  await product(w, "شاورما").click();
  await w.getByRole("button", { name: "بدون إضافات" }).click();
  await sendButton(w).click();
  await w.locator(".wtr-send .wtr-error", { hasText: "لا اتصال بكمبيوتر الكاشير" }).waitFor();
  expect(relay.cutStatuses).toEqual([200]);
  await product(w, "عصير برتقال").click();
  await expect.poll(() => sendButton(w).textContent(), { timeout: 15_000 }).toBe("أعد الإرسال");
  await sendButton(w).click();
  await w.locator(".wtr-toast", { hasText: "طاولة 3" }).waitFor();
  const [lost, retry, added] = waiter.sends.slice(1);
  expect(retry).toEqual(lost);
  expect(added!.request_id).not.toBe(lost!.request_id);
  expect(added!.lines).toEqual([{ product_id: "w3", qty: 1, modifier_ids: [], note: "" }]);
  const token = await w.evaluate(() => localStorage.getItem("dafrel.lan.token"));
  const tables = (await (
    await fetch(`http://127.0.0.1:${port}/lan/api/tables`, {
      headers: { Authorization: `Bearer ${token}` },
    })
  ).json()) as { no: number; order: { rounds: number; items: { name: string; qty: number }[] } }[];
  const three = tables.find((slot) => slot.no === 3)!.order;
  expect(three.rounds).toBe(2);
  expect(three.items.map((item) => [item.name, item.qty])).toEqual([
    ["شاورما", 1],
    ["عصير برتقال", 1],
  ]);

  // The kitchen has table 3's rounds before the server stops, so its offline bar stands beside
  // a waiting count.
  await k.locator(".kds-card", { hasText: "طاولة 3" }).first().waitFor({ timeout: 15_000 });

  // Revoked on the cash desk: the phone is back on pairing at its next poll, without its token.
  go("revoke");
  await step("owner-revoked");
  await w.getByRole("heading", { name: "اربط جهاز الويتر بالكاشير" }).waitFor({ timeout: 15_000 });
  expect(await w.evaluate(() => localStorage.getItem("dafrel.lan.token"))).toBeNull();

  // The server stopped: the kitchen tablet says so and keeps polling; started again, it recovers.
  go("stop");
  expect(await step("owner-stopped")).toMatchObject({ running: false });
  const offline = k.locator(".kds-warn", { hasText: "لا اتصال بكمبيوتر الكاشير" });
  await offline.waitFor({ timeout: 15_000 });
  // The warning beside the count leaves "بالانتظار: 2" on one line.
  expect(await rows(k, ".kds-count")).toBe(1);
  await settled(k);
  await shot(k, "tablet-kitchen-offline-tablet");
  go("start");
  expect(await step("owner-started")).toMatchObject({ running: true, port });
  await offline.waitFor({ state: "detached", timeout: 15_000 });
  expect(await k.locator(".kds-ready button").count()).toBeGreaterThan(0);

  expect({ waiter: waiter.errors, kitchen: kitchen.errors }).toEqual({ waiter: [], kitchen: [] });
}, 180_000);
