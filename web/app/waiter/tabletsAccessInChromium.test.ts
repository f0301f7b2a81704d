// The waiter's phone and the kitchen tablet for a screen reader and a keyboard: axe-core in
// Debian's Chromium on each of their pages as the program serves them (pairing, tables, a table
// with its order, the extras and note sheets, the kitchen display with a ticket), with no critical
// or serious finding; the extras sheet takes the focus, keeps Tab inside and closes on Escape.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import type { Browser, Page } from "playwright-core";
import { expect, it } from "vitest";
import { TILL_HOST, useShopNetworkInChromium } from "../../test/shopNetworkInChromium";

const axeSource = readFileSync(
  createRequire(import.meta.url).resolve("axe-core/axe.min.js"),
  "utf8",
);
const PHONE = { width: 390, height: 844 };
const TABLET = { width: 1024, height: 768 };

const startShopNetwork = useShopNetworkInChromium();

interface Finding {
  id: string;
  impact: string | null;
  targets: string[];
}

/** axe-core's violations on the page as it is now. */
async function findings(page: Page): Promise<Finding[]> {
  // Evaluated by the browser's devtools side: the page's own policy allows no inline script.
  if (!(await page.evaluate(() => "axe" in window))) await page.evaluate(axeSource);
  return page.evaluate(async () => {
    const axe = (window as unknown as { axe: { run: (...args: unknown[]) => Promise<unknown> } })
      .axe;
    const result = (await axe.run(document, { resultTypes: ["violations"] })) as {
      violations: { id: string; impact: string | null; nodes: { target: unknown[] }[] }[];
    };
    return result.violations.map((violation) => ({
      id: violation.id,
      impact: violation.impact,
      targets: violation.nodes.slice(0, 3).map((node) => String(node.target)),
    }));
  });
}

/** Every state's critical and serious findings (none expected); the rest is printed. */
const checked: Record<string, Finding[]> = {};
async function check(page: Page, state: string) {
  const found = await findings(page);
  const lesser = found.filter((f) => f.impact !== "critical" && f.impact !== "serious");
  if (lesser.length > 0) console.log(`[axe] ${state}: ${JSON.stringify(lesser)}`);
  checked[state] = found.filter((f) => f.impact === "critical" || f.impact === "serious");
}

async function openPage(browser: Browser, url: string, viewport: typeof PHONE): Promise<Page> {
  const page = await (await browser.newContext({ viewport })).newPage();
  await page.goto(url);
  return page;
}

async function pair(page: Page, code: string, name: string) {
  await page.getByLabel("رمز الربط").fill(code);
  await page.getByLabel("اسم هذا الجهاز").fill(name);
  await page.getByRole("button", { name: "اربط" }).click();
}

/** Whether the focus is inside the element the selector finds. */
const focusIn = (page: Page, selector: string) =>
  page.evaluate((selector) => {
    const box = document.querySelector(selector);
    return box !== null && box.contains(document.activeElement);
  }, selector);

it("passes axe on the waiter's and the kitchen's pages, and the extras sheet holds the focus", async () => {
  const { port, browser, step } = await startShopNetwork("tablets_owner.js");

  const waiter = await openPage(browser, `http://${TILL_HOST}:${port}/?screen=waiter`, PHONE);
  await waiter.getByRole("heading", { name: "اربط جهاز الويتر بالكاشير" }).waitFor();
  await check(waiter, "waiter pairing");
  const kitchen = await openPage(browser, `http://${TILL_HOST}:${port}/?screen=kitchen`, TABLET);
  await kitchen.getByRole("heading", { name: "اربط تابلت المطبخ بالكاشير" }).waitFor();
  await check(kitchen, "kitchen pairing");

  await pair(waiter, (await step<{ code: string }>("owner-waiter-code")).code, "آيباد سامر");
  await expect.poll(() => waiter.locator(".wtr-table").count(), { timeout: 15_000 }).toBe(6);
  await check(waiter, "waiter tables");

  await waiter.locator(".wtr-table").nth(1).click();
  await waiter.locator(".wtr-product", { hasText: "عصير برتقال" }).click();
  await waiter.locator(".wtr-product", { hasText: "شاورما" }).click();
  const sheet = '[role=dialog][aria-label="إضافات شاورما"]';
  await waiter.locator(sheet).waitFor();
  // The sheet has the focus on its first extra; Tab and Shift+Tab go round inside it.
  expect(await waiter.evaluate(() => document.activeElement?.textContent)).toContain("ثوم");
  const inside: boolean[] = [];
  for (const key of ["Tab", "Tab", "Tab", "Tab", "Tab", "Shift+Tab", "Shift+Tab"]) {
    await waiter.keyboard.press(key);
    inside.push(await focusIn(waiter, sheet));
  }
  expect(inside.every(Boolean)).toBe(true);
  await check(waiter, "waiter extras sheet");
  await waiter.keyboard.press("Escape");
  await waiter.locator(sheet).waitFor({ state: "detached" });
  // Closed without adding, and the focus is back on the product that opened it.
  expect(await waiter.evaluate(() => document.activeElement?.textContent)).toContain("شاورما");
  await waiter.getByRole("button", { name: "ملاحظة للمطبخ: عصير برتقال" }).click();
  await waiter.locator(".wtr-note-form input").waitFor();
  expect(await focusIn(waiter, ".wtr-note-form")).toBe(true);
  await check(waiter, "waiter note sheet");
  await waiter.keyboard.press("Escape");
  await waiter.locator(".wtr-note-form").waitFor({ state: "detached" });
  await check(waiter, "waiter table with its order");

  await pair(kitchen, (await step<{ code: string }>("owner-kitchen-code")).code, "تابلت المطبخ");
  await kitchen.locator(".kds-bar").waitFor();
  await waiter.locator(".wtr-send .wtr-primary").click();
  await waiter.locator(".wtr-toast", { hasText: "أُرسل للمطبخ" }).waitFor();
  const card = kitchen.locator(".kds-card").first();
  await card.waitFor({ timeout: 15_000 });
  // A card fades in: its colours are read once it has, not half-way.
  await card.evaluate((element) =>
    Promise.all(element.getAnimations().map((animation) => animation.finished)),
  );
  await check(kitchen, "kitchen display with a ticket");

  expect(checked).toEqual({
    "waiter pairing": [],
    "kitchen pairing": [],
    "waiter tables": [],
    "waiter extras sheet": [],
    "waiter note sheet": [],
    "waiter table with its order": [],
    "kitchen display with a ticket": [],
  });
}, 180_000);
