import { DomainError } from "../../domain/errors";
import { plainObject } from "../../domain/json";
import { defineOperations, type OperationEnv } from "../operations/operationEnv";
import { dropLedgerFold } from "../ledger/ledgerFold";
import { QueuedJob } from "../queues/queuedJob";
import { runAtOnce } from "../queues/serialQueue";
import { requireOwner } from "../session/guards";
import { parseLegacyExport } from "./legacyExport";
import { importLegacyData } from "./legacyImport";

const unreadable = () => new DomainError("INVALID_FILE", "تعذّرت قراءة الملف");

/** The chosen file into this still empty database, after a backup; main queue only. */
async function importLegacyFile(path: string, env: OperationEnv) {
  // The owner may have signed out while the file dialog was open.
  const owner = requireOwner(env.session);
  const text = await env.platform.fs.readText(path).catch(() => {
    throw unreadable();
  });
  if (!text) throw unreadable();
  const document = parseLegacyExport(text);
  // The state before the import stays restorable, whatever the import does.
  env.progress({ op: "importLegacy", step: "backup" });
  await env.backups.run();
  const stats = await importLegacyData(env.db, document, {
    user_id: owner.id,
    now: new Date(env.now()).toISOString(),
    onProgress: (step, done, total) => env.progress({ op: "importLegacy", step, done, total }),
  });
  // A whole history arrived at once: the books fold it anew rather than trust what they kept.
  dropLedgerFold(env.db);
  const name = plainObject(document.merchant).name;
  return { shop: typeof name === "string" ? name : "", stats };
}

export const legacyOperations = defineOperations({
  /** The earlier web version's export file into this still empty database, after a backup. */
  async importLegacy(_payload: Record<string, never>, env) {
    requireOwner(env.session);
    // The file dialog may stay open for minutes; sales go on meanwhile, the import waits its turn.
    // No backup may run beside the one taken here, whose check holds the queue with the import.
    return new QueuedJob(runAtOnce, async () => {
      const path = await env.platform.pickFile("اختر ملف بيانات Dafrel القديم", ["json"]);
      if (path === null) return null;
      return env.backups.exclusive(() => env.queues.mainQueue(() => importLegacyFile(path, env)));
    });
  },
});
