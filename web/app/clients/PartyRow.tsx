import { ClipboardList, FileText, MessageCircle, PackageX, Truck } from "lucide-react";
import { Fragment } from "react";
import { supplierBalanceText } from "../../domain/documents/statementText";
import { isSupplier, type ListedParty } from "../../domain/clients/partyList";
import { leftToRight } from "../../domain/isolates";
import { formatDateTime, formatMoney, formatNumber } from "../format/format";
import type { SupplierSummary } from "./useSupplierSummaries";

export type PartyAction =
  | "whatsapp"
  | "statement"
  | "debt"
  | "payment"
  | "purchase"
  | "order"
  | "damage"
  | "supplierPayment"
  | "opening";

interface PartyRowProps {
  party: ListedParty;
  /** The sum of the party's debt movements. */
  balance: number;
  summary: SupplierSummary | undefined;
  onAction: (action: PartyAction, party: ListedParty) => void;
}

// Kept left to right: "0944 123 456" would read "456 123 0944" in the Arabic line. A party
// without a phone has no phone fact.
const phoneFacts = (party: ListedParty) =>
  party.phone && String(party.phone).trim() ? [leftToRight(String(party.phone).trim())] : [];

function metaFacts({ party, balance, summary }: PartyRowProps): string[] {
  if (isSupplier(party)) {
    return [
      ...phoneFacts(party),
      "مورد",
      supplierBalanceText(summary?.balance ?? 0),
      ...(summary?.last_purchase_at
        ? [`آخر توريد ${formatDateTime(summary.last_purchase_at)}`]
        : []),
      ...(balance !== 0 ? [`حركات قديمة ${formatMoney(balance)}`] : []),
    ];
  }
  return [
    ...phoneFacts(party),
    "زبون",
    `الرصيد ${formatMoney(balance)}`,
    `نقاط ${formatNumber(party.loyalty_points ?? 0)}`,
    `زيارات ${formatNumber(party.visit_count ?? 0)}`,
  ];
}

/** A party's cells, inside the list's row. */
export function PartyRow(props: PartyRowProps) {
  const { party, onAction } = props;
  const button = (action: PartyAction, text: React.ReactNode) => (
    <button type="button" className="row-action" onClick={() => onAction(action, party)}>
      {text}
    </button>
  );
  const hasPhone = Boolean(party.phone && String(party.phone).trim());
  return (
    <>
      <span className="party-avatar" aria-hidden="true">
        {Array.from(party.name)[0] ?? "?"}
      </span>
      <div className="party-text">
        <strong>{party.name}</strong>
        <small>
          {metaFacts(props).map((fact, index) => (
            <Fragment key={index}>
              {index > 0 && " · "}
              <span className="party-fact">{fact}</span>
            </Fragment>
          ))}
        </small>
      </div>
      <div className="row-actions">
        <button
          type="button"
          className="row-action"
          disabled={!hasPhone}
          title={hasPhone ? "إرسال رسالة واتساب جاهزة" : "لا يوجد رقم هاتف"}
          onClick={() => onAction("whatsapp", party)}
        >
          <MessageCircle size={15} aria-hidden="true" /> واتساب
        </button>
        {isSupplier(party) ? (
          <>
            {button(
              "purchase",
              <>
                <Truck size={15} aria-hidden="true" /> توريد
              </>,
            )}
            {button(
              "order",
              <>
                <ClipboardList size={15} aria-hidden="true" /> ما يورّده
              </>,
            )}
            {button(
              "damage",
              <>
                <PackageX size={15} aria-hidden="true" /> تالف
              </>,
            )}
            {button(
              "statement",
              <>
                <FileText size={15} aria-hidden="true" /> كشف حساب
              </>,
            )}
            {button("supplierPayment", "دفعة له")}
            {button("opening", "رصيد سابق")}
          </>
        ) : (
          <>
            {button(
              "statement",
              <>
                <FileText size={15} aria-hidden="true" /> كشف حساب
              </>,
            )}
            {button("debt", "دين")}
            {button("payment", "دفعة")}
          </>
        )}
      </div>
    </>
  );
}
