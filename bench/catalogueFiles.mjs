// A shop's whole catalogue as another program exports it: Arabic names up to 60 characters (some
// with commas, quotes and diacritics), EAN-13 codes (some with a leading 0) and shop codes,
// decimal prices (some with thousands groups), stock, 200 categories; as CSV text, xlsx, an HTML
// table and an Excel 2003 XML workbook. Without codes, the code column is left out.
const WORDS = ["شاي", "سكر", "أرز", "زيت", "قهوة", "مُحَمَّص", "حليب", "طحين", "معكرونة", "صابون", "عدس", "تمر"];
const HEADER = ["الباركود", "اسم المادة", "سعر المبيع", "الكلفة", "الكمية", "الوحدة", "المجموعة"];

/** The digit that completes an EAN-13 code. */
function ean13(twelve) {
  let sum = 0;
  for (let i = 0; i < 12; i++) sum += Number(twelve[i]) * (i % 2 ? 3 : 1);
  return twelve + ((10 - (sum % 10)) % 10);
}

/** `count` products numbered from `first`, each name and code its own; `codes: false` leaves codes out. */
export function catalogueRows(count, { first = 0, codes = true } = {}) {
  const rows = [];
  for (let i = first; i < first + count; i++) {
    const code =
      i % 5 === 4 ? `SH-${i}` : ean13(i % 3 === 0 ? `0${String(62900000000 + i).padStart(11, "0")}` : String(629000000000 + i));
    let name = `${WORDS[i % WORDS.length]} ${WORDS[(i * 7) % WORDS.length]} صنف رقم ${i}`;
    if (i % 11 === 0) name += `, "ممتاز"`;
    if (i % 4 === 0) name += " عبوة كبيرة للعائلة ".repeat(3);
    name = name.slice(0, 60).trim();
    const price = 250 + (i % 4000) * 1.25;
    rows.push([
      code,
      name,
      i % 10 === 0 ? price.toLocaleString("en-US", { minimumFractionDigits: 2 }) : String(price),
      String(Math.round(price * 80) / 100),
      String(i % 7 === 0 ? (i % 30) + 0.5 : i % 60),
      i % 9 === 0 ? "كغ" : "قطعة",
      `مجموعة ${i % 200}`,
    ]);
  }
  return [HEADER, ...rows].map((row) => (codes ? row : row.slice(1)));
}

const csvCell = (cell) => (/[",\n\r]/.test(cell) ? `"${cell.replace(/"/g, '""')}"` : cell);

export function csvBytes(rows) {
  return new TextEncoder().encode(rows.map((row) => row.map(csvCell).join(",")).join("\r\n"));
}

const xml = (text) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
/** Prices, cost and stock (the three columns before unit and category) written as plain numbers. */
const isNumber = (rows, r, c) =>
  r > 0 && c >= rows[0].length - 5 && c <= rows[0].length - 3 && /^[\d.]+$/.test(rows[r][c]);
const column = (index) => String.fromCharCode(65 + index);

/**
 * A workbook as a spreadsheet program saves one: shared strings, numbers as numbers. `buildZip` is
 * the tests' zip writer (web/test/zipBuilder.ts), handed in by a caller that loads the web code.
 */
export function xlsxBytes(rows, buildZip) {
  const strings = new Map();
  const stringIndex = (text) => {
    if (!strings.has(text)) strings.set(text, strings.size);
    return strings.get(text);
  };
  const sheetRows = rows.map((row, r) => {
    const cells = row.map((cell, c) => {
      const ref = `${column(c)}${r + 1}`;
      // Codes stay text, so their leading zeros survive; plain numbers are numbers.
      if (isNumber(rows, r, c)) return `<c r="${ref}"><v>${cell}</v></c>`;
      return `<c r="${ref}" t="s"><v>${stringIndex(cell)}</v></c>`;
    });
    return `<row r="${r + 1}">${cells.join("")}</row>`;
  });
  const sheet = `<?xml version="1.0" encoding="UTF-8" standalone="yes"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>${sheetRows.join("")}</sheetData></worksheet>`;
  const shared = `<?xml version="1.0" encoding="UTF-8" standalone="yes"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="${strings.size}" uniqueCount="${strings.size}">${[...strings.keys()].map((text) => `<si><t>${xml(text)}</t></si>`).join("")}</sst>`;
  const workbook = `<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="المواد" sheetId="1" r:id="rId1"/></sheets></workbook>`;
  const rels = `<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>`;
  return buildZip([
    { name: "xl/workbook.xml", data: workbook },
    { name: "xl/_rels/workbook.xml.rels", data: rels },
    { name: "xl/worksheets/sheet1.xml", data: sheet },
    { name: "xl/sharedStrings.xml", data: shared },
  ]);
}

/** An HTML export: one table, a header row of th cells, a row of td cells per product. */
export function htmlBytes(rows) {
  const row = (cells, tag) => `<tr>${cells.map((cell) => `<${tag}>${xml(cell)}</${tag}>`).join("")}</tr>`;
  const body = rows.map((cells, r) => row(cells, r === 0 ? "th" : "td")).join("\n");
  return new TextEncoder().encode(
    `<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>المواد</title></head><body dir="rtl">\n<table border="1">\n${body}\n</table>\n</body></html>\n`,
  );
}

/** An Excel 2003 XML workbook: one worksheet, numbers typed as numbers, the rest as strings. */
export function spreadsheetMlBytes(rows) {
  const cell = (text, r, c) =>
    isNumber(rows, r, c)
      ? `<Cell><Data ss:Type="Number">${text}</Data></Cell>`
      : `<Cell><Data ss:Type="String">${xml(text)}</Data></Cell>`;
  const body = rows.map((cells, r) => `<Row>${cells.map((text, c) => cell(text, r, c)).join("")}</Row>`).join("\n");
  return new TextEncoder().encode(
    `<?xml version="1.0" encoding="UTF-8"?>\n<?mso-application progid="Excel.Sheet"?>\n` +
      `<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">\n` +
      `<Worksheet ss:Name="المواد"><Table>\n${body}\n</Table></Worksheet></Workbook>\n`,
  );
}
