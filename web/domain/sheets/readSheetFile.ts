import { DomainError } from "../errors";
import { delimitedRowsPaced } from "./delimitedRows";
import { htmlTableRowsPaced } from "./htmlTableRows";
import { readXlsx } from "./readXlsx";
import type { Pace } from "./pace";
import { OLD_EXCEL_MESSAGE } from "./sheetErrors";
import type { SheetRows } from "./sheetRows";
import { decodeSheetTextPaced, sheetEncodingPaced, sheetTextHead, utf8Parts } from "./sheetText";
import { spreadsheetMlRowsPaced } from "./spreadsheetMlRows";

const SPREADSHEET_ML = /urn:schemas-microsoft-com:office:spreadsheet/i;
const WORKBOOK_ELEMENT = /<(?:ss:)?Workbook[\s>/]/;
const TABLE_ELEMENT = /<table[\s>/]/i;
/** Where a workbook's kind must show: its declaration, processing instructions and first element. */
const HEAD_BYTES = 64 * 1024;

/**
 * The rows of a picked file: xlsx, Excel 2003 XML, an HTML export, or CSV/TSV text. With a pace,
 * a file of many thousand rows is read in steps that leave the page its turn.
 */
export async function readSheetFile(
  bytes: Uint8Array,
  pace: Pace | null = null,
): Promise<SheetRows> {
  if (bytes[0] === 0x50 && bytes[1] === 0x4b) return readXlsx(bytes, pace);
  if (bytes[0] === 0xd0 && bytes[1] === 0xcf && bytes[2] === 0x11 && bytes[3] === 0xe0) {
    throw new DomainError("OLD_EXCEL", OLD_EXCEL_MESSAGE);
  }
  const encoding = await sheetEncodingPaced(bytes, pace);
  // A workbook names its kind in its first element: it is then read from the bytes in parts, its
  // text never held whole.
  const head = sheetTextHead(bytes, encoding, HEAD_BYTES);
  if (SPREADSHEET_ML.test(head) && WORKBOOK_ELEMENT.test(head)) {
    return spreadsheetMlRowsPaced(utf8Parts(bytes, encoding), pace);
  }
  const text = await decodeSheetTextPaced(bytes, encoding, pace);
  if (TABLE_ELEMENT.test(text)) return htmlTableRowsPaced(text, pace);
  if (pace?.due()) await pace.rest(0);
  return delimitedRowsPaced(text, pace);
}
