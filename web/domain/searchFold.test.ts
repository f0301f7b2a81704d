import { describe, expect, it } from "vitest";
import { foldForSearch, searchNeedle } from "./searchFold";

describe("foldForSearch", () => {
  it.each([
    ["fatha, damma, kasra, shadda, sukun", "مُحَمَّدٌ مِسْكِين", "محمد مسكين"],
    ["tanwin and the marks up to U+065F", "كتابًا\u065f\u0655\u0654", "كتابا"],
    ["superscript alef", "هٰذا", "هذا"],
    ["tatweel", "شـــاي", "شاي"],
    ["hamza on alef above and below", "أحمد إسماعيل", "احمد اسماعيل"],
    ["madda and wasla", "آمنة ٱلسوق", "امنه السوق"],
    ["ta marbuta", "مكتبة", "مكتبه"],
    ["alef maqsura", "مصطفى", "مصطفي"],
    ["hamza on waw and on ya", "مؤمن هيئة", "مومن هييه"],
    ["Arabic-Indic digits in a phone", "٠٩٣٣١٢٣٤٥٦", "0933123456"],
    ["Eastern Arabic-Indic digits in a code", "۶۲۹۰۰۰۱۲۳۴۵۶۷", "6290001234567"],
    ["Latin case", "Pepsi COLA", "pepsi cola"],
    ["mixed text", "أرزّ مصرى ٥ كغ Basmati", "ارز مصري 5 كغ basmati"],
  ])("%s", (_rule, text, folded) => {
    expect(foldForSearch(text)).toBe(folded);
  });

  // Only the listed rules apply: Persian letters, Latin accents, spaces, punctuation and other
  // scripts stay as they are (Latin case aside).
  it.each([
    ["Persian letters", "پیچ گچ ژاکت ک ی ۀ"],
    ["Latin accents", "crème brûlée"],
    ["spaces and punctuation", "  خبز - (كبير) / 2.5، «طازج»  "],
    ["plain Arabic letters", "ابتثجحخدذرزسشصضطظعغفقكلمنهوي ء"],
    ["Latin digits and symbols", "INV-1001-ABC".toLowerCase() + " #12 % _"],
  ])("leaves %s as they are", (_what, text) => {
    expect(foldForSearch(text)).toBe(text);
  });

  it("folds a stored name and the ways a cashier types it to one form", () => {
    const stored = ["مُحَمَّص", "أحمد", "إسماعيل", "مكتبة", "مصطفى", "أرز مصري"];
    const typed = ["محمص", "احمد", "اسماعيل", "مكتبه", "مصطفي", "ارز مصرى"];
    expect(stored.map(foldForSearch)).toEqual(typed.map(foldForSearch));
  });

  it("makes the typed needle trimmed after folding: marks alone look for nothing", () => {
    expect(searchNeedle("  أحمد ")).toBe("احمد");
    expect(searchNeedle(" ــ َ ")).toBe("");
  });
});
