import { describe, expect, it } from "vitest";
import {
  customerMessage,
  debtBalances,
  partiesInView,
  partyViewCounts,
  supplierMessage,
  utcDayAfter,
} from "./partyList";

describe("the clients page's list", () => {
  const parties = [
    { id: "A", name: "أ" },
    { id: "B", name: "ب" },
    { id: "S", name: "س", type: "supplier" },
    { id: "C", name: "ج" },
  ];
  const balances = debtBalances([
    { client_id: "A", type: "debt", amount: 0.1 },
    { client_id: "A", type: "debt", amount: 0.2 },
    { client_id: "B", type: "debt", amount: 10000 },
    { client_id: "B", type: "payment", amount: 4000 },
    { client_id: "S", type: "debt", amount: 99999 },
    { client_id: "C", type: "payment", amount: 50 },
  ]);

  it("sums debts less payments per party, in hundredths", () => {
    expect(Object.fromEntries(balances)).toEqual({ A: 0.3, B: 6000, S: 99999, C: -50 });
  });

  it.each([
    ["all", ["A", "B", "S", "C"]],
    ["customers", ["A", "B", "C"]],
    ["suppliers", ["S"]],
    // Suppliers never count as owing, however their old movements add up.
    ["owing", ["B", "A"]],
  ] as const)("the view %s shows %j", (view, ids) => {
    expect(partiesInView(parties, balances, view).map((party) => party.id)).toEqual(ids);
    expect(partyViewCounts(parties, balances)[view]).toBe(ids.length);
  });
});

describe("the WhatsApp greetings", () => {
  it.each([
    ["بقالة الأمل", "مرحباً ليلى، معك بقالة الأمل.\nرصيد حسابك الحالي: 6,000 ل.س.\nيسعدنا خدمتك."],
    [" ", "مرحباً ليلى، معك المتجر.\nرصيد حسابك الحالي: 6,000 ل.س.\nيسعدنا خدمتك."],
  ])("greets a customer from %j", (shop, text) => {
    expect(customerMessage("ليلى", shop, "6,000 ل.س")).toBe(text);
  });

  it.each([
    [30000, "مرحباً النور، معك المحل.\nلك علينا: 30,000 ل.س.\n"],
    [0, "مرحباً النور، معك المحل.\n"],
    [-500, "مرحباً النور، معك المحل.\n"],
  ])("tells a supplier a balance of %d only when we owe it", (balance, text) => {
    expect(supplierMessage("النور", "المحل", balance, "30,000 ل.س")).toBe(text);
  });

  it("presets a due date thirty UTC days on", () => {
    expect(utcDayAfter(new Date("2026-12-13T23:30:00+02:00"), 30)).toBe("2027-01-12");
  });
});
