import { useMemo, useState } from "react";
import type { ClientRecord, DebtTxnRecord } from "../../backend/clients/clientRecords";
import type { ProductRecord } from "../../backend/products/productRecords";
import { openWhatsApp } from "../shared/openWhatsApp";
import {
  customerMessage,
  debtBalances,
  emptyPartiesText,
  isSupplier,
  type ListedParty,
  partiesInView,
  partyViewCounts,
  partySearchText,
  type PartyView,
  searchParties,
  supplierMessage,
} from "../../domain/clients/partyList";
import { countedText, RESULTS } from "../../domain/countedNoun";
import { whatsappLink, whatsappNumber } from "../../domain/shareLinks";
import { formatMoney } from "../format/format";
import type { DbCall } from "../products/productsPageProps";
import { ChoiceChips } from "../ui/ChoiceChips";
import { PageHead } from "../ui/PageHead";
import { useSearchTexts } from "../ui/useSearchTexts";
import { WindowedList } from "../ui/WindowedList";
import { AddPartyForm } from "./AddPartyForm";
import { type OpenDialog, PartyDialog } from "./PartyDialog";
import { recordCustomerMove, recordSupplierMove } from "./partyMoves";
import { type PartyAction, PartyRow } from "./PartyRow";
import { useSupplierSummaries } from "./useSupplierSummaries";

export interface ClientsScreenProps {
  data: {
    shop: { name?: unknown; phone?: unknown; address?: unknown } | null;
    clients: ClientRecord[];
    debts: DebtTxnRecord[];
    products: ProductRecord[];
  };
  notify: (text: string, type?: "ok" | "err") => void;
  refreshAll: () => Promise<unknown>;
  dbCall: DbCall;
}

const partyKey = (party: ListedParty) => party.id;
// A row with its avatar, one line of facts and its buttons, as drawn at the usual widths.
const PARTY_ROW_PX = 70;

/** Customers and suppliers: added, searched, messaged, charged, paid and opened as statements. */
export function ClientsScreen({ data, notify, refreshAll, dbCall }: ClientsScreenProps) {
  const { clients, debts, products } = data;
  const shopName = typeof data.shop?.name === "string" ? data.shop.name : null;
  const text = (value: unknown) => (typeof value === "string" ? value : null);
  const shop = { name: shopName, phone: text(data.shop?.phone), address: text(data.shop?.address) };
  const [view, setView] = useState<PartyView>("all");
  const [search, setSearch] = useState("");
  const [dialog, setDialog] = useState<OpenDialog | null>(null);
  const { summaries, reload: reloadSummaries } = useSupplierSummaries(dbCall, clients);
  const balances = useMemo(() => debtBalances(debts), [debts]);

  const counts = useMemo(() => partyViewCounts(clients, balances), [clients, balances]);
  const inView = useMemo(() => partiesInView(clients, balances, view), [clients, balances, view]);
  const texts = useSearchTexts(inView, partySearchText);
  const shown = useMemo(() => searchParties(inView, search, texts), [inView, search, texts]);

  const changed = () => {
    reloadSummaries();
    void refreshAll();
  };

  const sendWhatsapp = (party: ListedParty) => {
    if (!party.phone || !String(party.phone).trim())
      return notify("أضف رقم هاتف الزبون أولاً", "err");
    const number = whatsappNumber(String(party.phone));
    if (!number) return notify("رقم هاتف الزبون غير صالح", "err");
    const message = isSupplier(party)
      ? supplierMessage(
          party.name,
          shopName,
          summaries.get(party.id)?.balance ?? 0,
          formatMoney(summaries.get(party.id)?.balance ?? 0),
        )
      : customerMessage(party.name, shopName, formatMoney(balances.get(party.id) ?? 0));
    void openWhatsApp(whatsappLink(number, message), notify);
  };

  const act = async (action: PartyAction, party: ListedParty) => {
    const tools = { dbCall, notify };
    switch (action) {
      case "whatsapp":
        return sendWhatsapp(party);
      case "statement":
      case "purchase":
      case "order":
      case "damage":
        return setDialog({ kind: action, party });
      case "debt":
      case "payment":
        if (await recordCustomerMove(party, action, tools)) await refreshAll();
        return;
      case "supplierPayment":
      case "opening":
        if (await recordSupplierMove(party, action === "opening" ? "opening" : "payment", tools))
          reloadSummaries();
        return;
    }
  };

  return (
    <div className="clients-page">
      <PageHead
        eyebrow="CRM"
        title="العملاء والموردين"
        description="عملاء، موردين، ديون، ودفعات."
      />
      <AddPartyForm dbCall={dbCall} notify={notify} onAdded={refreshAll} />
      <section className="panel party-list">
        <div className="panel-title">
          القائمة <small>{countedText(shown.length, RESULTS)}</small>
        </div>
        <ChoiceChips
          label="عرض"
          value={view}
          onChange={setView}
          options={[
            ["all", `الكل (${counts.all})`],
            ["customers", `الزبائن (${counts.customers})`],
            ["suppliers", `الموردون (${counts.suppliers})`],
            ["owing", `عليهم ديون (${counts.owing})`],
          ]}
        />
        <input
          type="search"
          className="party-search"
          aria-label="بحث"
          placeholder="ابحث بالاسم أو رقم الهاتف..."
          value={search}
          onChange={(event) => setSearch(event.target.value)}
        />
        {shown.length === 0 ? (
          <div className="empty-state compact">{emptyPartiesText(view, search)}</div>
        ) : (
          <WindowedList
            items={shown}
            itemKey={partyKey}
            rowHeight={PARTY_ROW_PX}
            label="العملاء والموردون"
            className="party-rows"
            rowClassName="party-row"
            resetKey={`${view}\n${search}`}
            renderRow={(party) => (
              <PartyRow
                party={party}
                balance={balances.get(party.id) ?? 0}
                summary={summaries.get(party.id)}
                onAction={(action, which) => void act(action, which)}
              />
            )}
          />
        )}
      </section>
      {dialog && (
        <PartyDialog
          open={dialog}
          products={products}
          shopName={shopName}
          shop={shop}
          dbCall={dbCall}
          notify={notify}
          onChanged={changed}
          onClose={() => setDialog(null)}
        />
      )}
    </div>
  );
}
