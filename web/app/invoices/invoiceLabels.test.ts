import { describe, expect, it } from "vitest";
import { refundLine } from "./invoiceLabels";

describe("refundLine", () => {
  it.each([
    ["a cash sale given money back", "cash", 3000, { label: "أُرجع للزبون", amount: 3000 }],
    [
      "a credit sale given money back",
      "debt",
      3000,
      { label: "خُصم من حسابه بالترجيع", amount: 3000 },
    ],
    [
      "a cash sale whose lapsed offer asks more",
      "cash",
      -50,
      { label: "قُبض من الزبون بالترجيع", amount: 50 },
    ],
    [
      "a credit sale whose lapsed offer asks more",
      "debt",
      -50,
      { label: "أُضيف إلى حسابه بالترجيع", amount: 50 },
    ],
    ["returns that moved no money", "cash", 0, null],
    ["an invoice without returns", "cash", undefined, null],
  ])("%s", (_case, payment, refunded, expected) => {
    expect(refundLine({ payment, refunded })).toEqual(expected);
  });
});
