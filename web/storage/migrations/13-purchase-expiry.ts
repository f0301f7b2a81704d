export default `
ALTER TABLE purchase_lines ADD COLUMN expiry_date TEXT;
`;
