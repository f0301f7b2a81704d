import type { ProductRecord } from "../../backend/products/productRecords";
import type { ListedParty } from "../../domain/clients/partyList";
import type { StatementShop } from "../../domain/documents/statementLayout";
import type { DbCall } from "../products/productsPageProps";
import { StatementPanel } from "../statements/StatementPanel";
import { DamagesPanel } from "../suppliers/DamagesPanel";
import { PurchaseForm } from "../suppliers/PurchaseForm";
import { SupplierOrderPanel } from "../suppliers/SupplierOrderPanel";
import { Modal } from "../ui/Modal";

export type PartyDialogKind = "statement" | "purchase" | "order" | "damage";

export interface OpenDialog {
  kind: PartyDialogKind;
  party: ListedParty;
}

interface PartyDialogProps {
  open: OpenDialog;
  products: ProductRecord[];
  shopName: string | null;
  /** The shop as its statements head it. */
  shop: StatementShop;
  dbCall: DbCall;
  notify: (text: string, type?: "ok" | "err") => void;
  /** Something was recorded inside: the summaries and the application data read again. */
  onChanged: () => void;
  onClose: () => void;
}

const TITLES: Record<PartyDialogKind, string> = {
  statement: "كشف حساب: ",
  purchase: "توريد من ",
  order: "ما يورّده ",
  damage: "تالف من ",
};

/** The statement or one of the supplier panels, each in its own dialog. */
export function PartyDialog({
  open,
  products,
  shopName,
  shop,
  dbCall,
  notify,
  onChanged,
  onClose,
}: PartyDialogProps) {
  const { kind, party } = open;
  const supplier = { id: party.id, name: party.name, phone: party.phone ?? null };
  const body = () => {
    switch (kind) {
      case "statement":
        return (
          <StatementPanel
            person={supplier}
            shop={shop}
            party={party.type === "supplier" ? "supplier" : "client"}
            onChange={onChanged}
            dbCall={dbCall}
            notify={notify}
          />
        );
      case "purchase":
        return (
          <PurchaseForm
            supplier={supplier}
            products={products}
            dbCall={dbCall}
            notify={notify}
            onDone={() => {
              onChanged();
              onClose();
            }}
          />
        );
      case "order":
        return (
          <SupplierOrderPanel
            supplier={supplier}
            shopName={shopName}
            dbCall={dbCall}
            notify={notify}
          />
        );
      case "damage":
        return (
          <DamagesPanel
            supplier={supplier}
            products={products}
            dbCall={dbCall}
            notify={notify}
            onChanged={onChanged}
          />
        );
    }
  };
  return (
    <Modal title={TITLES[kind] + party.name} onClose={onClose}>
      {body()}
    </Modal>
  );
}
