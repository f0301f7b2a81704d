// The waiter's phone in Debian's Chromium against the real program, its every request through a
// relay that holds, drops or stalls the till's answer: a table left and opened again while its
// send is out, the same table in a second tab, and a lost reply followed by a refused resend.
// Every dish tapped must reach the till exactly once, or be on the phone as still to send.
import type { BrowserContext, Page } from "playwright-core";
import { expect, it } from "vitest";
import { TILL_HOST, useShopNetworkInChromium } from "../../test/shopNetworkInChromium";
import {
  backToTables,
  buttonText,
  pairPhone,
  sendButton,
  stillToSend,
  table,
  tap,
  toast,
} from "../../test/waiterPhone";

const SEND = "/lan/api/table/send";
const startShopNetwork = useShopNetworkInChromium();

const errors: string[] = [];
async function openPhone(context: BrowserContext, url: string): Promise<Page> {
  const page = await context.newPage();
  page.on("pageerror", (error) => errors.push(String(error)));
  await page.goto(url);
  return page;
}

it("every dish tapped reaches the till once, across a table reopened and a second tab during a send, and a lost reply then a refused resend", async () => {
  const { port, relay, browser, step } = await startShopNetwork("waiter_rounds_owner.js");
  const context = await browser.newContext({ viewport: { width: 390, height: 844 } });
  const url = `http://${TILL_HOST}:${relay.port}/?screen=waiter`;
  const phone = await openPhone(context, url);
  await pairPhone(phone, (await step<{ code: string }>("owner-waiter-code")).code, "جوال رامي");
  await expect.poll(() => phone.locator(".wtr-table").count(), { timeout: 15_000 }).toBe(6);

  const token = await phone.evaluate(() => localStorage.getItem("dafrel.lan.token"));
  const atTill = async (tableNo: number) => {
    const answer = await fetch(`http://127.0.0.1:${port}/lan/api/tables`, {
      headers: { Authorization: `Bearer ${token}` },
    });
    const slots = (await answer.json()) as {
      no: number;
      order: { rounds: number; items: { name: string; qty: number }[] } | null;
    }[];
    const order = slots.find((slot) => slot.no === tableNo)!.order;
    return order && { rounds: order.rounds, items: order.items.map((i) => `${i.name} ${i.qty}`) };
  };

  /** Two juices sent from a table, the till's answer held back once the till has given it. */
  const juicesSentAndHeld = async (tableNo: number) => {
    await table(phone, tableNo).click();
    await tap(phone, "عصير برتقال");
    await tap(phone, "عصير برتقال");
    const held = relay.holdNext("POST", SEND);
    await sendButton(phone).click();
    expect(await held.answered).toBe(200);
    return held;
  };

  // Table 1, left and opened again while its send is out; the answer comes after two more taps.
  let held = await juicesSentAndHeld(1);
  await backToTables(phone);
  await table(phone, 1).click();
  await expect.poll(() => buttonText(phone), { timeout: 15_000 }).toBe("يُرسَل…");
  await tap(phone, "فتوش");
  await tap(phone, "حمص");
  held.deliver();
  await toast(phone, 1).waitFor();
  await expect.poll(() => stillToSend(phone)).toEqual(["فتوش 1", "حمص 1"]);
  await sendButton(phone).click();
  await expect.poll(() => stillToSend(phone)).toEqual([]);
  expect(await atTill(1)).toEqual({ rounds: 2, items: ["عصير برتقال 2", "فتوش 1", "حمص 1"] });

  // Table 2 in a second tab while the first tab's send is out.
  held = await juicesSentAndHeld(2);
  const second = await openPhone(context, url);
  await table(second, 2).click();
  await expect.poll(() => stillToSend(second)).toEqual(["عصير برتقال 2"]);
  await tap(second, "فتوش");
  await tap(second, "حمص");
  held.deliver();
  await toast(phone, 2).waitFor();
  // Both tabs show what is left to send, and either may send it.
  await expect.poll(() => stillToSend(phone)).toEqual(["فتوش 1", "حمص 1"]);
  await expect.poll(() => stillToSend(second)).toEqual(["فتوش 1", "حمص 1"]);
  await sendButton(second).click();
  await toast(second, 2).waitFor();
  await expect.poll(() => stillToSend(phone)).toEqual([]);
  expect(await atTill(2)).toEqual({ rounds: 2, items: ["عصير برتقال 2", "فتوش 1", "حمص 1"] });
  await second.close();

  // Table 3: the till stores the juice but the reply is dropped; a dish is tapped; the resend
  // stalls and the server refuses it. The juice stays held as it was, the fattoush apart.
  await backToTables(phone);
  held = await juicesSentAndHeld(3);
  held.drop();
  await expect.poll(() => buttonText(phone), { timeout: 15_000 }).toBe("أعد الإرسال");
  await tap(phone, "فتوش");
  relay.stallNext("POST", SEND);
  await sendButton(phone).click();
  await phone.locator(".wtr-send .wtr-error").waitFor({ timeout: 30_000 });
  await expect.poll(() => buttonText(phone), { timeout: 30_000 }).toBe("أعد الإرسال");
  expect(await stillToSend(phone)).toEqual(["عصير برتقال 2", "فتوش 1"]);
  expect(await phone.getByRole("button", { name: "زيادة عصير برتقال" }).count()).toBe(0);
  expect(await atTill(3)).toEqual({ rounds: 1, items: ["عصير برتقال 2"] });
  await sendButton(phone).click();
  await toast(phone, 3).waitFor();
  await expect.poll(() => stillToSend(phone)).toEqual([]);
  expect(await atTill(3)).toEqual({ rounds: 2, items: ["عصير برتقال 2", "فتوش 1"] });

  expect(errors).toEqual([]);
}, 180_000);
