// The offers page: current offers with edit and stop, the folded past ones, and the editor.
import { Gift, Layers, Percent, Plus, Receipt, Tag } from "lucide-react";
import { useMemo, useState } from "react";
import { dbCall } from "../../boot/desktopCall";
import type { OfferListItem } from "../../domain/sales/offerTypes";
import { shopBusinessType } from "../navigation/businessTypes";
import type { PageProps } from "../root/pageProps";
import { confirmAction } from "../ui/dialogs/dialogQueue";
import { NotLoaded } from "../ui/NotLoaded";
import { PageHead } from "../ui/PageHead";
import { useLatestAnswer } from "../shared/useLatestAnswer";
import { errorText } from "../invoices/saveAmendment";
import { OfferEditor } from "./OfferEditor";
import {
  OFFER_STATE_LABELS,
  offerKindLabels,
  offerPeriodText,
  offerRuleText,
  productsById,
} from "./offerTexts";

type OffersScreenProps = Pick<PageProps, "data" | "notify">;

const KIND_ICONS = { price: Tag, quantity: Gift, combo: Layers, invoice: Receipt } as const;

function newestFirst(a: OfferListItem, b: OfferListItem) {
  return a.created_at < b.created_at ? 1 : a.created_at > b.created_at ? -1 : 0;
}

export function OffersScreen({ data, notify }: OffersScreenProps) {
  const restaurant = shopBusinessType(data.shop?.business_type, true) === "restaurant";
  const answer = useLatestAnswer(() => dbCall("getOffers", {}), []);
  const offers = answer.kind === "ready" ? answer.value : null;
  const load = answer.retry;
  const [editor, setEditor] = useState<{ editing: OfferListItem | null } | null>(null);
  const byId = useMemo(() => productsById(data.products), [data.products]);
  const kinds = offerKindLabels(restaurant);

  const stop = async (offer: OfferListItem) => {
    const sure = await confirmAction(
      `إيقاف «${offer.name}» الآن؟\nلا يدخل بيعة بعد اليوم، وما بيع به يبقى بعرضه.`,
      { confirm: "إيقاف", danger: true },
    );
    if (!sure) return;
    try {
      await dbCall("stopOffer", { id: offer.id });
      notify(`أُوقف «${offer.name}»`);
      load();
    } catch (error) {
      notify(errorText(error, "تعذّر الإيقاف"), "err");
    }
  };

  const current = (offers ?? [])
    .filter((o) => o.state === "active" || o.state === "scheduled")
    .sort(newestFirst);
  const past = (offers ?? []).filter((o) => o.state === "ended" || o.state === "stopped");
  const newButton = (
    <button type="button" className="primary-button" onClick={() => setEditor({ editing: null })}>
      <Plus size={16} aria-hidden="true" /> عرض جديد
    </button>
  );

  const card = (offer: OfferListItem, actions: boolean) => {
    const Icon = KIND_ICONS[offer.kind as keyof typeof KIND_ICONS] ?? Percent;
    const tone = offer.state === "active" ? "ok" : offer.state === "scheduled" ? "warn" : "muted";
    return (
      <div className="offer-card" key={offer.id}>
        <Icon size={20} aria-hidden="true" />
        <div className="offer-card-text">
          <strong>{offer.name}</strong>
          <span>
            {offerRuleText(offer.kind, offer.rule as Record<string, unknown>, byId, restaurant)}
          </span>
          <small>
            {kinds[offer.kind as keyof typeof kinds] ?? offer.kind} · {offerPeriodText(offer)}
          </small>
        </div>
        <span className={`status-chip ${tone}`}>{OFFER_STATE_LABELS[offer.state]}</span>
        {actions && (
          <div className="offer-card-actions">
            <button
              type="button"
              className="row-action"
              onClick={() => setEditor({ editing: offer })}
            >
              {" تعديل"}
            </button>
            <button type="button" className="row-action danger" onClick={() => void stop(offer)}>
              {" إيقاف"}
            </button>
          </div>
        )}
      </div>
    );
  };

  return (
    <div className="offers-page">
      <PageHead
        eyebrow="Offers"
        title="العروض"
        description="اكتب العرض مرة واحدة بفترته، فيُحسب وحده عند البيع ويُكتب على الفاتورة باسمه."
        action={editor ? undefined : newButton}
      />
      {editor && (
        <OfferEditor
          key={editor.editing?.id ?? "new"}
          products={data.products}
          restaurant={restaurant}
          editing={editor.editing}
          notify={notify}
          onCancel={() => setEditor(null)}
          onSaved={() => {
            setEditor(null);
            load();
          }}
        />
      )}
      {offers === null ? (
        <NotLoaded
          failure={answer.kind === "failed" ? errorText(answer.error, "تعذّر جلب العروض") : null}
          onRetry={load}
        />
      ) : current.length > 0 ? (
        <div className="offers-list">{current.map((offer) => card(offer, true))}</div>
      ) : (
        !editor && (
          <div className="empty-state">
            لا عروض الآن
            <small>
              {restaurant
                ? "مثلًا: شاورما وبطاطا وكولا بسعر واحد، أو خصم على الفاتورة إذا بلغت مبلغًا."
                : "مثلًا: ثلاث علب بسعر اثنتين، أو خصم على الفاتورة إذا بلغت مبلغًا."}
            </small>
            {newButton}
          </div>
        )
      )}
      {past.length > 0 && (
        <details className="offers-past">
          <summary>عروض انتهت أو أُوقفت ({past.length})</summary>
          <div className="offers-list">{past.map((offer) => card(offer, false))}</div>
        </details>
      )}
    </div>
  );
}
