// The customer names the invoice search reads, in the form every search compares texts in, which
// only the page computes: kept in TEMP tables beside the invoices and the clients, so a search
// stays one statement over the folded names.
import { foldForSearch } from "../../domain/searchFold";
import type { MatchKeySpec } from "../../storage/matchKeyTable";

type NamedRow = { id: string; name: unknown };

const nameKeys = (row: NamedRow) => ({ name_key: foldForSearch(String(row.name ?? "")) });

/** How many of the newest invoices a search reads through for substrings. */
export const SEARCH_RECENT = 50_000;

/** The invoices a search reads through for substrings: the newest `SEARCH_RECENT`. */
export const AMONG_RECENT = `created_at >= COALESCE((SELECT created_at FROM invoices
  ORDER BY created_at DESC, number DESC LIMIT 1 OFFSET ${SEARCH_RECENT - 1}), '')`;

// The customer name typed on the sales screen; an extra text that is not JSON has none.
const CLIENT_NAME = `CASE WHEN json_valid(extra_json) THEN extra_json ->> '$.client_name' END`;

/**
 * The invoices' customer names: those of the newest invoices the search reads when first made,
 * then of every invoice written or changed since. Invoices without a name have no key.
 */
export const INVOICE_NAME_KEYS: MatchKeySpec<NamedRow> = {
  keys: "dafrel_invoice_name_keys",
  columns: ["name_key"],
  changes: "dafrel_changed_invoice_names",
  table: "invoices",
  watched: ["extra_json"],
  selectAll: `SELECT id, name FROM (SELECT id, ${CLIENT_NAME} AS name FROM invoices
    WHERE ${AMONG_RECENT}) WHERE name <> ''`,
  selectChanged: `SELECT id, name FROM (SELECT id, ${CLIENT_NAME} AS name FROM invoices
    WHERE id IN (SELECT value FROM json_each(?1))) WHERE name <> ''`,
  keysOf: nameKeys,
};

/** The clients' names, archived ones included: a debtor's old invoices are still found by it. */
export const CLIENT_NAME_KEYS: MatchKeySpec<NamedRow> = {
  keys: "dafrel_client_search_keys",
  columns: ["name_key"],
  changes: "dafrel_changed_client_search_names",
  table: "clients",
  watched: ["name"],
  selectAll: "SELECT id, name FROM clients",
  selectChanged: "SELECT id, name FROM clients WHERE id IN (SELECT value FROM json_each(?1))",
  keysOf: nameKeys,
};
