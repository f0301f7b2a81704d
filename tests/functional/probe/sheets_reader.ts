// The spreadsheet reader as the import panel uses it, bundled for the engine probe page.
export { readSheetFile } from "../../../web/domain/sheets/readSheetFile";
export { findHeaderRow } from "../../../web/domain/sheets/headerRow";
export { readProductRows } from "../../../web/domain/sheets/candidateRows";
// Reading in steps that leave the page its turn, as the panel reads a long file.
export { readProductRowsPaced } from "../../../web/domain/sheets/candidateRows";
export { timedPace } from "../../../web/domain/sheets/pace";
export { yieldToPage } from "../../../web/app/settings/pageTurn";
