// One table: the menu beside the order panel, with the extras and note sheets over them.
import { useState } from "react";
import { ExtrasSheet } from "./ExtrasSheet";
import { MenuGrid } from "./MenuGrid";
import { NoteSheet } from "./NoteSheet";
import { OrderPanel } from "./OrderPanel";
import type { SendOutcome } from "./tableRounds";
import { useTableDraft } from "./useTableDraft";
import type { WaiterData } from "./useWaiterData";
import { WaiterBar } from "./WaiterBar";
import { stepOf, type DraftLine, type MenuProduct } from "./waiterDraft";
import type { WaiterMenuProduct } from "./waiterTypes";

interface TableScreenProps {
  tableNo: number;
  data: WaiterData;
  onBack(): void;
  onSendDone(outcome: SendOutcome): void;
}

const menuProduct = (product: WaiterMenuProduct): MenuProduct => ({
  ...product,
  modifiers: product.modifiers.map((m) => ({ id: m.id ?? "", name: m.name, price: m.price })),
});

export function TableScreen({ tableNo, data, onBack, onSendDone }: TableScreenProps) {
  const slot = data.tables?.find((table) => table.no === tableNo);
  const order = slot?.order ?? null;
  const table = useTableDraft(tableNo, data.tables ? order : undefined);
  const [extrasFor, setExtrasFor] = useState<MenuProduct | null>(null);
  const [noteFor, setNoteFor] = useState<DraftLine | null>(null);

  const pick = (picked: WaiterMenuProduct) => {
    const product = menuProduct(picked);
    if ((product.modifiers ?? []).length > 0) setExtrasFor(product);
    else void table.add(product, []);
  };

  return (
    <main className="wtr">
      <WaiterBar error={data.error} onRefresh={data.reloadAll}>
        <button type="button" className="wtr-bar-button" onClick={onBack}>
          الطاولات
        </button>
        <h1 className="wtr-title">
          {`طاولة ${tableNo}`}
          {order?.order_no != null ? ` · طلب ${order.order_no}` : ""}
        </h1>
      </WaiterBar>
      <div className="wtr-table-screen">
        <MenuGrid menu={data.menu} onPick={pick} />
        <OrderPanel
          tableNo={tableNo}
          order={order}
          draft={table.draft}
          sending={table.sending}
          error={table.error}
          failedOnce={table.failed}
          stopped={table.stopped}
          decide={table.decide}
          onDecide={(send) => void table.settle(send)}
          onStep={(line, direction) => void table.step(line.key, direction * stepOf(line.unit))}
          onNote={setNoteFor}
          onSend={async () => {
            const outcome = await table.send();
            if (outcome.kind !== "failed") onSendDone(outcome);
          }}
        />
      </div>
      {extrasFor && (
        <ExtrasSheet
          product={extrasFor}
          onAdd={(chosen) => void table.add(extrasFor, chosen)}
          onClose={() => setExtrasFor(null)}
        />
      )}
      {noteFor && (
        <NoteSheet
          name={noteFor.name}
          note={noteFor.note}
          onSave={(text) => void table.note(noteFor.key, text)}
          onClose={() => setNoteFor(null)}
        />
      )}
    </main>
  );
}
