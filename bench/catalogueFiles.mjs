// A shop's whole catalogue as another program exports it: Arabic names up to 60 characters (some
// with commas, quotes and diacritics), EAN-13 codes (some with a leading 0) and shop codes,
// decimal prices (some with thousands groups), stock, 200 categories; as CSV text and as xlsx.
const WORDS = ["شاي", "سكر", "أرز", "زيت", "قهوة", "مُحَمَّص", "حليب", "طحين", "معكرونة", "صابون", "عدس", "تمر"];
const HEADER = ["الباركود", "اسم المادة", "سعر المبيع", "الكلفة", "الكمية", "الوحدة", "المجموعة"];

/** The digit that completes an EAN-13 code. */
function ean13(twelve) {
  let sum = 0;
  for (let i = 0; i < 12; i++) sum += Number(twelve[i]) * (i % 2 ? 3 : 1);
  return twelve + ((10 - (sum % 10)) % 10);
}

export function catalogueRows(count) {
  const rows = [HEADER];
  for (let i = 0; i < count; i++) {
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
  return rows;
}

const csvCell = (cell) => (/[",\n\r]/.test(cell) ? `"${cell.replace(/"/g, '""')}"` : cell);

export function csvBytes(rows) {
  return new TextEncoder().encode(rows.map((row) => row.map(csvCell).join(",")).join("\r\n"));
}

const xml = (text) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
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
      if (r > 0 && c >= 2 && c <= 4 && /^[\d.]+$/.test(cell)) return `<c r="${ref}"><v>${cell}</v></c>`;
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
