// The waiter's phone in Debian's Chromium against the real program, in a browser without
// IndexedDB (the drafts in local storage): two tabs on one table tapping at the same moment. The
// tab that opened the table last holds its draft; the other says so and keeps nothing tapped
// there, until the table is opened there again. Every dish a tab kept reaches the kitchen once.
import { expect, it } from "vitest";
import { TILL_HOST, useShopNetworkInChromium } from "../../test/shopNetworkInChromium";
import {
  backToTables,
  cashDesk,
  openPhonePage,
  pairPhone,
  sendButton,
  stillToSend,
  table,
  tapInTabsAtOnce,
  tap,
  toast,
} from "../../test/waiterPhone";

const startShopNetwork = useShopNetworkInChromium();
const HELD_ELSEWHERE =
  "هذه الطاولة مفتوحة في نافذة أخرى على هذا الجهاز، فلا يُحفظ ما تضيفه هنا. لتكمل هنا افتحها من جديد من «الطاولات»";

it("two tabs of one table without IndexedDB: one holds the draft, the other says so, and no dish is lost", async () => {
  const shop = await startShopNetwork("waiter_rounds_owner.js");
  const { relay, browser, step } = shop;
  const { kitchen } = cashDesk(shop);
  const url = `http://${TILL_HOST}:${relay.port}/?screen=waiter`;
  const context = await browser.newContext({ viewport: { width: 390, height: 844 } });
  await context.addInitScript(() => {
    Object.defineProperty(window, "indexedDB", { value: undefined, configurable: true });
  });
  const errors: string[] = [];
  const one = await openPhonePage(context, url, errors);
  await pairPhone(one, (await step<{ code: string }>("owner-waiter-code")).code, "جوال رامي");
  await expect.poll(() => one.locator(".wtr-table").count(), { timeout: 15_000 }).toBe(6);
  const two = await openPhonePage(context, url, errors);
  await expect.poll(() => two.locator(".wtr-table").count(), { timeout: 15_000 }).toBe(6);
  const saysHeldElsewhere = (tab: typeof one) =>
    tab.locator(".wtr-stopped", { hasText: HELD_ELSEWHERE }).count();

  await table(one, 1).click();
  await table(two, 1).click();
  await expect.poll(() => saysHeldElsewhere(one), { timeout: 15_000 }).toBe(1);
  expect(await saysHeldElsewhere(two)).toBe(0);

  await tapInTabsAtOnce([one, two], "فتوش", 5);
  await expect.poll(() => stillToSend(two), { timeout: 15_000 }).toEqual(["فتوش 5"]);
  await expect.poll(() => stillToSend(one), { timeout: 15_000 }).toEqual(["فتوش 5"]);
  expect(await saysHeldElsewhere(one)).toBe(1);
  expect(await sendButton(one).isDisabled()).toBe(true);

  // Opened again in the first tab, the table is held there with all the second tab kept.
  await backToTables(one);
  await table(one, 1).click();
  await expect.poll(() => saysHeldElsewhere(two), { timeout: 15_000 }).toBe(1);
  expect(await saysHeldElsewhere(one)).toBe(0);
  await tap(one, "فتوش");
  await expect.poll(() => stillToSend(one), { timeout: 15_000 }).toEqual(["فتوش 6"]);
  await sendButton(one).click();
  await toast(one, 1).waitFor({ timeout: 15_000 });
  await expect.poll(() => stillToSend(two), { timeout: 15_000 }).toEqual([]);
  const tickets = (await kitchen(1)).map((ticket) => ticket.replace(/^T[0-9A-F]+: /, ""));
  expect(tickets).toEqual(["فتوش 6"]);
  expect(errors).toEqual([]);
}, 240_000);
