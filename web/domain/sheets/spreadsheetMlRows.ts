import { CellBudget, SHEET_LIMITS } from "./sheetErrors";
import type { SheetRows } from "./sheetRows";
import { attributeNamed, childrenNamed, elementsNamed, firstNamed, parseXml } from "./xmlDocument";

/** A Data element's text as a person sees it: line breaks as spaces, one space between words. */
function dataText(data: Element | undefined): string {
  if (!data) return "";
  let text = "";
  const walk = (node: Node) => {
    for (let child = node.firstChild; child; child = child.nextSibling) {
      if (child.nodeType === 1) {
        if ((child as Element).localName.toLowerCase() === "br") text += " ";
        else walk(child);
      } else if (child.nodeType === 3 || child.nodeType === 4) text += child.nodeValue ?? "";
    }
  };
  walk(data);
  return text.replace(/\s+/g, " ").trim();
}

/** The first worksheet of an Excel 2003 XML workbook; row index attributes are not read. */
export function spreadsheetMlRows(text: string): SheetRows {
  const document = parseXml(text);
  const sheet = firstNamed(document, "Worksheet") ?? document;
  const budget = new CellBudget();
  const rows: SheetRows = [];
  for (const rowElement of elementsNamed(sheet, "Row")) {
    const row: string[] = [];
    for (const cell of childrenNamed(rowElement, "Cell")) {
      const index = Number(attributeNamed(cell, "Index"));
      if (index > row.length + 1 && index < SHEET_LIMITS.spreadsheetMlIndex) {
        budget.spend(index - 1 - row.length);
        while (row.length < index - 1) row.push("");
      }
      budget.spend(1);
      row.push(dataText(elementsNamed(cell, "Data")[0]));
    }
    budget.spend(1);
    rows.push(row);
  }
  return rows;
}
