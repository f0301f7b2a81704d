import { joinHandlerTables, type JoinedTable } from "../handlerTable";
import type { ActionHandler } from "./actionContext";
import { clientActions } from "./clientActions";
import { heldCartActions } from "./heldCartActions";
import { invoiceChangeActions } from "./invoiceChangeActions";
import { invoiceActions } from "./invoiceActions";
import { offerActions } from "./offerActions";
import { productActions } from "./productActions";
import { recipeActions } from "./recipeActions";
import { repricingActions } from "./repricingActions";
import { saleActions } from "./saleActions";
import { shopActions } from "./shopActions";
import { tableActions } from "./tableActions";

/** One map per area; an area that lands adds its map here. */
const ACTION_AREAS = [shopActions, offerActions, invoiceActions, clientActions, productActions, saleActions, tableActions, recipeActions, repricingActions, heldCartActions, invoiceChangeActions] as const;

export const ACTIONS = joinHandlerTables<ActionHandler>(ACTION_AREAS, "database action");

export type Actions = JoinedTable<(typeof ACTION_AREAS)[number]>;
export type ActionName = keyof Actions & string;
export type ActionPayload<K extends ActionName> = Parameters<Actions[K]>[0];
export type ActionAnswer<K extends ActionName> = Awaited<ReturnType<Actions[K]>>;
