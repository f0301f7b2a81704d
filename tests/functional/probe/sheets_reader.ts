// The spreadsheet reader as the import panel uses it, bundled for the engine probe page.
export { readSheetFile } from "../../../web/domain/sheets/readSheetFile";
export { findHeaderRow } from "../../../web/domain/sheets/headerRow";
export { readProductRows } from "../../../web/domain/sheets/candidateRows";
