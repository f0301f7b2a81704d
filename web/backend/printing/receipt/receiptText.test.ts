import { describe, expect, it } from "vitest";
import type { ReceiptInvoice } from "./receiptDocument";
import {
  discountLines,
  formatAmount,
  formatQty,
  modifiersText,
  paymentLabel,
  receiptDateTime,
} from "./receiptText";

describe("receipt text helpers", () => {
  it.each([
    [33000, "33,000"],
    [1234567.5, "1,234,568"],
    [-0.4, "0"],
    ["2500", "2,500"],
    ["abc", "0"],
    [undefined, "0"],
    [Number.NaN, "0"],
  ])("formatAmount(%j) is %s", (value, text) => {
    expect(formatAmount(value)).toBe(text);
  });

  it.each([
    [2, "2"],
    [0.25, "0.25"],
    [1.5, "1.5"],
    [1.0004, "1"],
    [12000, "12000"],
  ])("formatQty(%j) is %s", (value, text) => {
    expect(formatQty(value)).toBe(text);
  });

  it.each([
    ["cash", "نقدي"],
    ["card", "بطاقة"],
    ["wallet", "محفظة"],
    ["debt", "آجل"],
    ["voucher", "voucher"],
    ["toString", "toString"],
  ])("labels the payment %s", (payment, label) => {
    expect(paymentLabel(payment)).toBe(label);
  });

  it("writes extras first and the kitchen notes after them", () => {
    expect(
      modifiersText([
        { name: "جبنة" },
        { name: "بلا بصل", note: true },
        { name: "صوص" },
        { name: "حار", note: true },
      ]),
    ).toBe("+ جبنة + صوص ملاحظة: بلا بصل، حار");
    expect(modifiersText([null, { price: 5 }, "x"])).toBe("");
    expect(modifiersText(undefined)).toBe("");
  });

  const invoice = (fields: Partial<ReceiptInvoice>): ReceiptInvoice => ({
    id: "INV-1",
    items: [],
    ...fields,
  });
  const offer = (name: string, amount: number) => ({ id: name, kind: "price", name, amount });

  it.each([
    { case: "no offers: the whole discount", fields: { disc_amt: 700 }, rows: [["الخصم", 700]] },
    {
      case: "offers and no manual part recorded: the remainder",
      fields: { disc_amt: 1000, offers: [offer("أ", 500), offer("ب", 300)] },
      rows: [
        ["عرض: أ", 500],
        ["عرض: ب", 300],
        ["الخصم", 200],
      ],
    },
    {
      case: "a recorded manual part",
      fields: { disc_amt: 1000, offers: [offer("أ", 500)], manual_disc: 150 },
      rows: [
        ["عرض: أ", 500],
        ["الخصم", 150],
      ],
    },
    {
      case: "a manual part larger than what is left is capped",
      fields: { disc_amt: 1000, offers: [offer("أ", 500)], manual_disc: 900 },
      rows: [
        ["عرض: أ", 500],
        ["الخصم", 500],
      ],
    },
    {
      case: "offers beyond the discount leave nothing",
      fields: { disc_amt: 600, offers: [offer("أ", 500), offer("ب", 300)] },
      rows: [
        ["عرض: أ", 500],
        ["عرض: ب", 300],
        ["الخصم", 0],
      ],
    },
    {
      case: "offers that gave nothing count as none",
      fields: { disc_amt: 400, offers: [offer("أ", 0)] },
      rows: [["الخصم", 400]],
    },
  ])("discount rows: $case", ({ fields, rows }) => {
    expect(discountLines(invoice(fields)).map((row) => [row.label, row.amount])).toEqual(rows);
  });

  it("dates the receipt on the device's clock, falling back to now", () => {
    const moment = new Date(2026, 0, 9, 23, 5);
    expect(receiptDateTime(moment.toISOString(), new Date(0))).toBe("2026/01/09 23:05");
    expect(receiptDateTime(undefined, moment)).toBe("2026/01/09 23:05");
    expect(receiptDateTime("yesterday", moment)).toBe("2026/01/09 23:05");
  });
});
