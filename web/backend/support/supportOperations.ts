import { SCHEMA_VERSION } from "../../storage/migrate";
import { cutToCodePoints } from "../../domain/text";
import {
  cashierLinkPart,
  hoursOf,
  QUICK_CHECK_KEPT,
  shopPart,
  supportMessage,
  USER_AGENT_KEPT,
  type LinkPart,
  type SupportReport,
} from "../../domain/support/supportReport";
import { isPlainObject } from "../../domain/json";
import { ageOfNewest, lastRestoreOrder, type FolderAge } from "../backups/backupManager";
import { readPrinterConfig } from "../printing/printerConfig";
import { readShopSettings } from "../shop/readShopSettings";
import { requireSignedIn } from "../session/guards";
import { defineOperations, type OperationEnv } from "../operations/operationEnv";
import { isDamagedFile } from "../damagedFile";
import { encodeReport } from "./reportCode";
import { mainLinkFigures, quickCheckText, recordCounts } from "./supportStore";

const DAY_MS = 24 * 3_600_000;
// The desktop build runs on Linux only; nothing decodes this value.
const PLATFORM = "linux";

function userAgent(): string | undefined {
  const agent = (globalThis as { navigator?: { userAgent?: unknown } }).navigator?.userAgent;
  return typeof agent === "string" && agent !== "" ? agent.slice(0, USER_AGENT_KEPT) : undefined;
}

/** An age the report may go without: a failure is logged and reported as none. */
async function softAge(
  what: string,
  age: () => Promise<FolderAge>,
): Promise<{ hours: number | null; unknown: boolean }> {
  try {
    const { ms, unknown } = await age();
    return { hours: hoursOf(ms), unknown };
  } catch (error) {
    console.error(`[dafrel] the support report could not read ${what}`, error);
    return { hours: null, unknown: false };
  }
}

async function linkPart(env: OperationEnv, lanEnabled: boolean): Promise<LinkPart | undefined> {
  if (env.isLinkedTill()) {
    const status = await env.linkStatus();
    if (isPlainObject(status)) return cashierLinkPart(status);
    return undefined;
  }
  const figures = await mainLinkFigures(env.db);
  if (figures.devices === 0 && !lanEnabled) return undefined;
  return { role: "main", ...figures };
}

const NO_COUNTS = {
  products: null,
  invoices: null,
  invoices_today: null,
  clients: null,
  users: null,
};

/** The record counts; none when the file is too damaged to count, which the check then says. */
async function countsUnlessDamaged(env: OperationEnv, dayAgoIso: string) {
  try {
    return await recordCounts(env.db, dayAgoIso);
  } catch (error) {
    if (!isDamagedFile(error)) throw error;
    console.error("[dafrel] the support report could not count the damaged file's records", error);
    return NO_COUNTS;
  }
}

async function collectReport(env: OperationEnv): Promise<SupportReport> {
  const now = env.now();
  const shop = shopPart(await readShopSettings(env.db));
  const check = await quickCheckText(env.db);
  const counts = await countsUnlessDamaged(env, new Date(now - DAY_MS).toISOString());
  const externalDir = await env.deviceConfig.externalBackupDir();
  const link = await linkPart(env, shop.lan);
  const printer = await readPrinterConfig(env.deviceConfig);
  const { manager } = env.backups;
  const listed = manager.listBackups(env.paths.backups);
  const internalAge = await softAge("the internal backups", async () =>
    ageOfNewest(await listed, now),
  );
  const internal = await listed.catch(() => []);
  const externalAge = await softAge("the external backups", async () =>
    ageOfNewest(
      externalDir === null ? [] : await manager.listBackups(externalDir),
      now,
      lastRestoreOrder(internal),
    ),
  );
  const config = await env.deviceConfig.read();
  const exportedAgeH = await softAge("the last export", async () => ({
    ms: typeof config.last_export_at === "number" ? Math.max(0, now - config.last_export_at) : null,
    unknown: false,
  }));
  const lastExternal = env.backups.lastRun?.external;
  const errors = Array.isArray(config.recent_errors) ? config.recent_errors : [];
  const os = userAgent();
  const disk = env.disk.current();
  const ok = check === "ok";
  return {
    v: 1,
    at: new Date(now).toISOString(),
    app: env.platform.appVersion,
    platform: PLATFORM,
    ...(os === undefined ? {} : { os }),
    shop,
    db: {
      schema: SCHEMA_VERSION,
      ok,
      ...(ok ? {} : { check: cutToCodePoints(check, QUICK_CHECK_KEPT) }),
      ...counts,
    },
    backup: {
      age_h: internalAge.hours,
      external: externalDir !== null,
      external_age_h: externalAge.hours,
      external_error: lastExternal && !lastExternal.ok ? lastExternal.error : null,
      exported_age_h: exportedAgeH.hours,
      age_unknown: internalAge.unknown,
      external_age_unknown: externalAge.unknown,
      error: env.backups.lastError,
    },
    disk: disk === null ? null : { failure: disk.failure, at: new Date(disk.at).toISOString() },
    printer: { mode: printer.mode, paper: printer.paper },
    ...(link === undefined ? {} : { link }),
    errors,
  };
}

export const supportOperations = defineOperations({
  async "support.report"(_payload: Record<string, never>, env) {
    requireSignedIn(env.session);
    const report = await collectReport(env);
    const code = await encodeReport(report);
    return { report, code, message: supportMessage(report, code) };
  },
});
