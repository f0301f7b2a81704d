import type { Platform } from "../boot/platform.types";

/** The members of the platform adapter the backend uses. */
export type BackendPlatform = Pick<
  Platform,
  | "dataDir"
  | "appVersion"
  | "installKind"
  | "join"
  | "openDb"
  | "fs"
  | "listPrinters"
  | "sendRaw"
  | "sendDriverRaw"
  | "renderReceipt"
  | "printViaDriver"
  | "sep"
  | "resolve"
  | "vacuumInto"
  | "verifyDb"
  | "fileFacts"
  | "quickCheck"
  | "pickFolder"
  | "pickFile"
  | "exportFile"
  | "saveFile"
  | "lanFetch"
  | "lanLocalIps"
>;
