// @vitest-environment happy-dom
import { describe, expect, it } from "vitest";
import {
  type BridgedBackend,
  bridgedShop,
  find,
  holdReads,
  oneClock,
  settleBridge,
  waitFor,
} from "../testing/desktopBackend";
import { useSalesScreen } from "../testing/salesScreen";
import { buttonByText, click } from "../ui/testing/renderInDom";

const screen = useSalesScreen();

const DAY_SALES = 1_000;
// The rows a view of the unmeasured height draws, with those kept drawn beyond each edge.
const MOST_DRAWN = 40;

/** `count` cash sales of today, a second apart, the newest a second ago. */
async function sellTheDay(test: BridgedBackend, count: number) {
  await test.query(
    `WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < ?1)
     INSERT INTO invoices (id, number, status, payment, sub_total_minor, discount_minor,
       vat_rate_pct, vat_minor, rounding_step_minor, rounding_minor, total_minor, profit_minor,
       created_by, created_at, extra_json)
     SELECT 'INV-' || (100000 + k), 100000 + k, 'posted', 'cash', 500, 0, 0, 0, 0, 0, 500, 100,
       (SELECT id FROM users LIMIT 1),
       strftime('%Y-%m-%dT%H:%M:%fZ', ?2 / 1000.0 - (?1 - k + 1), 'unixepoch'), '{}'
     FROM n`,
    [count, Date.now()],
  );
}

const drawnRows = (page: Element) => page.querySelectorAll(".invoice-row");
/** How many invoices the page's list holds: the table counts them for assistive technology. */
const heldRows = (page: Element) =>
  Number(page.querySelector(".invoices-page table")!.getAttribute("aria-rowcount")) - 1;
const footText = (page: Element) => page.querySelector(".invoice-foot")?.textContent ?? "";

describe("the invoices page after a long day", () => {
  it("holds one page of the day and draws only the rows in view, before and after its own answer", async () => {
    const test = await bridgedShop();
    oneClock(test);
    await test.call("db", {
      action: "insertProduct",
      payload: { id: "p", code: "p", name: "شاي", sell: 5, unit: "قطعة", qty: 50 } as never,
    });
    // A day of sales before this start and one since.
    await sellTheDay(test, DAY_SALES);
    const container = await screen.open((page) => find(page, ".pos-tile", "شاي"));
    await click(find(container, ".pos-tile", "شاي")!);
    await waitFor(() => container.querySelector(".pos-ln"));
    await click(find(container.querySelector(".pos-pay")!, "button", "دفع نقدي")!);
    await waitFor(() => container.querySelector(".toast")?.textContent?.startsWith("تم حفظ"));
    await settleBridge();
    const [{ id: newest }] = await test.query<{ id: string }>(
      "SELECT id FROM invoices ORDER BY created_at DESC LIMIT 1",
    );
    const reads = holdReads(test, "listInvoices");
    reads.failing = false;

    // Until the page's own list answers, it shows the newest page of the shared invoices.
    await click(find(container, ".nav-list button", "الفواتير")!);
    const page = await waitFor(() => container.querySelector(".invoices-page"));
    await waitFor(() => find(page, ".invoice-row", newest));
    expect(heldRows(page)).toBe(200);
    expect(drawnRows(page).length).toBeLessThanOrEqual(MOST_DRAWN);
    expect(footText(page)).toContain(`200 من 1,001`);

    await reads.answer(1);
    await waitFor(() => footText(page).includes("200 من 1,001"));
    expect(heldRows(page)).toBe(200);
    expect(drawnRows(page).length).toBeLessThanOrEqual(MOST_DRAWN);

    // The rest is a scroll and "عرض المزيد" away.
    await click(buttonByText(page, "عرض المزيد"));
    await reads.answer(2);
    await waitFor(() => footText(page).includes("400 من 1,001"));
    expect(heldRows(page)).toBe(400);
    expect(drawnRows(page).length).toBeLessThanOrEqual(MOST_DRAWN);
    const box = page.querySelector<HTMLElement>(".windowed-list")!;
    box.scrollTop = 350 * 70;
    box.dispatchEvent(new Event("scroll"));
    await waitFor(() => find(page, ".invoice-row", `INV-${100000 + DAY_SALES - 350}`));
    expect(find(page, ".invoice-row", newest)).toBeFalsy();
    expect(drawnRows(page).length).toBeLessThanOrEqual(MOST_DRAWN);
  });
});
