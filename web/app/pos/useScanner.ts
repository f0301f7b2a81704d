// Codes from the scanner, the camera and the search box: a product goes into the cart (or into
// the open amendment), a receipt code opens its invoice.
import { useEffect, useRef } from "react";
import type { ProductRecord } from "../../backend/products/productRecords";
import { parseInvoiceCode } from "../../domain/sales/invoiceCode";
import { openAmendment } from "../invoices/openAmendment";
import { takePendingInvoiceCode } from "../root/pendingInvoiceCode";
import { SCAN_REPEAT_MS } from "../shared/constants";
import type { Notify } from "../invoices/saveAmendment";
import { productByCode } from "./catalogue";
import { isMeasured } from "../../domain/measuredUnits";
import { createScanWedge, isKeptField } from "../ui/scanWedge";

/** For each code read since the camera opened: when it was last seen and how often it was added. */
export type CameraMemory = Map<string, { at: number; count: number }>;

export interface CameraSide {
  memory: CameraMemory;
  setStatus: (text: string) => void;
  close: () => void;
}

interface ScannerDeps {
  products: readonly ProductRecord[];
  notify: Notify;
  addProduct: (product: ProductRecord) => void;
  /** The product being added while its questions (the weight, the extras) are open, if any. */
  adding: () => Promise<void> | null;
  setSearch: (text: string) => void;
  openByCode: (code: string) => void;
  camera: CameraSide;
  /** The wedge listens only while the camera overlay is closed. */
  cameraOpen: boolean;
}

const dialogOpen = () => document.querySelector(".modal-layer") !== null;

/** True when the camera saw this code less than 1.5 s ago; else counts it as a new read. */
export function seenRecently(memory: CameraMemory, code: string, now: number): boolean {
  const seen = memory.get(code);
  if (seen && now - seen.at < SCAN_REPEAT_MS) {
    seen.at = now;
    return true;
  }
  memory.set(code, { at: now, count: (seen?.count ?? 0) + 1 });
  return false;
}

export function useScanner(deps: ScannerDeps) {
  const latest = useRef(deps);
  latest.current = deps;

  const handleCode = useRef((code: string, fromCamera: boolean) => {
    const { products, notify, addProduct, openByCode, camera } = latest.current;
    if (fromCamera && seenRecently(camera.memory, code, Date.now())) return;
    const product = productByCode(products, code);
    if (!product) {
      const invoiceCode = parseInvoiceCode(code);
      if (invoiceCode) {
        camera.close();
        openByCode(invoiceCode.code);
        return;
      }
      camera.setStatus(`الكود غير موجود: ${code}`);
      notify(`الكود غير موجود: ${code}`, "err");
      return;
    }
    const amendment = openAmendment();
    if (amendment) {
      amendment(product);
      return;
    }
    if (dialogOpen()) return;
    // The code is not written into the search box: the line is drawn at once, without the
    // catalogue filtered down to the code and back.
    const count = camera.memory.get(code)?.count ?? 0;
    camera.setStatus(`تمت إضافة ${product.name}${fromCamera && count >= 2 ? ` (${count})` : ""}`);
    if (fromCamera && typeof navigator.vibrate === "function") navigator.vibrate(60);
    if (isMeasured(product.unit)) camera.close();
    addProduct(product);
  }).current;

  // Scans are handled one after another, each once the product before it is in: a scan typed
  // into the weight prompt of the one before waits for its answer.
  const scans = useRef<Promise<void>>(Promise.resolve());
  const { cameraOpen } = deps;
  useEffect(() => {
    if (cameraOpen) return;
    const wedge = createScanWedge({
      onScan: (code) => {
        scans.current = scans.current
          .then(() => latest.current.adding()?.catch(() => undefined))
          .then(() => handleCode(code, false))
          .catch((failure: unknown) => console.error("[dafrel] scan", failure));
        return true;
      },
      // Every field of the screen and its dialogs: a scan there is a scan, never typed text.
      holds: isKeptField,
    });
    window.addEventListener("keydown", wedge, true);
    return () => window.removeEventListener("keydown", wedge, true);
  }, [cameraOpen, handleCode]);

  // A receipt scanned on another page opens here.
  useEffect(() => {
    const code = takePendingInvoiceCode();
    if (code) latest.current.openByCode(code);
  }, []);

  /** Enter in the search box: the product of that code, else the invoice of a receipt code. */
  const searchEnter = (text: string): boolean => {
    const { products, notify, addProduct, setSearch, openByCode } = latest.current;
    if (!text.trim()) return true;
    const product = productByCode(products, text);
    if (product) {
      addProduct(product);
      return true;
    }
    const invoiceCode = parseInvoiceCode(text);
    if (invoiceCode) {
      setSearch("");
      openByCode(invoiceCode.code);
      return true;
    }
    notify("الكود غير موجود", "err");
    return false;
  };

  return { handleCode, searchEnter };
}
