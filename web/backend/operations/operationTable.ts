import { joinHandlerTables, type JoinedTable } from "../handlerTable";
import type { SecondPhase } from "../queues/queuedJob";
import { printOperations } from "../printing/printOperations";
import { authOperations } from "../session/authOperations";
import { backupOperations } from "../backups/backupOperations";
import { dbOperation } from "../actions/dbOperation";
import { fileOperations } from "../files/fileOperations";
import { legacyOperations } from "../import/legacyOperations";
import { kitchenOperations } from "../kitchen/kitchenOperations";
import { lanOperations } from "../network/lanOperations";
import { linkOperations } from "../link/linkOperations";
import type { OperationHandler } from "./operationEnv";
import { statusOperation } from "../status/statusOperation";
import { supportOperations } from "../support/supportOperations";
import { unsureSaleOperations } from "../sales/unsureSaleOperations";

/** One map per area; an area that lands adds its map here. */
const OPERATION_AREAS = [
  authOperations,
  legacyOperations,
  dbOperation,
  statusOperation,
  printOperations,
  kitchenOperations,
  backupOperations,
  lanOperations,
  linkOperations,
  fileOperations,
  supportOperations,
  unsureSaleOperations,
] as const;

export function buildOperationTable(): ReadonlyMap<string, OperationHandler> {
  return joinHandlerTables<OperationHandler>(OPERATION_AREAS, "operation");
}

export type Operations = JoinedTable<(typeof OPERATION_AREAS)[number]>;
export type OperationName = keyof Operations & string;
export type OperationPayload<K extends OperationName> = Parameters<Operations[K]>[0];
/** The operation's `data`, after its second phase when it has one. */
export type OperationAnswer<K extends OperationName> = SecondPhase<
  Awaited<ReturnType<Operations[K]>>
>;

/**
 * The operations that wait in the main queue's back lane, behind every operation of the main
 * window's screens: a device's request (a phone, a kitchen tablet, a linked till) and the kitchen
 * window's reads and marks.
 */
export const BACK_LANE_OPS: ReadonlySet<OperationName> = new Set<OperationName>([
  "lan.request",
  "kitchen.changes",
  "kitchen.setStatus",
]);

/**
 * The operations a linked till refuses with LINKED. A name outside the table is refused as
 * unknown first, so the legacy import joins this list in the same change that adds it to the
 * table.
 */
export const MAIN_ONLY_OPS: ReadonlySet<OperationName> = new Set<OperationName>([
  "auth.setup",
  "auth.addCashier",
  "auth.changePin",
  "backupExport",
  "chooseExternalBackup",
  "clearExternalBackup",
  "restoreBackup",
  "restoreFromFile",
  "backupCopy",
  "pickBackupFile",
  "importLegacy",
  "kitchen.list",
  "kitchen.changes",
  "kitchen.setStatus",
  "lan.pairStart",
  "lan.devices",
  "lan.revoke",
  "lan.cashiers",
]);
