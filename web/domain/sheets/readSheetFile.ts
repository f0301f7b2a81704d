import { DomainError } from "../errors";
import { delimitedRows } from "./delimitedRows";
import { htmlTableRows } from "./htmlTableRows";
import { readXlsx } from "./readXlsx";
import { OLD_EXCEL_MESSAGE } from "./sheetErrors";
import type { SheetRows } from "./sheetRows";
import { decodeSheetText } from "./sheetText";
import { spreadsheetMlRows } from "./spreadsheetMlRows";

const SPREADSHEET_ML = /urn:schemas-microsoft-com:office:spreadsheet/i;
const WORKBOOK_ELEMENT = /<(?:ss:)?Workbook[\s>/]/;
const TABLE_ELEMENT = /<table[\s>/]/i;

/** The rows of a picked file: xlsx, Excel 2003 XML, an HTML export, or CSV/TSV text. */
export async function readSheetFile(bytes: Uint8Array): Promise<SheetRows> {
  if (bytes[0] === 0x50 && bytes[1] === 0x4b) return readXlsx(bytes);
  if (bytes[0] === 0xd0 && bytes[1] === 0xcf && bytes[2] === 0x11 && bytes[3] === 0xe0) {
    throw new DomainError("OLD_EXCEL", OLD_EXCEL_MESSAGE);
  }
  const text = decodeSheetText(bytes);
  if (SPREADSHEET_ML.test(text) && WORKBOOK_ELEMENT.test(text)) return spreadsheetMlRows(text);
  if (TABLE_ELEMENT.test(text)) return htmlTableRows(text);
  return delimitedRows(text);
}
