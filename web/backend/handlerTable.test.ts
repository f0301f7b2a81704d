import { describe, expect, it } from "vitest";
import { joinHandlerTables } from "./handlerTable";
import { ACTIONS } from "./actions/actionTable";
import { buildOperationTable } from "./operations/operationTable";

describe("joinHandlerTables", () => {
  it("joins every area's handlers and refuses a name registered twice", () => {
    const first = { "auth.login": () => 1 };
    const second = { status: () => 2 };
    expect([...joinHandlerTables([first, second], "operation").keys()]).toEqual([
      "auth.login",
      "status",
    ]);
    expect(() =>
      joinHandlerTables([first, second, { "auth.login": () => 3 }], "operation"),
    ).toThrow("operation registered twice: auth.login");
  });

  it("builds this build's operation and action tables without a clash", () => {
    expect([...buildOperationTable().keys()].sort()).toEqual([
      "auth.addCashier",
      "auth.changePin",
      "auth.login",
      "auth.logout",
      "auth.setup",
      "auth.status",
      "backupCopy",
      "backupExport",
      "backupNow",
      "backupStatus",
      "chooseExternalBackup",
      "clearExternalBackup",
      "dataFileCheck",
      "db",
      "files.save",
      "importLegacy",
      "kitchen.changes",
      "kitchen.list",
      "kitchen.setStatus",
      "lan.cashiers",
      "lan.config",
      "lan.devices",
      "lan.pairOpen",
      "lan.pairStart",
      "lan.request",
      "lan.revoke",
      "link.dismissOutcome",
      "link.forget",
      "link.join",
      "link.setAddress",
      "link.status",
      "link.sync",
      "listBackups",
      "pickBackupFile",
      "print.afterAmend",
      "print.afterSale",
      "print.getConfig",
      "print.invoice",
      "print.labels",
      "print.listPrinters",
      "print.openDrawer",
      "print.preview",
      "print.report",
      "print.setConfig",
      "print.test",
      "restoreBackup",
      "restoreFromFile",
      "sales.unsure",
      "status",
      "support.report",
    ]);
    expect(ACTIONS.has("getShop") && ACTIONS.has("upsertShop")).toBe(true);
  });
});
