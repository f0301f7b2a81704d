// The statement leaving the program: the clipboard, WhatsApp, and PDF or PNG files.
import { desktopCall } from "../../boot/desktopCall";
import { base64OfBytes } from "../../domain/base64";
import type { StatementOptions, StatementShop } from "../../domain/documents/statementLayout";
import { blobBytes } from "../documents/canvasPaint";
import { statementPdf, statementPng } from "../documents/statementImages";
import type { PanelStatement } from "./statementRows";
import { statementFileName } from "./statementShare";

export type StatementLook = Omit<StatementOptions, "paged">;

export const COPY_FAILED = "تعذّر نسخ الصورة";

/**
 * Puts the picture on the clipboard. It must be called inside the click handler: the engine
 * allows the write only while the click's user activation lasts, so the item is built now and
 * fed by the picture when it is ready.
 */
export function copyStatementImage(png: Promise<Blob>): Promise<void> {
  let written: Promise<void>;
  try {
    written = navigator.clipboard.write([new ClipboardItem({ "image/png": png })]);
  } catch (error) {
    written = Promise.reject(error);
  }
  // The picture's own failure says more than the clipboard's.
  return png.then(() => written.catch(() => Promise.reject(new Error(COPY_FAILED))));
}

export async function saveStatementFile(
  kind: "pdf" | "png",
  statement: PanelStatement,
  shop: StatementShop,
  look: StatementLook,
): Promise<string | null> {
  const bytes =
    kind === "pdf"
      ? await statementPdf(statement, shop, look)
      : await blobBytes(await statementPng(statement, shop, look));
  const saved = await desktopCall("files.save", {
    kind,
    name: statementFileName(statement.client.name),
    base64: base64OfBytes(bytes),
  });
  return "path" in saved && saved.path ? saved.path : null;
}
