import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { invoiceStatusLabel } from "../../domain/sales/invoiceStatus";

const controls = readFileSync(new URL("../../styles/controls.css", import.meta.url), "utf8");

describe("invoice status chips", () => {
  it.each([{ status: "paid" }, { status: "debt" }, { status: "void" }, { amended_by: "X-2" }])(
    "colour %o with a tone the style sheet styles",
    (invoice) => {
      const { tone } = invoiceStatusLabel(invoice);
      expect(controls).toContain(`.status-chip.${tone} {`);
    },
  );
});
