import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import type { ShopSnapshot } from "../../backend/backups/shopSnapshots";
import { formatDateTime } from "../../app/format/format";
import { SnapshotChoices } from "./SnapshotChoices";
import { newShopWarning } from "./startText";

const snapshot: ShopSnapshot = {
  file: "dafrel-2026-12-14T13-27-00-000Z.db",
  path: "/data/backups/dafrel-2026-12-14T13-27-00-000Z.db",
  size: 356 * 1024,
  created_at: "2026-12-14T13:27:00.000Z",
  place: "internal",
  facts: { users: 2, sales: 3, last_invoice: 1003, last_invoice_at: null },
};

const ARABIC_INDIC_DIGIT = /[\u0660-\u0669\u06f0-\u06f9]/;

describe("the start screen's snapshot dates", () => {
  it("are written in the Latin digits of every other screen, beside the figures on their line", () => {
    const list = renderToStaticMarkup(
      <SnapshotChoices snapshots={[snapshot]} disabled={false} onRestore={() => {}} />,
    );
    const warning = newShopWarning([snapshot]);
    for (const text of [list, warning]) {
      expect(text).toContain(formatDateTime(snapshot.created_at));
      expect(text).toMatch(/2026/);
      expect(text).not.toMatch(ARABIC_INDIC_DIGIT);
    }
    expect(list).toContain("آخر فاتورة رقم 1003");
  });
});
