// The schema's history, oldest first. A published script is never edited: databases in the field
// carry the version number of the scripts they received, so changes come as a new script.
import catalogueAndSales from "./01-catalogue-and-sales";
import extraFieldsExpensesSettings from "./02-extra-fields-expenses-settings";
import users from "./03-users";
import heldCarts from "./04-held-carts";
import reportIndexes from "./05-report-indexes";
import recipes from "./06-recipes";
import drawerCounts from "./07-drawer-counts";
import kitchenTickets from "./08-kitchen-tickets";
import tablesAndDevices from "./09-tables-and-devices";
import ledger from "./10-ledger";
import linkedTills from "./11-linked-tills";
import purchasing from "./12-purchasing";
import purchaseExpiry from "./13-purchase-expiry";
import damagesAndOffers from "./14-damages-and-offers";

export const MIGRATIONS: readonly string[] = Object.freeze([
  catalogueAndSales,
  extraFieldsExpensesSettings,
  users,
  heldCarts,
  reportIndexes,
  recipes,
  drawerCounts,
  kitchenTickets,
  tablesAndDevices,
  ledger,
  linkedTills,
  purchasing,
  purchaseExpiry,
  damagesAndOffers,
]);

export const SCHEMA_VERSION = MIGRATIONS.length;
