/** How much of the sale price the cost takes; shown only when both are above 0. */
export function CostBar({ cost, price }: { cost: number; price: number }) {
  if (!(price > 0) || !(cost > 0)) return null;
  const share = Math.min(100, Math.round((cost / price) * 100));
  return (
    <div className={cost >= price ? "cost-bar loss" : "cost-bar"}>
      <div className="cost-bar-track">
        <span style={{ width: `${share}%` }} />
      </div>
      <small>الكلفة {share}% من سعر البيع</small>
    </div>
  );
}
