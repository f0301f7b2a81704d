// Dishes named with 10,000 letters on a waiter's phone and a kitchen tablet in Debian's Chromium
// against the real program: the names stand in a few lines, so the menu, the order and the
// kitchen's «جاهز» stay in sight, and a tap on a name shows the whole of it. A dish named by one
// letter 10,000 times leaves both pages answering.
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import type { Locator, Page } from "playwright-core";
import { expect, it } from "vitest";
import { sourceDir } from "../../test/programRun";
import { TILL_HOST, useShopNetworkInChromium } from "../../test/shopNetworkInChromium";
import { openPhonePage, pairPhone, sendButton, table, toast } from "../../test/waiterPhone";

const PHONE = { width: 390, height: 844 };
const TABLET = { width: 1024, height: 768 };
const ARTIFACTS = process.env.DAFREL_ARTIFACTS || join(sourceDir, "test-artifacts");
const LONG = ["شاورما دجاج بالثوم", "فلافلفلافل"];

const startShopNetwork = useShopNetworkInChromium();

const pageHeight = (page: Page) => page.evaluate(() => document.documentElement.scrollHeight);
const height = (locator: Locator) => locator.evaluate((element) => element.clientHeight);
/** Where a locator's box ends against the top of the page as first shown. */
const bottomOnPage = (locator: Locator) =>
  locator.evaluate((element) => element.getBoundingClientRect().bottom + window.scrollY);

const drawnLetters = (locator: Locator) =>
  locator.evaluate((element) => element.textContent!.length);

/** The page still runs its scripts and paints: a frozen page answers neither. */
async function respondsAndShows(page: Page, picture: string) {
  expect(
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => done(1)))),
  ).toBe(1);
  await page.screenshot({ path: join(ARTIFACTS, picture), timeout: 20_000 });
}

/** A clamped name opens on a tap to hold every line, and folds again on the next. */
async function opensAndFolds(name: Locator) {
  const folded = await height(name);
  await expect.poll(() => name.getAttribute("aria-expanded")).toBe("false");
  await name.click();
  await expect.poll(() => name.getAttribute("aria-expanded")).toBe("true");
  expect(await height(name)).toBeGreaterThan(10 * folded);
  await name.click();
  await expect.poll(() => name.getAttribute("aria-expanded")).toBe("false");
  expect(await height(name)).toBe(folded);
}

it("keeps dishes named with 10,000 letters to a few lines on the waiter's phone and the kitchen tablet, whole on a tap", async () => {
  const { browser, port, step } = await startShopNetwork("long_names_owner.js");
  const errors: string[] = [];
  mkdirSync(ARTIFACTS, { recursive: true });

  const phoneContext = await browser.newContext({ viewport: PHONE });
  const phone = await openPhonePage(
    phoneContext,
    `http://${TILL_HOST}:${port}/?screen=waiter`,
    errors,
  );
  await pairPhone(phone, (await step<{ code: string }>("owner-waiter-code")).code, "جوال سامر");
  await expect.poll(() => phone.locator(".wtr-table").count(), { timeout: 15_000 }).toBe(4);
  await table(phone, 1).click();
  for (const name of LONG) await phone.locator(".wtr-product", { hasText: name }).click();
  const lines = phone.locator(".wtr-order .wtr-line strong");
  await expect.poll(() => lines.count()).toBe(2);
  // The menu and both lines with their steppers fit in about two screens of the phone.
  expect(await pageHeight(phone)).toBeLessThan(2 * PHONE.height);
  for (const name of LONG) {
    const stepper = phone.getByRole("button", { name: new RegExp(`^زيادة ${name}`) });
    expect(await bottomOnPage(stepper)).toBeLessThan(2 * PHONE.height);
  }
  await opensAndFolds(lines.first());
  await phone.screenshot({ path: join(ARTIFACTS, "tablet-long-names-phone.png"), fullPage: true });
  // The dish of one letter, on the menu and on the order, draws only its folded beginning.
  await phone.locator(".wtr-product", { hasText: "بببب" }).click();
  await expect.poll(() => lines.count()).toBe(3);
  expect(await drawnLetters(lines.nth(2))).toBeLessThan(400);
  await respondsAndShows(phone, "tablet-one-letter-phone.png");
  await sendButton(phone).click();
  await toast(phone, 1).waitFor();

  const tabletContext = await browser.newContext({ viewport: TABLET });
  const kitchen = await openPhonePage(
    tabletContext,
    `http://${TILL_HOST}:${port}/?screen=kitchen`,
    errors,
  );
  await pairPhone(
    kitchen,
    (await step<{ code: string }>("owner-kitchen-code")).code,
    "تابلت المطبخ",
  );
  const card = kitchen.locator(".kds-card", { hasText: "طاولة 1" });
  await card.waitFor({ timeout: 15_000 });
  const ready = card.locator(".kds-done");
  expect(await bottomOnPage(ready)).toBeLessThanOrEqual(TABLET.height);
  expect(await pageHeight(kitchen)).toBeLessThanOrEqual(TABLET.height);
  await kitchen.screenshot({ path: join(ARTIFACTS, "tablet-long-names-kitchen.png") });
  const names = card.locator(".kds-name");
  await expect.poll(() => names.count()).toBe(3);
  await opensAndFolds(names.nth(1));
  expect(await drawnLetters(names.nth(2))).toBeLessThan(400);
  await respondsAndShows(kitchen, "tablet-one-letter-kitchen.png");
  expect(errors).toEqual([]);
}, 240_000);
