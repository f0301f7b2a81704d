// The waiter's phone in Debian's Chromium against the real program: a round belongs to the guests
// it was tapped for, a round too large for the server comes back to the waiter, a phone whose
// clock runs years ahead still tells how long a table has waited, and lines tapped before the
// phone was paired again do not go out under the new pairing unasked. Every dish tapped reaches
// the kitchen once, on the order it was tapped for, or is on the phone as still to send.
import type { BrowserContext, Page } from "playwright-core";
import { expect, it } from "vitest";
import type { TableOrder } from "../../backend/tables/tableOrderRecords";
import { salePayload } from "../../test/postingFixture";
import { TILL_HOST, useShopNetworkInChromium } from "../../test/shopNetworkInChromium";
import {
  buttonText,
  cashDesk,
  pairPhone,
  sendButton,
  stillToSend,
  table,
  tap,
  toast,
} from "../../test/waiterPhone";

const SEND = "/lan/api/table/send";
const PHONE = { width: 390, height: 844 };
const startShopNetwork = useShopNetworkInChromium();

const errors: string[] = [];
const sends: { request_id: string }[] = [];
async function openPhone(context: BrowserContext, url: string): Promise<Page> {
  const page = await context.newPage();
  page.on("pageerror", (error) => errors.push(String(error)));
  page.on("request", (request) => {
    if (request.method() === "POST" && request.url().endsWith(SEND))
      sends.push(JSON.parse(request.postData() ?? "{}"));
  });
  await page.goto(url);
  return page;
}
const stopped = (page: Page) => page.locator(".wtr-order .wtr-stopped");

it("a held round is refused once its guests have paid, with or without new guests seated; an oversized round comes back for editing; minutes by the till's clock; lines of an earlier pairing wait for the waiter", async () => {
  const shop = await startShopNetwork("waiter_rounds_owner.js");
  const { relay, browser, step } = shop;
  const { desk, kitchen } = cashDesk(shop);
  const url = `http://${TILL_HOST}:${relay.port}/?screen=waiter`;
  const paired = async (name: string, code?: string, context?: BrowserContext) => {
    const page = await openPhone(context ?? (await browser.newContext({ viewport: PHONE })), url);
    code ??= (await desk<{ code: string }>("lan.pairStart", { role: "waiter" })).code;
    await pairPhone(page, code, name);
    await expect.poll(() => page.locator(".wtr-table").count(), { timeout: 15_000 }).toBe(6);
    return page;
  };
  const a = await paired("جوال رامي", (await step<{ code: string }>("owner-waiter-code")).code);
  const b = await paired("جوال سامر");
  const openOrder = async (tableNo: number) =>
    (await desk<TableOrder[]>("db", { action: "getTableOrders" })).find(
      (order) => order.table_no === tableNo,
    ) ?? null;
  /** The round a phone sends that never gets through: the phone holds it. */
  const lostOnTheWay = async (page: Page) => {
    const request = relay.stopNext("POST", SEND);
    await sendButton(page).click();
    await request.arrived;
    request.drop();
    await expect.poll(() => buttonText(page), { timeout: 15_000 }).toBe("أعد الإرسال");
  };

  for (const [tableNo, newGuests] of [
    [4, false],
    [5, true],
  ] as const) {
    await table(a, tableNo).click();
    await tap(a, "حمص");
    await sendButton(a).click();
    await toast(a, tableNo).waitFor();
    await table(a, tableNo).click();
    await tap(a, "فتوش");
    await lostOnTheWay(a);

    const paid = (await openOrder(tableNo))!;
    await desk("db", {
      action: "completeSaleFast",
      payload: salePayload(
        `INV-T${tableNo}`,
        paid.items as never,
        {},
        {
          table_order: { id: paid.id, version: paid.version },
        },
      ),
    });
    if (newGuests) {
      await expect
        .poll(() => table(b, tableNo).textContent(), { timeout: 15_000 })
        .toContain("فارغة");
      await table(b, tableNo).click();
      await tap(b, "عصير برتقال");
      await sendButton(b).click();
      await toast(b, tableNo).waitFor();
    }
    const seated = await openOrder(tableNo);

    await sendButton(a).click();
    await expect
      .poll(() => stopped(a).textContent(), { timeout: 15_000 })
      .toBe("هذه الطاولة دُفعت أو أُلغيت");
    expect(await stillToSend(a)).toEqual(["فتوش 1"]);
    expect(await sendButton(a).isDisabled()).toBe(true);
    expect(await kitchen(tableNo)).toEqual([
      `${paid.id}: حمص 1`,
      ...(newGuests ? [`${seated!.id}: عصير برتقال 1`] : []),
    ]);
    expect((await openOrder(tableNo))?.items.length ?? 0).toBe(newGuests ? 1 : 0);
    if (!newGuests) {
      // The waiter's word: the old guests have gone, the dish with them.
      await a.getByRole("button", { name: "احذفها" }).click();
      await expect.poll(() => stillToSend(a)).toEqual([]);
    }
    await a.locator(".wtr-bar").getByRole("button", { name: "الطاولات", exact: true }).click();
  }
  // Table 5's fattoush is still on the phone, for the waiter to decide.
  await table(a, 5).click();
  expect(await stillToSend(a)).toEqual(["فتوش 1"]);
  await a.locator(".wtr-bar").getByRole("button", { name: "الطاولات", exact: true }).click();

  // A phone that held a round too large for the server (from before it told the waiter): the
  // round comes back for editing with the word, and nothing is sent.
  const big = await paired("جوال كبير");
  const note = (index: number) => `${index} ${"بدون بصل ".repeat(10)}`.slice(0, 80);
  const line = (index: number) => ({
    key: `fattoush||${note(index)}`,
    product_id: "fattoush",
    name: "فتوش",
    unit: "قطعة",
    qty: 1,
    price: 700,
    modifier_ids: [],
    modifier_names: [],
    note: note(index),
  });
  const held = {
    request_id: "a1b2c3d4e5f6a1b2c3d4e5f6",
    lines: Array.from({ length: 1300 }, (_, i) => line(i)),
  };
  await big.evaluate(
    (text) => localStorage.setItem("dafrel.waiter.draft.6", text),
    JSON.stringify({ request_id: "f6e5d4c3b2a1f6e5d4c3b2a1", lines: [], unsent: held }),
  );
  await table(big, 6).click();
  await expect.poll(() => buttonText(big)).toBe("أعد الإرسال");
  const sentBefore = sends.length;
  await sendButton(big).click();
  await expect
    .poll(() => stopped(big).textContent(), { timeout: 15_000 })
    .toContain("الطلب أكبر من أن يُرسل مرة واحدة");
  expect(sends.length).toBe(sentBefore);
  expect(await sendButton(big).isDisabled()).toBe(true);
  expect(await big.getByRole("button", { name: "إنقاص فتوش" }).count()).toBe(1300);
  expect(await openOrder(6)).toBeNull();

  // A phone whose clock is three years ahead of the till's.
  const ahead = await browser.newContext({ viewport: PHONE });
  await ahead.addInitScript(() => {
    const realNow = Date.now.bind(Date);
    Date.now = () => realNow() + 3 * 365 * 24 * 3_600_000;
  });
  const late = await paired("جوال متقدم", undefined, ahead);
  const since = await table(late, 5).locator("span", { hasText: /^منذ / }).textContent();
  expect(Number(/^منذ (\d+) د$/.exec(since ?? "")?.[1])).toBeLessThan(10);

  // Phone A holds a round for table 2 when the owner revokes it; it is paired again as another
  // waiter. The round waits for that waiter's word, then goes under its own id.
  await table(a, 2).click();
  await tap(a, "حمص");
  await lostOnTheWay(a);
  const devices = await desk<{ id: string; name: string }[]>("lan.devices");
  await desk("lan.revoke", { id: devices.find((device) => device.name === "جوال رامي")!.id });
  await a.getByLabel("رمز الربط").waitFor({ timeout: 30_000 });
  await pairPhone(
    a,
    (await desk<{ code: string }>("lan.pairStart", { role: "waiter" })).code,
    "جوال هادي",
  );
  await table(a, 2).click();
  await expect
    .poll(() => stopped(a).textContent(), { timeout: 15_000 })
    .toBe("لم تصل هذه الأصناف إلى المطبخ: أُضيفت قبل أن يُربط هذا الجهاز من جديد");
  expect(await stillToSend(a)).toEqual(["حمص 1"]);
  expect(await sendButton(a).isDisabled()).toBe(true);
  expect(await openOrder(2)).toBeNull();
  const heldId = sends.at(-1)!.request_id;
  await a.getByRole("button", { name: "أرسلها لطاولة 2 الآن" }).click();
  await sendButton(a).click();
  await toast(a, 2).waitFor();
  expect(sends.at(-1)!.request_id).toBe(heldId);
  expect(await kitchen(2)).toEqual([`${(await openOrder(2))!.id}: حمص 1`]);

  expect(errors).toEqual([]);
}, 240_000);
