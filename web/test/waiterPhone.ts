// A waiter's phone in Chromium as the tests read and press it, and the cash desk behind it: its
// tables as a paired phone sees them, its kitchen tickets, and what the owner's window does there.
import { renameSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { BrowserContext, Page } from "playwright-core";
import type { ShopNetwork } from "./shopNetworkInChromium";

/** The path a phone sends a table's round to. */
export const SEND = "/lan/api/table/send";

/** A round as the phone posts it. */
export interface SentRound {
  request_id: string;
  lines: unknown;
}

/**
 * Opens the phone's page in `context`, its script errors pushed to `errors` and every round it
 * posts handed to `onSend`, so a test can tell what reached the till from what the phone says.
 */
export async function openPhonePage(
  context: BrowserContext,
  url: string,
  errors: string[],
  onSend: (round: SentRound) => void = () => {},
): Promise<Page> {
  const page = await context.newPage();
  page.on("pageerror", (error) => errors.push(String(error)));
  page.on("request", (request) => {
    if (request.method() === "POST" && request.url().endsWith(SEND))
      onSend(JSON.parse(request.postData() ?? "{}") as SentRound);
  });
  await page.goto(url);
  return page;
}

export const table = (page: Page, no: number) =>
  page.locator(".wtr-table").filter({ has: page.locator(".wtr-table-no", { hasText: `${no}` }) });
export const tap = (page: Page, name: string) =>
  page.locator(".wtr-product", { hasText: name }).click();
/** `times` taps on the dish in each tab at the same moment, a few milliseconds apart. */
export const tapInTabsAtOnce = (tabs: Page[], dish: string, times: number) =>
  Promise.all(
    tabs.map((tab) =>
      tab.evaluate(
        async ({ dish, times }) => {
          const button = [...document.querySelectorAll<HTMLButtonElement>(".wtr-product")].find(
            (product) => product.textContent?.includes(dish),
          )!;
          for (let count = 0; count < times; count += 1) {
            button.click();
            await new Promise((done) => setTimeout(done, 3));
          }
        },
        { dish, times },
      ),
    ),
  );
export const sendButton = (page: Page) => page.locator(".wtr-send .wtr-primary");
export const buttonText = (page: Page) => sendButton(page).textContent();
export const toast = (page: Page, tableNo: number) =>
  page.locator(".wtr-toast", { hasText: new RegExp(`^أُرسل للمطبخ · طاولة ${tableNo}( ·|$)`) });
export const backToTables = (page: Page) =>
  page.locator(".wtr-bar").getByRole("button", { name: "الطاولات", exact: true }).click();
/** The lines on the phone still to send: held ones and the draft's, as "name qty". */
export const stillToSend = (page: Page) =>
  page.evaluate(() =>
    [...document.querySelectorAll(".wtr-order .wtr-block")]
      .filter((block) => block.querySelector("h2")?.textContent !== "في المطبخ")
      .flatMap((block) => [...block.querySelectorAll(".wtr-line")])
      .map(
        (line) =>
          `${line.querySelector("strong")?.textContent} ${line.querySelector(".wtr-qty")?.textContent}`,
      ),
  );

export async function pairPhone(page: Page, code: string, name: string) {
  await page.getByLabel("رمز الربط").fill(code);
  await page.getByLabel("اسم هذا الجهاز").fill(name);
  await page.getByRole("button", { name: "اربط" }).click();
}

interface Envelope<T> {
  ok: boolean;
  data?: T;
  code?: string;
  message?: string;
}

/** The cash desk's side: each call is one operation run in the owner's window (see its script). */
export function cashDesk(shop: ShopNetwork) {
  let asks = 0;
  async function desk<T>(op: string, payload: unknown = {}): Promise<T> {
    asks += 1;
    const path = join(shop.program.dataDir, `desk-${asks}.json`);
    writeFileSync(`${path}.part`, JSON.stringify({ op, payload }));
    renameSync(`${path}.part`, path);
    const answer = await shop.step<Envelope<T>>(`owner-desk-${asks}`);
    if (!answer.ok) throw new Error(`${op}: ${answer.code} ${answer.message}`);
    return answer.data as T;
  }
  return {
    desk,
    /** Every kitchen ticket of a table, as "order id: name qty, …" per round. */
    async kitchen(tableNo: number): Promise<string[]> {
      const tickets =
        await desk<
          { table_no: number | null; invoice_id: string; items: { name: string; qty: number }[] }[]
        >("kitchen.list");
      return tickets
        .filter((ticket) => ticket.table_no === tableNo)
        .map(
          (ticket) =>
            `${ticket.invoice_id}: ${ticket.items.map((i) => `${i.name} ${i.qty}`).join("، ")}`,
        );
    },
  };
}

/** The draft of a table as the phone has stored it (once the phone has stored any), or null. */
export const storedDraft = (page: Page, tableNo: number) =>
  page.evaluate(
    (key) =>
      new Promise<{ request_id: string } | null>((resolve, reject) => {
        const open = indexedDB.open("dafrel-waiter");
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const read = open.result.transaction("drafts").objectStore("drafts").get(key);
          read.onerror = () => reject(read.error);
          read.onsuccess = () => {
            open.result.close();
            resolve(JSON.parse(typeof read.result === "string" ? read.result : "null"));
          };
        };
      }),
    tableNo,
  );
