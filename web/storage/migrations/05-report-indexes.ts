// Indexes for reports and statements; some early databases already had them.
export default `
CREATE INDEX IF NOT EXISTS invoices_created ON invoices (created_at, number);
CREATE INDEX IF NOT EXISTS stock_movements_product ON stock_movements (product_id);
CREATE INDEX IF NOT EXISTS debt_txns_client ON debt_txns (client_id);
`;
