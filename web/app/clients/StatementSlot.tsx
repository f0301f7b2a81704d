import type { ListedParty } from "../../domain/clients/partyList";

export interface StatementSlotProps {
  party: ListedParty;
  shopName: string | null;
  kind: "client" | "supplier";
  onChange: () => void;
}

// SLOT: the statement panel (its picture, PDF and WhatsApp) is built with the documents' canvas
// drawing; it mounts here with these props once it lands, replacing this note.
export function StatementSlot(_props: StatementSlotProps) {
  return (
    <div className="empty-state compact" data-slot="statement-panel">
      كشف الحساب غير متاح في هذه النسخة بعد.
    </div>
  );
}
