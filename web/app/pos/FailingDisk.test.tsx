// @vitest-environment happy-dom
// A disk that fails a sale's flush, on the real host with a preloaded fault library: the sale's
// rows may be in the log all the same, so the screen never calls it "not saved", keeps the cart
// and its id, names the disk, turns the footer red until a write succeeds, and after a kill and a
// restart says first whether that sale is in the books; pressing again stores it once.
import { afterEach, describe, expect, it } from "vitest";
import { OWNER_PIN, type TestBackendOptions } from "../../backend/testing/backendHarness";
import { failingDisk, type FailingDisk } from "../../test/diskFault";
import type { HostDriver } from "../../test/hostDriver";
import {
  type BridgedBackend,
  bridgedAgain,
  bridgedShop,
  find,
  LOADED_WITHIN,
  waitFor,
} from "../testing/desktopBackend";
import { useSalesScreen } from "../testing/salesScreen";
import { click } from "../ui/testing/renderInDom";

const screen = useSalesScreen();

const disks: FailingDisk[] = [];
afterEach(() => disks.splice(0).forEach((disk) => disk.remove()));

// No upkeep at idle: its writes would land over the failed sale's rows in the log, and each test
// chooses itself whether anything is written between the failure and the kill.
const QUIET: TestBackendOptions = {
  idleCheckpoints: false,
  idleLedgerFold: false,
  followLists: false,
};

const toast = (scope: ParentNode) => scope.querySelector(".toast")?.textContent ?? "";
const alarm = (scope: ParentNode) => scope.querySelector(".pos-foot-alarm")?.textContent ?? null;
const cartLines = (scope: ParentNode) => scope.querySelectorAll(".pos-ln").length;

async function shopOnFailingDisk() {
  const disk = failingDisk();
  disks.push(disk);
  const test = await bridgedShop({}, { ...QUIET, driver: disk.host() });
  for (const [id, name] of [
    ["t", "شاي"],
    ["c", "قهوة"],
  ])
    await test.call("db", {
      action: "insertProduct",
      payload: { id, code: id, name, sell: 3000, unit: "قطعة", qty: 50 } as never,
    });
  return { disk, test };
}

/** Two lines, then cash, while every flush fails: answers the sale's invoice id. */
async function saleOnFailingDisk(container: HTMLElement, test: BridgedBackend, fail: () => void) {
  await click(find(container, ".pos-tile", "شاي")!);
  await click(find(container, ".pos-tile", "قهوة")!);
  await waitFor(() => cartLines(container) === 2);
  fail();
  await click(container.querySelector(".pos-pay-cash")!);
  await waitFor(() => /القرص/.test(toast(container)), LOADED_WITHIN);
  const sent = test.sent.find(
    (call) => (call.payload as { action?: string }).action === "completeSaleFast",
  )!;
  return (sent.payload as { payload: { invoice: { id: string } } }).payload.invoice.id;
}

/** The program killed and started again on the same folder, the owner signed in, the screen open. */
async function restart(test: BridgedBackend & { ownerId: string }, host: () => HostDriver) {
  await test.driver.kill("SIGKILL");
  await screen.restart();
  const again = await bridgedAgain({ ...QUIET, driver: host() });
  await again.call("auth.login", { user_id: test.ownerId, pin: OWNER_PIN });
  const container = await screen.open();
  return { again, container };
}

const salesWithId = (test: BridgedBackend, id: string) =>
  test.query<{ n: number }>("SELECT count(*) AS n FROM invoices WHERE id = ?", [id]);

describe("a sale whose flush the disk failed", () => {
  it("is told as not known with the disk named, turns the footer red, and is in the books once after a kill", async () => {
    const { disk, test } = await shopOnFailingDisk();
    const container = await screen.open();
    expect(alarm(container)).toBeNull();

    const id = await saleOnFailingDisk(container, test, disk.fail);
    expect(toast(container)).toMatch(/القرص أو بطاقة التخزين.*يتعطّل/);
    expect(toast(container)).toMatch(/قد يكون البيع حُفظ/);
    expect(toast(container)).not.toMatch(/لم تُحفظ/);
    // The cart stays as it was pressed, to go again under its id.
    expect(cartLines(container)).toBe(2);
    expect(container.querySelector(".pos-pay-cash")!.textContent).toContain("أعد إرسال البيع");
    await waitFor(() => alarm(container)?.includes("القرص"), LOADED_WITHIN);

    // Killed before anything else is written: the log's frames come back at the next open.
    disk.mend();
    const { again, container: after } = await restart(test, disk.host);
    await waitFor(() => toast(after).includes(id), LOADED_WITHIN);
    expect(toast(after)).toContain("محفوظ في الدفاتر");
    expect(await salesWithId(again, id)).toEqual([{ n: 1 }]);
    expect(cartLines(after)).toBe(0);
    expect(alarm(after)).toBeNull();
  });

  it("comes back as the cart after a kill when the books do not hold it, and pressing again stores it once", async () => {
    const { disk, test } = await shopOnFailingDisk();
    const container = await screen.open();
    const id = await saleOnFailingDisk(container, test, disk.fail);

    // A later write reaches the disk over the failed sale's place in the log.
    disk.mend();
    await test.call("db", {
      action: "insertProduct",
      payload: { id: "s", code: "s", name: "سكر", sell: 1000, unit: "قطعة", qty: 5 } as never,
    });
    const { again, container: after } = await restart(test, disk.host);
    await waitFor(() => toast(after).includes(id), LOADED_WITHIN);
    expect(toast(after)).toContain("ليس في الدفاتر");
    expect(cartLines(after)).toBe(2);
    expect(await salesWithId(again, id)).toEqual([{ n: 0 }]);

    await click(after.querySelector(".pos-pay-cash")!);
    await waitFor(() => toast(after).includes(`تم حفظ الفاتورة ${id}`), LOADED_WITHIN);
    expect(await salesWithId(again, id)).toEqual([{ n: 1 }]);
    const [{ lines }] = await again.query<{ lines: number }>(
      "SELECT count(*) AS lines FROM invoice_lines WHERE invoice_id = ?",
      [id],
    );
    expect(lines).toBe(2);
  });

  it("pressed again once the disk is mended stores it once, and the footer turns green again", async () => {
    const { disk, test } = await shopOnFailingDisk();
    const container = await screen.open();
    const id = await saleOnFailingDisk(container, test, disk.fail);
    await waitFor(() => alarm(container) !== null, LOADED_WITHIN);

    disk.mend();
    await click(container.querySelector(".pos-pay-cash")!);
    await waitFor(() => toast(container).includes(`تم حفظ الفاتورة ${id}`), LOADED_WITHIN);
    await waitFor(() => alarm(container) === null, LOADED_WITHIN);
    expect(container.querySelector(".pos-foot-saved")?.textContent).toBe(
      "كل الفواتير محفوظة على هذا الجهاز",
    );

    const { again } = await restart(test, disk.host);
    expect(await salesWithId(again, id)).toEqual([{ n: 1 }]);
    expect(await again.query("SELECT count(*) AS n FROM invoices")).toEqual([{ n: 1 }]);
  });
});
