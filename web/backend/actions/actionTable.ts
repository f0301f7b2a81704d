import type { QueuedJob } from "../queues/queuedJob";
import { joinHandlerTables, type JoinedTable } from "../handlerTable";
import type { ActionHandler } from "./actionContext";
import { auditActions } from "../audit/auditActions";
import { clientActions } from "../clients/clientActions";
import { counterActions } from "../counters/counterActions";
import { drawerActions } from "../drawer/drawerActions";
import { expenseActions } from "../expenses/expenseActions";
import { exportActions } from "../exports/exportActions";
import { heldCartActions } from "../heldCarts/heldCartActions";
import { importActions } from "../import/importActions";
import { invoiceChangeActions } from "../invoiceChanges/invoiceChangeActions";
import { invoiceActions } from "../invoices/invoiceActions";
import { ledgerActions } from "../ledger/ledgerActions";
import { offerActions } from "../offers/offerActions";
import { onlineActions } from "../online/onlineActions";
import { productActions } from "../products/productActions";
import { purchasingActions } from "../purchasing/purchasingActions";
import { recipeActions } from "../recipes/recipeActions";
import { reportActions } from "../reports/reportActions";
import { repricingActions } from "../repricing/repricingActions";
import { saleActions } from "../sales/saleActions";
import { shopActions } from "../shop/shopActions";
import { tableActions } from "../tables/tableActions";

/** One map per area; an area that lands adds its map here. */
const ACTION_AREAS = [
  shopActions,
  importActions,
  offerActions,
  invoiceActions,
  clientActions,
  productActions,
  saleActions,
  tableActions,
  recipeActions,
  repricingActions,
  heldCartActions,
  invoiceChangeActions,
  counterActions,
  onlineActions,
  expenseActions,
  reportActions,
  drawerActions,
  purchasingActions,
  ledgerActions,
  exportActions,
  auditActions,
] as const;

export const ACTIONS = joinHandlerTables<ActionHandler>(ACTION_AREAS, "database action");

export type Actions = JoinedTable<(typeof ACTION_AREAS)[number]>;
export type ActionName = keyof Actions & string;
export type ActionPayload<K extends ActionName> = Parameters<Actions[K]>[0];
/** What a caller receives: a second phase handed to a queue answers with its own result. */
export type ActionAnswer<K extends ActionName> =
  Awaited<ReturnType<Actions[K]>> extends infer A ? (A extends QueuedJob<infer R> ? R : A) : never;
