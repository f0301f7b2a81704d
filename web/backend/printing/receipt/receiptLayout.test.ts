import { describe, expect, it } from "vitest";
import { leftToRight } from "../../../domain/isolates";
import { invoiceCheckDigits } from "../../../domain/sales/invoiceCode";
import { MAX_RECEIPT_ROWS } from "./receiptCanvas";
import { sampleInvoice, type ReceiptDocument, type ReceiptInvoice } from "./receiptDocument";
import {
  layoutReceipt,
  lineAdvance,
  type MeasureText,
  type ReceiptLayout,
  type ReceiptOp,
} from "./receiptLayout";

type TextOp = Extract<ReceiptOp, { kind: "text" }>;

// Half the font size per character: wide enough to make long names wrap, simple to reason about.
const measure: MeasureText = (text, size) => text.length * size * 0.5;
const NOW = new Date(2026, 2, 5, 7, 4);

const shop = {
  name: "بقالة الأمل",
  phone: "0933 123 456",
  address: "دمشق، المزة",
  footer: "أهلًا بكم",
};

function layout(
  invoice: Partial<ReceiptInvoice>,
  options: Partial<ReceiptDocument["options"]> = {},
  shopOf = shop,
): ReceiptLayout {
  const doc: ReceiptDocument = {
    invoice: { id: "INV-1001-ABC", number: 1001, items: [], payment: "cash", ...invoice },
    shop: shopOf,
    options: { paper: 80, barcode: true, ...options },
  };
  return layoutReceipt(doc, measure, NOW);
}

const texts = (l: ReceiptLayout) => l.ops.filter((op): op is TextOp => op.kind === "text");
const textList = (l: ReceiptLayout) => texts(l).map((op) => op.text);
const find = (l: ReceiptLayout, text: string) => {
  const op = texts(l).find((t) => t.text === text);
  if (!op) throw new Error(`"${text}" is not on the receipt: ${JSON.stringify(textList(l))}`);
  return op;
};
/** The other texts on the line of the given one, left to right by anchor. */
const sameLine = (l: ReceiptLayout, text: string) => {
  const anchor = find(l, text);
  return texts(l)
    .filter((t) => t.y === anchor.y && t !== anchor)
    .sort((a, b) => a.x - b.x)
    .map((t) => t.text);
};
const bars = (l: ReceiptLayout) => l.ops.filter((op) => op.kind === "bar");

describe("layoutReceipt", () => {
  it("lays out the sample invoice at 80 mm", () => {
    const l = layout(sampleInvoice(), { test: true, cashier: "سامر" });
    const code = `9900000000${invoiceCheckDigits("TEST")}`;
    expect(l.width).toBe(576);
    expect(textList(l)).toEqual([
      "بقالة الأمل",
      "دمشق، المزة",
      leftToRight("0933 123 456"),
      "طباعة تجريبية",
      "فاتورة 0",
      "2026/03/05 07:04",
      "الكاشير: سامر",
      "الصنف",
      "الكمية",
      "المبلغ",
      "25,000",
      "2",
      "صنف تجريبي",
      "8,000",
      "1",
      "صنف بإضافة",
      "+ جبنة",
      "المجموع",
      "33,000",
      "الإجمالي",
      "33,000 ل.س",
      "الدفع",
      "نقدي",
      "أهلًا بكم",
      code,
    ]);
    expect(find(l, "صنف تجريبي")).toMatchObject({
      align: "right",
      x: 566,
      direction: "rtl",
      size: 24,
    });
    expect(find(l, "25,000")).toMatchObject({ align: "left", x: 10, direction: "ltr" });
    expect(find(l, "2")).toMatchObject({ align: "center", x: 10 + 0.375 * 556 });
    expect(find(l, leftToRight("0933 123 456"))).toMatchObject({ align: "center", x: 288 });
    expect(find(l, "بقالة الأمل")).toMatchObject({ bold: true, size: 36, y: 8 });
    expect(find(l, "الإجمالي")).toMatchObject({ bold: true, size: 36 });
    expect(l.ops.filter((op) => op.kind === "frame")).toEqual([
      { kind: "frame", x: 10, y: expect.any(Number), w: 556, h: 57, width: 3 },
    ]);

    const symbol = bars(l);
    const left = Math.min(...symbol.map((b) => b.x));
    const right = Math.max(...symbol.map((b) => b.x + b.w));
    expect([left, right - left, symbol[0].h]).toEqual([86, 404, 80]);
    expect(l.height).toBe(find(l, code).y + lineAdvance(18) + 24);
  });

  it("draws the 58 mm barcode with 3-dot modules", () => {
    const l = layout({ id: "INV-1001-ABC", number: 1001 }, { paper: 58 });
    const symbol = bars(l);
    const width = Math.max(...symbol.map((b) => b.x + b.w)) - Math.min(...symbol.map((b) => b.x));
    expect([l.width, width, symbol[0].h]).toEqual([384, 303, 60]);
    expect(find(l, "الإجمالي")).toMatchObject({ size: 30, x: 378 });
  });

  it("ends after the footer and its margin when the barcode is off", () => {
    const l = layout({ items: [{ name: "خبز", qty: 1, price: 500 }] }, { barcode: false });
    expect(bars(l)).toEqual([]);
    expect(l.height).toBe(find(l, "أهلًا بكم").y + lineAdvance(21) + 24);
  });

  it.each([
    {
      case: "a voided invoice with a newer revision",
      invoice: { status: "void", amended_by: "INV-1001-ABC-2" },
      box: "نسخة سابقة — عُدّلت",
    },
    { case: "a voided invoice", invoice: { status: "void" }, box: "فاتورة ملغاة" },
    { case: "a cancelled one in capitals", invoice: { status: "CANCELLED" }, box: "فاتورة ملغاة" },
    {
      case: "an order on table 4",
      invoice: { order_no: 12, table_no: 4, order_type: "dine_in" },
      box: "طلب 12 · طاولة 4",
    },
    {
      case: "a takeaway order",
      invoice: { order_no: 12, order_type: "takeaway" },
      box: "طلب 12 · سفري",
    },
    {
      case: "an order of no known type",
      invoice: { order_no: 12, order_type: "boat" },
      box: "طلب 12",
    },
  ])("boxes $case", ({ invoice, box }) => {
    const l = layout(invoice);
    const title = find(l, box);
    expect(title).toMatchObject({ align: "center", bold: true, size: 36 });
    expect(l.ops.filter((op) => op.kind === "frame")).toHaveLength(1);
    expect(textList(l)).not.toContain(
      box === "فاتورة ملغاة" ? "نسخة سابقة — عُدّلت" : "فاتورة ملغاة",
    );
  });

  it("puts no box on a plain paid sale and names the id when there is no number", () => {
    const l = layout({ number: null });
    expect(l.ops.filter((op) => op.kind === "frame")).toEqual([]);
    expect(textList(l)).toContain("فاتورة INV-1001-ABC");
  });

  it("prints quantities as they are, wraps long names and leaves fully returned lines out", () => {
    const longName = "شاورما دجاج عربي مع بطاطا وثوم ومخلل إضافي";
    const l = layout({
      items: [
        { name: "جبنة", qty: 0.25, price: 40000 },
        { name: "مرتجع كله", qty: 0, price: 100 },
        {
          name: longName,
          qty: 2,
          price: 12500,
          modifiers: [
            { name: "جبنة" },
            { name: "بلا بصل", note: true },
            { name: "حار", note: true },
          ],
        },
        {
          name: "كلمةطويلةجدابلافراغاتتتجاوزعرضعمودالاسمعلىالإيصالكلهبلامبالاةأبدا",
          qty: 1,
          price: 1,
        },
      ],
    });
    expect(sameLine(l, "جبنة")).toEqual(["10,000", "0.25"]);
    expect(textList(l)).not.toContain("مرتجع كله");

    const nameLines = texts(l).filter(
      (t) => t.size === 24 && t.align === "right" && longName.includes(t.text) && t.text !== "",
    );
    expect(nameLines.map((t) => t.text).join(" ")).toBe(longName);
    expect(nameLines.length).toBeGreaterThan(1);
    for (const line of nameLines)
      expect(measure(line.text, 24, false)).toBeLessThanOrEqual(0.55 * 556);
    expect(sameLine(l, nameLines[0].text)).toEqual(["25,000", "2"]);
    expect(sameLine(l, nameLines[1].text)).toEqual([]);
    expect(find(l, "+ جبنة ملاحظة: بلا بصل، حار")).toMatchObject({ size: 18, align: "right" });
    const word = "كلمةطويلةجدابلافراغاتتتجاوزعرضعمودالاسمعلىالإيصالكلهبلامبالاةأبدا";
    const pieces = texts(l).filter((t) => t.size === 24 && t.text !== "" && word.includes(t.text));
    expect(pieces.length).toBeGreaterThan(1);
    expect(pieces.map((t) => t.text).join("")).toBe(word);
    for (const piece of pieces)
      expect(measure(piece.text, 24, false)).toBeLessThanOrEqual(0.55 * 556);
  });

  it("prints each non-zero amount row with its prefix", () => {
    const l = layout({
      sub_total: 10000,
      offers: [
        { name: "خبز مجاني", amount: 500 },
        { name: "ساعة سعيدة", amount: 300 },
        { name: "لم يعط", amount: 0 },
      ],
      disc_amt: 1000,
      vat_amt: 0,
      rounding_amount: 450,
      total: 9450,
    });
    const rows = ["المجموع", "عرض: خبز مجاني", "عرض: ساعة سعيدة", "الخصم", "التقريب"];
    expect(rows.map((label) => [label, ...sameLine(l, label)])).toEqual([
      ["المجموع", "10,000"],
      ["عرض: خبز مجاني", "- 500"],
      ["عرض: ساعة سعيدة", "- 300"],
      ["الخصم", "- 200"],
      ["التقريب", "+ 450"],
    ]);
    expect(textList(l)).not.toContain("الضريبة");
    expect(textList(l)).not.toContain("عرض: لم يعط");
  });

  it("centres wrapped notes above the default footer and leaves out what is missing", () => {
    const notes = "توصيل إلى الطابق الثالث بعد الساعة الخامسة مساء والاتصال قبل الوصول بعشر دقائق";
    const l = layout({ notes, created_at: "not a date" }, {}, {} as typeof shop);
    const list = textList(l);
    expect(list[0]).toBe("Dafrel");
    expect(list).toContain("2026/03/05 07:04");
    const noteLines = texts(l).filter(
      (t) => t.size === 21 && t.align === "center" && notes.includes(t.text),
    );
    expect(noteLines.length).toBeGreaterThan(1);
    expect(noteLines.map((t) => t.text).join(" ")).toBe(notes);
    expect(list.at(-2)).toBe("شكرًا لزيارتكم");
    expect(list.some((t) => t.startsWith("الكاشير") || t.startsWith("الزبون"))).toBe(false);
  });

  it("keeps the total, the payment line and the barcode of a 300-line receipt on the canvas", () => {
    const items = Array.from({ length: 300 }, (_, i) => ({
      name: `صنف رقم ${i + 1}`,
      qty: 1,
      price: 1000,
    }));
    const l = layout({ items, sub_total: 300000, total: 300000, payment: "card" });
    expect(textList(l).filter((t) => t.startsWith("صنف رقم"))).toHaveLength(300);
    const total = find(l, "الإجمالي");
    expect(sameLine(l, "الإجمالي")).toEqual(["300,000 ل.س"]);
    expect(sameLine(l, "الدفع")).toEqual(["بطاقة"]);
    expect(total.y).toBeGreaterThan(6000);
    const bottom = Math.max(
      ...l.ops.map((op) =>
        op.kind === "text" ? op.y + lineAdvance(op.size) : op.kind === "rule" ? op.y : op.y + op.h,
      ),
    );
    expect(bars(l).length).toBeGreaterThan(0);
    expect(l.height).toBe(bottom + 24);
  });

  const LONG_WORD = "شاورماعربيدجاجمعبطاطاوثوممخللحار";
  const LONG_LINE = "وجبة عائلية كبيرة فيها شاورما دجاج وبطاطا مقلية وسلطة ومشروب غازي بارد";
  const MIXED = "Coca-Cola كوكا كولا ZERO-SUGAR-330ML-CAN علبة";
  const EMOJI = "🍕🍔🌯🥙".repeat(8) + " بيتزا";
  const CODE = "6291041500213629104150021362910415";
  // Invisible direction marks take no room on paper.
  const seen = (text: string) => text.replace(/[\u2066-\u2069\u202A-\u202E]/g, "");
  const extent = (op: TextOp) => {
    const w = measure(seen(op.text), op.size, op.bold);
    const from = op.align === "right" ? op.x - w : op.align === "left" ? op.x : op.x - w / 2;
    return [from, from + w];
  };

  it.each(
    [58, 80].flatMap((paper) =>
      [LONG_WORD, LONG_LINE, MIXED, EMOJI, CODE].map((name) => ({ paper, name })),
    ),
  )("keeps «$name» on the $paper mm paper and off the amount columns", ({ paper, name }) => {
    const l = layout(
      {
        client_name: name,
        notes: name,
        items: [
          { name, qty: 2, price: 12500, modifiers: [{ name }, { name, note: true }] },
          { name: "خبز", qty: 1, price: 500 },
        ],
        offers: [{ name, amount: 500 }],
        disc_amt: 500,
        sub_total: 25500,
        total: 25000,
        payment: name,
      },
      { paper: paper as 58 | 80, cashier: name, test: true },
      { name, address: name, phone: CODE, footer: name },
    );
    const W = paper === 58 ? 384 : 576;
    const m = paper === 58 ? 6 : 10;
    const nameLeft = W - m - 0.55 * (W - 2 * m);
    for (const op of texts(l)) {
      const [from, to] = extent(op);
      expect([op.text, from >= m && to <= W - m]).toEqual([op.text, true]);
    }
    // Between the column heads and the sum, whatever is at the right stays in the name column.
    const top = find(l, "الصنف").y;
    const bottom = find(l, "المجموع").y;
    const itemTexts = texts(l).filter((op) => op.y > top && op.y < bottom && op.align === "right");
    expect(itemTexts.length).toBeGreaterThan(4);
    for (const op of itemTexts)
      expect([op.text, extent(op)[0] >= nameLeft]).toEqual([op.text, true]);
    // A broken word is all there, piece after piece.
    const words = (text: string) => text.replace(/\s+/g, "");
    const nameRows = itemTexts.filter((op) => op.size === (paper === 58 ? 20 : 24));
    expect(words(nameRows.map((op) => op.text).join(""))).toBe(words(name) + "خبز");
  });

  const tenThousand = (piece: string) =>
    piece.repeat(Math.ceil(10_000 / piece.length)).slice(0, 10_000);

  it.each(
    [58, 80].flatMap((paper) =>
      [tenThousand(`${LONG_LINE} `), tenThousand(LONG_WORD)].map((text, i) => ({
        paper,
        text,
        kind: i === 0 ? "words" : "one word",
      })),
    ),
  )(
    "prints a $paper mm receipt whose stored texts are 10,000 letters of $kind, every line on the paper",
    ({ paper, text }) => {
      const l = layout(
        {
          client_name: text,
          notes: text,
          items: [
            {
              name: text,
              qty: 2,
              price: 12500,
              modifiers: [{ name: text }, { name: text, note: true }],
            },
            { name: "خبز", qty: 1, price: 500 },
          ],
          offers: [{ name: text, amount: 500 }],
          disc_amt: 500,
          sub_total: 25500,
          total: 25000,
          payment: text,
        },
        { paper: paper as 58 | 80, cashier: text },
        { name: text, address: text, phone: CODE, footer: text },
      );
      expect(l.height).toBeLessThanOrEqual(MAX_RECEIPT_ROWS);
      const W = paper === 58 ? 384 : 576;
      const m = paper === 58 ? 6 : 10;
      for (const op of texts(l)) {
        const [from, to] = extent(op);
        expect([op.text, from >= m && to <= W - m]).toEqual([op.text, true]);
      }
      // The item's name: its beginning, a few lines clear of the amounts, ending in "…".
      const top = find(l, "الصنف").y;
      const bread = find(l, "خبز").y;
      const size = paper === 58 ? 20 : 24;
      const nameRows = texts(l).filter(
        (op) => op.y > top && op.y < bread && op.align === "right" && op.size === size,
      );
      const nameLeft = W - m - 0.55 * (W - 2 * m);
      expect(nameRows.length).toBeGreaterThan(1);
      expect(nameRows.length).toBeLessThan(10);
      for (const op of nameRows)
        expect([op.text, extent(op)[0] >= nameLeft]).toEqual([op.text, true]);
      const shown = nameRows.map((op) => op.text).join(" ");
      expect(shown.endsWith("…")).toBe(true);
      const words = (value: string) => value.replace(/\s+/g, "");
      expect(words(text).startsWith(words(shown.slice(0, -1)))).toBe(true);
      expect(sameLine(l, nameRows[0].text)).toEqual(["25,000", "2"]);
      // What follows the items is all there.
      expect(sameLine(l, "الإجمالي")).toEqual(["25,000 ل.س"]);
      expect(bars(l).length).toBeGreaterThan(0);
    },
  );

  it("grows a box to hold a title of more than one line", () => {
    const l = layout({ order_no: 12, order_type: "takeaway", table_no: "٤".repeat(60) });
    const [frame] = l.ops.filter((op) => op.kind === "frame");
    const titleRows = texts(l).filter((op) => op.y > frame.y && op.y < frame.y + frame.h);
    expect(titleRows.length).toBeGreaterThan(1);
    const title = titleRows.map((op) => op.text).join("");
    expect(title.replace(/\s/g, "")).toBe(`طلب12·طاولة${"٤".repeat(60)}`);
    expect(frame.h).toBe(titleRows.length * lineAdvance(36) + 8);
    expect(find(l, "فاتورة 1001").y).toBe(frame.y + frame.h + 6);
  });
});
