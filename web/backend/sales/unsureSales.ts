// Sales the disk failed to write at their commit. Their rows may be in the books all the same (the
// log took them before its flush failed, and a restart after a crash reads them back), so each is
// kept beside the database, in a file that outlives a kill of the program even while the disk
// refuses flushes, until its cashier has been told whether it is in the books.
import { diskFailureCode } from "../../domain/diskFailures";
import { isPlainObject } from "../../domain/json";
import type { DbHandle } from "../../storage/dbHandle.types";
import type { PlatformFs } from "../../boot/platform.types";
import { diskFailureOfError } from "../diskFull";
import { loadInvoice } from "../invoices/invoiceQueries";

export const UNSURE_SALES_FILE = "unsure-sales.json";

export interface UnsureSale {
  user_id: string;
  invoice_id: string;
  /** The sale as the screen sent it, to be sent again unchanged. */
  payload: Record<string, unknown>;
  at: string;
}

/** A kept sale as its cashier is told of it: stored in the books, or still to be sent again. */
export type UnsureSaleAnswer =
  | { invoice_id: string; in_books: true; invoice: unknown }
  | { invoice_id: string; in_books: false; payload: Record<string, unknown> };

function readList(text: string | null): UnsureSale[] {
  try {
    const list: unknown = JSON.parse(text ?? "[]");
    return Array.isArray(list)
      ? list.filter(
          (entry): entry is UnsureSale =>
            isPlainObject(entry) &&
            typeof entry.user_id === "string" &&
            typeof entry.invoice_id === "string" &&
            isPlainObject(entry.payload),
        )
      : [];
  } catch (error) {
    console.error("[dafrel] the kept unsure sales could not be read", error);
    return [];
  }
}

export interface UnsureSales {
  /** Runs a sale; when the disk fails its write, keeps it before the failure is answered. */
  post<T>(userId: string, payload: unknown, sale: () => Promise<T>): Promise<T>;
  /** The user's kept sales, each looked up in the books; those in the books are let go. */
  takeFor(db: DbHandle, userId: string): Promise<UnsureSaleAnswer[]>;
}

export function createUnsureSales(fs: PlatformFs, path: string, now: () => number): UnsureSales {
  let kept: UnsureSale[] | null = null;
  const load = async () => (kept ??= readList(await fs.readText(path).catch(() => null)));
  const save = async (list: UnsureSale[]) => {
    kept = list;
    try {
      // Written even while the disk refuses flushes: the sale must outlive a kill of the program.
      await fs.writeTextKept(path, JSON.stringify(list));
    } catch (error) {
      console.error("[dafrel] keeping an unsure sale failed", error);
    }
  };
  const idOf = (payload: unknown) => {
    const invoice = isPlainObject(payload) ? payload.invoice : null;
    return isPlainObject(invoice) && typeof invoice.id === "string" ? invoice.id : "";
  };
  const without = (list: UnsureSale[], id: string) =>
    list.filter((entry) => entry.invoice_id !== id);

  return {
    async post(userId, payload, sale) {
      const id = idOf(payload);
      // Stored, or refused with its transaction rolled back: either way it is no longer unsure.
      const settle = async () => {
        const list = await load();
        if (list.some((entry) => entry.invoice_id === id)) await save(without(list, id));
      };
      try {
        const answer = await sale();
        await settle();
        return answer;
      } catch (error) {
        if (id && diskFailureCode(diskFailureOfError(error)) !== null) {
          const entry = {
            user_id: userId,
            invoice_id: id,
            payload: payload as Record<string, unknown>,
            at: new Date(now()).toISOString(),
          };
          await save([...without(await load(), id), entry]);
        } else {
          await settle();
        }
        throw error;
      }
    },

    async takeFor(db, userId) {
      const list = await load();
      const answers: UnsureSaleAnswer[] = [];
      let settled = list;
      for (const entry of list.filter((sale) => sale.user_id === userId)) {
        const invoice = await loadInvoice(db, entry.invoice_id);
        if (invoice) {
          answers.push({ invoice_id: entry.invoice_id, in_books: true, invoice });
          settled = without(settled, entry.invoice_id);
        } else {
          answers.push({ invoice_id: entry.invoice_id, in_books: false, payload: entry.payload });
        }
      }
      if (settled !== list) await save(settled);
      return answers;
    },
  };
}
