// The waiter's phone in Debian's Chromium against the real program, with its storage under the
// draft failing: two tabs on one table tapping and sending a few milliseconds apart, storage
// wiped while a round is out, and storage full when a round is sent, followed by a reload. Every
// dish tapped reaches the kitchen once, or is on the phone as still to send.
import type { BrowserContext, Page } from "playwright-core";
import { expect, it } from "vitest";
import { TILL_HOST, useShopNetworkInChromium } from "../../test/shopNetworkInChromium";
import {
  backToTables,
  buttonText,
  cashDesk,
  openPhonePage,
  pairPhone,
  SEND,
  sendButton,
  stillToSend,
  table,
  tapInTabsAtOnce,
  tap,
} from "../../test/waiterPhone";

const startShopNetwork = useShopNetworkInChromium();

const errors: string[] = [];
/** Every round the phone's tabs sent, by request id: the lines of each attempt. */
const sent = new Map<string, string[]>();
const openTab = (context: BrowserContext, url: string) =>
  openPhonePage(context, url, errors, (round) =>
    sent.set(round.request_id, [
      ...(sent.get(round.request_id) ?? []),
      JSON.stringify(round.lines),
    ]),
  );

/**
 * Headless Chromium will not lower the quota of a page's IndexedDB, so while the page's storage
 * is full its IndexedDB writes are refused here with the error a full disk gives.
 */
function storageThatFills(context: BrowserContext) {
  return context.addInitScript(() => {
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (
      this: IDBObjectStore,
      ...args: [unknown, IDBValidKey?]
    ) {
      if (sessionStorage.getItem("storage-full") === "1")
        throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
      return put.apply(this, args);
    };
  });
}

/** Fills the page's storage: local storage to its limit, IndexedDB refusing every write. */
const fillStorage = (page: Page) =>
  page.evaluate(() => {
    sessionStorage.setItem("storage-full", "1");
    let size = 1 << 20;
    for (let index = 0; size > 16; index += 1) {
      try {
        localStorage.setItem(`filler.${index}`, "x".repeat(size));
      } catch {
        size >>= 1;
      }
    }
  });

const freeStorage = (page: Page) =>
  page.evaluate(() => {
    sessionStorage.removeItem("storage-full");
    for (const key of Object.keys(localStorage))
      if (key.startsWith("filler.")) localStorage.removeItem(key);
  });

it("two tabs tapping and sending at once, storage wiped while a round is out, and storage full then a reload lose no dish and send none twice", async () => {
  const shop = await startShopNetwork("waiter_rounds_owner.js");
  const { relay, browser, step } = shop;
  const { kitchen } = cashDesk(shop);
  const origin = `http://${TILL_HOST}:${relay.port}`;
  const context = await browser.newContext({ viewport: { width: 390, height: 844 } });
  await storageThatFills(context);
  const one = await openTab(context, `${origin}/?screen=waiter`);
  await pairPhone(one, (await step<{ code: string }>("owner-waiter-code")).code, "جوال رامي");
  await expect.poll(() => one.locator(".wtr-table").count(), { timeout: 15_000 }).toBe(6);
  const two = await openTab(context, `${origin}/?screen=waiter`);
  await expect.poll(() => two.locator(".wtr-table").count(), { timeout: 15_000 }).toBe(6);
  const cdp = await context.newCDPSession(one);
  const kitchenTotal = async (tableNo: number) =>
    (await kitchen(tableNo)).map((ticket) => ticket.replace(/^T[0-9A-F]+: /, ""));

  // Table 1 in both tabs: ten fattoush tapped, five in each, a few milliseconds apart; then both
  // tabs press send at once, and again until nothing is left.
  await table(one, 1).click();
  await table(two, 1).click();
  await tapInTabsAtOnce([one, two], "فتوش", 5);
  await expect.poll(() => stillToSend(one)).toEqual(["فتوش 10"]);
  // A press lands on a button the other tab's send may have emptied a moment before.
  await Promise.all(
    [one, two].map((tab) =>
      sendButton(tab).evaluate((button: HTMLButtonElement) => button.click()),
    ),
  );
  for (const tab of [one, two]) {
    await expect
      .poll(
        async () => {
          const left = await stillToSend(tab);
          if (left.length > 0 && (await sendButton(tab).isEnabled())) await sendButton(tab).click();
          return left;
        },
        { timeout: 30_000 },
      )
      .toEqual([]);
  }
  const fattoush = (await kitchenTotal(1)).join("، ").split("، ");
  expect(fattoush.reduce((sum, item) => sum + Number(item.replace("فتوش ", "")), 0)).toBe(10);
  for (const [id, attempts] of sent) expect(new Set(attempts).size, id).toBe(1);
  await two.close();

  // Table 2: two juices out when the browser wipes the phone's storage; the round never got
  // through. The phone still shows it, and it reaches the till once.
  if ((await one.locator(".wtr-order").count()) > 0) await backToTables(one);
  await table(one, 2).click();
  await tap(one, "عصير برتقال");
  await tap(one, "عصير برتقال");
  const request = relay.stopNext("POST", SEND);
  await sendButton(one).click();
  await request.arrived;
  await cdp.send("Storage.clearDataForOrigin", { origin, storageTypes: "indexeddb" });
  await one.evaluate(() => {
    for (const key of Object.keys(localStorage))
      if (key.startsWith("dafrel.waiter.draft.")) localStorage.removeItem(key);
  });
  request.drop();
  await expect.poll(() => buttonText(one), { timeout: 15_000 }).toBe("أعد الإرسال");
  expect(await stillToSend(one)).toEqual(["عصير برتقال 2"]);
  await sendButton(one).click();
  await expect.poll(() => stillToSend(one), { timeout: 15_000 }).toEqual([]);
  expect(await kitchenTotal(2)).toEqual(["عصير برتقال 2"]);

  // Table 3: a hummus tapped, then the storage is full when it is sent: the round cannot be
  // held, so it is not sent, and the phone says so. After a reload, with room again, a fattoush
  // joins it and both reach the till once.
  await table(one, 3).click();
  await tap(one, "حمص");
  await expect.poll(() => stillToSend(one)).toEqual(["حمص 1"]);
  await fillStorage(one);
  await sendButton(one).click();
  await expect
    .poll(() => one.locator(".wtr-send .wtr-error").textContent(), { timeout: 15_000 })
    .toBe("لم يُرسل الطلب: تعذّر حفظه على هذا الجهاز (ذاكرة المتصفح ممتلئة أو مغلقة)");
  await one.reload();
  await freeStorage(one);
  await table(one, 3).click();
  await expect.poll(() => stillToSend(one)).toEqual(["حمص 1"]);
  await tap(one, "فتوش");
  await sendButton(one).click();
  await expect.poll(() => stillToSend(one), { timeout: 15_000 }).toEqual([]);
  expect(await kitchenTotal(3)).toEqual(["حمص 1، فتوش 1"]);

  expect(errors).toEqual([]);
}, 240_000);
