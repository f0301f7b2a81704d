import { ScanLine, Search } from "lucide-react";
import {
  forwardRef,
  type ReactNode,
  useEffect,
  useImperativeHandle,
  useMemo,
  useRef,
  useState,
  memo,
} from "react";
import type { ProductRecord } from "../../backend/products/productRecords";
import { POS_PAGE_SIZE } from "../shared/constants";
import { productIndex } from "../root/productIndex";
import {
  ALL_CATEGORIES,
  catalogueCategories,
  filterCatalogue,
  foldCatalogueTexts,
  sellablePlaces,
} from "./catalogue";
import { ProductTile } from "./ProductTile";
import { runInStretches } from "../ui/idleStretches";
import { HELD_KEYS_EVENT } from "../ui/scanWedge";
import { flushSync } from "react-dom";

/** Longer than a scanner's gap between keys, shorter than a person's. */
const KEY_PAUSE_MS = 30;
/** A letter let into the box this recently: the cashier is typing. */
const TYPING_MS = 1000;

interface PosCatalogProps {
  products: readonly ProductRecord[];
  loading: boolean;
  search: string;
  onSearch: (text: string) => void;
  /** Enter in the search box: a code typed or scanned there; false when nothing matched it. */
  onEnter: (text: string) => boolean;
  /** Absent where the camera is not offered (a restaurant). */
  onCamera?: () => void;
  inCart: ReadonlyMap<string, number>;
  onAdd: (product: ProductRecord) => void;
  onAddFirst: () => void;
}

export const PosCatalog = forwardRef<HTMLInputElement, PosCatalogProps>(
  function PosCatalog(props, searchRef) {
    const { products, loading, search, inCart, onAdd } = props;
    const [category, setCategory] = useState(ALL_CATEGORIES);
    const [shown, setShown] = useState({ count: POS_PAGE_SIZE, key: "" });
    // A key typed into the box waits until it is known to be no scan; the catalogue follows it
    // before that. The text it will make holds while the box still shows `base`, and is dropped
    // once the box's text changes to another text (a letter let in and the next key held can come
    // in one render).
    const [held, setHeld] = useState<{ base: string; text: string } | null>(null);
    const [heldFor, setHeldFor] = useState(search);
    if (heldFor !== search) {
      setHeldFor(search);
      if (held !== null && held.base !== search) setHeld(null);
    }
    const box = useRef<HTMLInputElement>(null);
    useImperativeHandle(searchRef, () => box.current!, []);
    useEffect(() => {
      const input = box.current;
      if (!input) return;
      // A scanner's keys come a few ms apart: the catalogue waits for a pause in them, so a scan
      // into the box draws nothing until its line. A key that starts a burst while the cashier is
      // typing is followed at once.
      let pause: ReturnType<typeof setTimeout> | undefined;
      let heldAt = Number.NEGATIVE_INFINITY;
      let typedAt = Number.NEGATIVE_INFINITY;
      const follow = (event: Event) => {
        clearTimeout(pause);
        const text = String((event as CustomEvent).detail);
        const at = performance.now();
        const typing = at - heldAt > KEY_PAUSE_MS && at - typedAt < TYPING_MS;
        heldAt = at;
        // Drawn within the key's own task, so the next frame shows its results.
        const show = (next: { base: string; text: string } | null) =>
          flushSync(() => setHeld(next));
        if (text === input.value) show(null);
        else if (typing) show({ base: input.value, text });
        else pause = setTimeout(() => show({ base: input.value, text }), KEY_PAUSE_MS);
      };
      const noteTyping = () => (typedAt = performance.now());
      input.addEventListener(HELD_KEYS_EVENT, follow);
      input.addEventListener("input", noteTyping);
      return () => {
        clearTimeout(pause);
        input.removeEventListener(HELD_KEYS_EVENT, follow);
        input.removeEventListener("input", noteTyping);
      };
    }, []);
    // The searched texts are made in short stretches once the catalogue is drawn, so the first
    // key does not wait for tens of thousands of them.
    useEffect(() => runInStretches((until) => foldCatalogueTexts(products, until)), [products]);
    const typed = held !== null && held.base === search ? held.text : search;
    // Worked out once per index, not per list: the list after a sale and its reload only change
    // stock, and the places found in the first list hold for them.
    const index = productIndex(products);
    const forSale = sellablePlaces(products);
    const categories = catalogueCategories(products);
    // Each key narrows the last key's matches, a few ms at most: the tiles follow in the same
    // render, so a key costs one drawing of the catalogue.
    const matching = useMemo(
      () => filterCatalogue(products, category, typed),
      [index, category, typed],
    );

    // A new category or search starts again from the first page.
    const filterKey = `${category}\n${typed}`;
    const count = shown.key === filterKey ? shown.count : POS_PAGE_SIZE;
    const hidden = matching.length - count;

    let empty: ReactNode = null;
    if (matching.length === 0) {
      if (forSale.length > 0) empty = <div className="empty-state">لا توجد أصناف مطابقة</div>;
      else if (loading) empty = <div className="empty-state">جارٍ تحميل الأصناف…</div>;
      else
        empty = (
          <div className="empty-state">
            لا توجد أصناف بعد
            <button type="button" className="primary-button" onClick={props.onAddFirst}>
              {" أضف أول صنف"}
            </button>
          </div>
        );
    }

    return (
      <section className="pos-catalog" id="pos-catalog">
        <label className="pos-search">
          <Search size={18} aria-hidden="true" />
          <input
            ref={box}
            type="search"
            aria-label="بحث عن صنف"
            placeholder="ابحث بالاسم أو الكود"
            value={search}
            onChange={(event) => props.onSearch(event.target.value)}
            onKeyDown={(event) => {
              if (event.key !== "Enter" || event.ctrlKey || event.metaKey || event.altKey) return;
              event.preventDefault();
              const box = event.currentTarget;
              // A code that matched nothing stays selected: the next scan or key replaces it.
              if (!props.onEnter(box.value)) box.select();
            }}
          />
        </label>
        {props.onCamera && (
          <button type="button" className="ghost-button pos-camera-button" onClick={props.onCamera}>
            <ScanLine size={18} aria-hidden="true" /> قراءة باركود بالكاميرا
          </button>
        )}
        <CategoryRow categories={categories} chosen={category} onChoose={setCategory} />
        {empty ?? (
          <div className="pos-grid">
            {matching.slice(0, count).map((place) => {
              const product = products[place];
              return (
                <ProductTile
                  key={product.id}
                  product={product}
                  inCart={inCart.get(product.id) ?? 0}
                  onAdd={onAdd}
                />
              );
            })}
          </div>
        )}
        {hidden > 0 && (
          <button
            type="button"
            className="ghost-button pos-more"
            onClick={() => setShown({ count: count + POS_PAGE_SIZE, key: filterKey })}
          >
            عرض المزيد ({hidden})
          </button>
        )}
      </section>
    );
  },
);

interface CategoryRowProps {
  categories: readonly string[];
  chosen: string;
  onChoose: (name: string) => void;
}

/** Drawn again only when the categories or the choice change, not at each key of the search. */
const CategoryRow = memo(function CategoryRow({ categories, chosen, onChoose }: CategoryRowProps) {
  if (categories.length === 0) return null;
  return (
    <div className="pos-cats" role="group" aria-label="التصنيفات">
      {[ALL_CATEGORIES, ...categories].map((name) => (
        <button
          key={name}
          type="button"
          className={name === chosen ? "chip on" : "chip"}
          onClick={() => onChoose(name)}
        >
          {name}
        </button>
      ))}
    </div>
  );
});
