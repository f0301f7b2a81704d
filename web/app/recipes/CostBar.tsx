/**
 * How much of the sale price the cost takes; shown only when both are above 0. The bar fills at
 * most its track; the words give the true share, 150% for a dish costing half again its price.
 */
export function CostBar({ cost, price }: { cost: number; price: number }) {
  if (!(price > 0) || !(cost > 0)) return null;
  const share = Math.round((cost / price) * 100);
  return (
    <div className={cost >= price ? "cost-bar loss" : "cost-bar"}>
      <div className="cost-bar-track">
        <span style={{ width: `${Math.min(100, share)}%` }} />
      </div>
      <small>الكلفة {share}% من سعر البيع</small>
    </div>
  );
}
