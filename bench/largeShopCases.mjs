// What the large-shop benchmark asks, the same through the stdio driver and in the real program.

/** The data reload's seven actions with their payloads, as the application root sends them. */
export const seven = [
  ["getShop", {}],
  ["getProducts", {}],
  ["listInvoices", { limit: 200, today: true }],
  ["getClients", {}],
  ["getDebtTxns", {}],
  ["getExpenses", {}],
  ["getRawMaterials", {}],
];

/** A 5-line cash sale's cart lines, as the sales screen sends them. */
export const saleItems = [1, 2, 3, 4, 5].map((n) => ({
  product_id: `P0000${n}`,
  code: `629000000000${n}`,
  name: `صنف رقم ${n} من المخزن`,
  qty: n,
  unit: "قطعة",
  base_price: 7.5 + 2.5 * n,
  price: 7.5 + 2.5 * n,
  buy: 1,
  modifiers: [],
}));

const DAY_MS = 86_400_000;

/** listInvoices payloads: the lists of the invoices page, then its searches. */
export function listCases(nowMs) {
  return [
    ["today (limit 200)", { limit: 200, today: true }],
    ["200 newest", { limit: 200 }],
    ["7 days", { limit: 200, since: new Date(nowMs - 7 * DAY_MS).toISOString() }],
    ["30 days", { limit: 200, since: new Date(nowMs - 30 * DAY_MS).toISOString() }],
    ["search by number", { limit: 200, query: "504321" }],
    ["search by id", { limit: 200, query: "INV-504321-" }],
    ["search by client name", { limit: 200, query: "زبون 1236 الحي" }],
    ["search, no match", { limit: 200, query: "لا يوجد هذا" }],
  ];
}
