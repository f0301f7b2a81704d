import type { ProductRecord } from "../../backend/products/productRecords";
import type { DishState } from "../../domain/recipes/dishStates";
import { formatMoney, formatPercent } from "../format/format";
import { CostBar } from "./CostBar";
import { dishChip, dishesAlertText } from "./recipeTexts";

interface DishListProps {
  /** Dishes with a recipe, in their order. */
  states: DishState<ProductRecord>[];
  withoutRecipe: ProductRecord[];
  /** No dishes at all, before any search. */
  noDishes: boolean;
  onOpen: (product: ProductRecord) => void;
  onMenuPage: () => void;
}

export function DishList({ states, withoutRecipe, noDishes, onOpen, onMenuPage }: DishListProps) {
  if (noDishes) {
    return (
      <div className="panel empty-state recipes-empty">
        <strong>لا أطباق بعد</strong>
        <p>أضف أطباقك وأسعار بيعها من صفحة المنيو، ثم ارجع هنا لتكتب وصفة كل طبق.</p>
        <button type="button" className="primary-button" onClick={onMenuPage}>
          صفحة المنيو
        </button>
      </div>
    );
  }
  const attention = states.filter((state) => state.loss || state.belowTarget).length;
  return (
    <>
      {attention > 0 && <div className="stock-hint">{dishesAlertText(attention)}</div>}
      {states.length > 0 && (
        <ul className="dish-list">
          {states.map((state) => {
            const chip = dishChip(state);
            return (
              <li key={state.product.id}>
                <button type="button" className="dish-row" onClick={() => onOpen(state.product)}>
                  <span className="dish-name">
                    <strong>{state.product.name}</strong>
                    {state.product.category && <small>{state.product.category}</small>}
                  </span>
                  <span className="dish-figure">
                    <small>الكلفة</small>
                    {formatMoney(state.cost)}
                  </span>
                  <span className="dish-figure">
                    <small>السعر</small>
                    {formatMoney(state.price)}
                  </span>
                  <span className="dish-figure">
                    <small>الربح</small>
                    {formatMoney(state.price - state.cost)}
                    {state.markup !== null && <small> ({formatPercent(state.markup)})</small>}
                  </span>
                  <span className={`status-chip ${chip.tone}`}>{chip.text}</span>
                  <CostBar cost={state.cost} price={state.price} />
                </button>
              </li>
            );
          })}
        </ul>
      )}
      {withoutRecipe.length > 0 && (
        <section className="panel no-recipe">
          <h3 className="panel-title">بلا وصفة ({withoutRecipe.length})</h3>
          <p className="derived-note">
            اختر طبقًا لتكتب مكوّناته. المشروبات والأصناف الجاهزة لا تحتاج وصفة: كلفتها سعر شرائها.
          </p>
          <div className="ptab2">
            {withoutRecipe.map((product) => (
              <button
                key={product.id}
                type="button"
                className="chip"
                onClick={() => onOpen(product)}
              >
                {product.name}
              </button>
            ))}
          </div>
        </section>
      )}
    </>
  );
}
