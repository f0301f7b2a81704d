import { describe, expect, it } from "vitest";
import { holdsText, newShopWarning } from "./startText";
import type { ShopSnapshot } from "../../backend/backups/shopSnapshots";

const snapshot = (sales: number, last: number | null): ShopSnapshot => ({
  file: "dafrel-2026-03-01T09-00-00-000Z.db",
  path: "/data/backups/dafrel-2026-03-01T09-00-00-000Z.db",
  size: 3 * 1024 * 1024,
  created_at: "2026-03-01T09:00:00.000Z",
  place: "internal",
  facts: { users: 2, sales, last_invoice: last, last_invoice_at: null },
});

describe("start screen words", () => {
  it.each([
    [0, null, "بلا مبيعات"],
    [1, 1001, "آخر فاتورة رقم 1001 · 1 فاتورة"],
    [40, 1040, "آخر فاتورة رقم 1040 · 40 فواتير"],
    [3, null, "3 فواتير"],
  ])("a snapshot with %i sales and last invoice %j holds %j", (sales, last, text) => {
    expect(holdsText(snapshot(sales, last))).toBe(text);
  });

  it("the new shop's confirmation names the newest snapshot, where the snapshots go, and that none is deleted", () => {
    const warning = newShopWarning([snapshot(40, 1040), snapshot(20, 1020)]);
    expect(warning).toContain("آخر فاتورة رقم 1040");
    expect(warning).toContain("set-aside-");
    expect(warning).toContain("ولا تُحذف");
  });
});
