// The waiter's phone in Debian's Chromium against the real program, with an IndexedDB that never
// answers (a browser whose storage hangs): a tap is not kept, and the phone says so in the words
// it uses for full storage, also after a reload; nothing is sent that the phone could not hold.
import { expect, it } from "vitest";
import { TILL_HOST, useShopNetworkInChromium } from "../../test/shopNetworkInChromium";
import { openPhonePage, pairPhone, stillToSend, table, tap } from "../../test/waiterPhone";

const startShopNetwork = useShopNetworkInChromium();
const NOT_KEPT = "لم يُحفظ التغيير على هذا الجهاز: ذاكرة المتصفح ممتلئة أو مغلقة";

it("a tap on a phone whose IndexedDB never answers says it was not kept, before and after a reload", async () => {
  const { relay, browser, step } = await startShopNetwork("waiter_rounds_owner.js");
  const context = await browser.newContext({ viewport: { width: 390, height: 844 } });
  // Every open is taken and never answered, neither with a database nor with an error.
  await context.addInitScript(() => {
    IDBFactory.prototype.open = function () {
      return {} as IDBOpenDBRequest;
    };
  });
  const errors: string[] = [];
  const sent: unknown[] = [];
  const phone = await openPhonePage(
    context,
    `http://${TILL_HOST}:${relay.port}/?screen=waiter`,
    errors,
    (round) => sent.push(round),
  );
  await pairPhone(phone, (await step<{ code: string }>("owner-waiter-code")).code, "جوال رامي");
  await expect.poll(() => phone.locator(".wtr-table").count(), { timeout: 15_000 }).toBe(6);

  const notKept = phone.locator(".wtr-error", { hasText: NOT_KEPT });
  for (const round of ["first", "after a reload"]) {
    await table(phone, 1).click();
    await tap(phone, "حمص");
    await notKept.waitFor({ timeout: 30_000 });
    expect(await stillToSend(phone), round).toEqual([]);
    if (round === "first") await phone.reload();
  }
  expect(sent).toEqual([]);
  expect(errors).toEqual([]);
}, 180_000);
