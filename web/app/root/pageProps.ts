import type { ShopPatch } from "../../backend/shop/shopActions";
import type { ClientRecord, DebtTxnRecord } from "../../backend/clients/clientRecords";
import type { InvoiceRecord } from "../../domain/sales/invoiceRecord.types";
import type { Session } from "../signin/localSession";
import type { ToastType } from "../ui/useToast";
import type { AppData, AppShop, SoldLine } from "./appData";

/** The callbacks and data the root hands to every page that takes the full set. */
export interface PageProps {
  page: string;
  session: Session;
  data: AppData;
  token: string;
  loading: boolean;
  notify: (text: string, type?: ToastType) => void;
  refreshAll: (session?: Session) => Promise<void>;
  saveShop: (patch: ShopPatch) => Promise<AppShop>;
  updateProductQty: (id: string, qty: unknown) => Promise<void>;
  applySaleLocally: (
    invoice: InvoiceRecord,
    lines: readonly SoldLine[],
    newClient?: ClientRecord | null,
    debt?: DebtTxnRecord | null,
    invCounter?: number | null,
    updatedClient?: (Partial<ClientRecord> & { id: string }) | null,
  ) => void;
  openPage: (id: string) => void;
  openMenu: () => void;
}
