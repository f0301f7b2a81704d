import type { ProductRecord } from "../../backend/products/productRecords";
import type { DbCall } from "../products/productsPageProps";

export interface PanelSupplier {
  id: string;
  name: string;
  phone?: string | null;
}

/** What each supplier panel takes from the page that opens it. */
export interface SupplierPanelProps {
  supplier: PanelSupplier;
  products: ProductRecord[];
  dbCall: DbCall;
  notify: (text: string, type?: "ok" | "err") => void;
}
