/** The chart of accounts: the fixed accounts, one per client and expense category, and the owner's. */

export type AccountKind = "asset" | "liability" | "equity" | "revenue" | "expense";

export interface LedgerAccount {
  code: string;
  key: string;
  name: string;
  kind: AccountKind;
  parent: string | null;
  group: boolean;
  debit_normal: boolean;
  system: boolean;
  manual: boolean;
}

export function chartAccount(
  code: string,
  name: string,
  kind: AccountKind,
  parent: string | null,
  overrides: Partial<LedgerAccount> = {},
): LedgerAccount {
  return {
    code,
    key: code,
    name,
    kind,
    parent,
    group: false,
    debit_normal: kind === "asset" || kind === "expense",
    system: true,
    manual: false,
    ...overrides,
  };
}

export const FIXED_CHART: readonly LedgerAccount[] = [
  chartAccount("1", "الأصول", "asset", null, { group: true }),
  chartAccount("11", "الصندوق", "asset", "1"),
  chartAccount("12", "البطاقة والمحفظة", "asset", "1", { manual: true }),
  chartAccount("13", "الزبائن", "asset", "1", { group: true }),
  chartAccount("2", "الخصوم", "liability", null, { group: true }),
  chartAccount("3", "حقوق صاحب المحل", "equity", null, { group: true }),
  chartAccount("31", "جاري صاحب المحل", "equity", "3", { manual: true }),
  chartAccount("32", "أرصدة سابقة", "equity", "3", { manual: true }),
  chartAccount("4", "الإيرادات", "revenue", null, { group: true }),
  chartAccount("41", "المبيعات", "revenue", "4"),
  chartAccount("42", "مردودات المبيعات", "revenue", "4", { debit_normal: true }),
  chartAccount("43", "زيادة الصندوق", "revenue", "4"),
  chartAccount("5", "المصاريف", "expense", null, { group: true }),
  chartAccount("51", "كلفة المبيعات", "expense", "5"),
  chartAccount("52", "مصاريف المحل", "expense", "5", { group: true }),
  chartAccount("53", "عجز الصندوق", "expense", "5"),
  chartAccount("54", "بضاعة تالفة", "expense", "5"),
];

export const TOP_ACCOUNT_CODES: readonly string[] = ["1", "2", "3", "4", "5"];
export const OTHER_EXPENSES_NAME = "مصاريف أخرى";

/** Trims and turns every run of white space into one space. */
export function collapseSpaces(text: unknown): string {
  return typeof text === "string" ? text.trim().replace(/\s+/g, " ") : "";
}

export function expenseCategoryName(category: unknown): string {
  const name = typeof category === "string" ? category.trim() : "";
  return name === "" ? OTHER_EXPENSES_NAME : name;
}

export function expenseAccountKey(category: unknown): string {
  return `52:${expenseCategoryName(category)}`;
}

export const clientAccountKey = (clientId: string): string => `13:${clientId}`;

/** Earlier balances: where the old program's credit sales, and its customers' debts, stand. */
export const EARLIER_BALANCES = "32";

export function paymentAccountKey(invoice: { payment: string; client_id: string | null }): string {
  if (invoice.payment === "cash") return "11";
  // Only an imported credit sale (or its revision) can lack a customer still on this device: it
  // has no account of its own and stays with earlier balances, as its import was booked.
  if (invoice.payment === "debt")
    return invoice.client_id ? clientAccountKey(invoice.client_id) : EARLIER_BALANCES;
  return "12";
}

export interface ChartSources {
  /** Clients in the order of making, archived ones and suppliers too. */
  clients: ReadonlyArray<{ id: string; name: string }>;
  /** Trimmed category names (blank as the other-expenses name) in order of first use. */
  categories: readonly string[];
  /** The owner's accounts not archived, in order of making. */
  owned: ReadonlyArray<{ code: string; name: string; parent: string }>;
}

/** The whole chart in tree order: depth first, children in the order they were added. */
export function buildChart(sources: ChartSources): LedgerAccount[] {
  const flat: LedgerAccount[] = [...FIXED_CHART];
  sources.clients.forEach((client, i) =>
    flat.push(
      chartAccount(`13${String(i + 1).padStart(3, "0")}`, client.name, "asset", "13", {
        key: clientAccountKey(client.id),
      }),
    ),
  );
  sources.categories.forEach((name, i) =>
    flat.push(
      chartAccount(`52${String(i + 1).padStart(2, "0")}`, name, "expense", "52", {
        key: `52:${name}`,
      }),
    ),
  );
  const fixed = new Map(FIXED_CHART.map((account) => [account.key, account]));
  for (const account of sources.owned) {
    const parent = fixed.get(account.parent);
    if (!parent) continue;
    flat.push(
      chartAccount(account.code, account.name, parent.kind, parent.key, {
        system: false,
        manual: true,
      }),
    );
  }
  const children = new Map<string | null, LedgerAccount[]>();
  for (const account of flat) {
    const list = children.get(account.parent) ?? [];
    list.push(account);
    children.set(account.parent, list);
  }
  const ordered: LedgerAccount[] = [];
  const visit = (parent: string | null) => {
    for (const account of children.get(parent) ?? []) {
      ordered.push(account);
      visit(account.key);
    }
  };
  visit(null);
  return ordered;
}

/** The key and the keys of all its descendants. */
export function subtreeKeys(chart: readonly LedgerAccount[], key: string): string[] {
  const children = new Map<string, string[]>();
  for (const account of chart) {
    if (account.parent === null) continue;
    const list = children.get(account.parent) ?? [];
    list.push(account.key);
    children.set(account.parent, list);
  }
  const keys = [key];
  for (let i = 0; i < keys.length; i++) keys.push(...(children.get(keys[i]) ?? []));
  return keys;
}
