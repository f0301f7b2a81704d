// A count and its noun as Arabic writes them: the noun's form follows the number (none, one, two,
// three to ten, eleven to ninety-nine, then by the last two digits past a hundred).

/** A noun's forms; the caller picks the case its sentence needs ("يومين" after "منذ"). */
export interface CountedNoun {
  /** No such thing: "لا فواتير". */
  none: string;
  /** Exactly one, without the figure: "فاتورة واحدة". */
  single: string;
  /** Exactly two, without the figure: "فاتورتان". */
  dual: string;
  /** After 3 to 10: "فواتير". */
  plural: string;
  /** After 11 to 99: "فاتورة", "طبقًا". */
  tamyiz: string;
  /** After a whole hundred and after 101 and 102: "فاتورة". */
  singular: string;
}

const figure = (n: number) => n.toLocaleString("en-US");

/** "لا فواتير", "فاتورة واحدة", "فاتورتان", "3 فواتير", "11 فاتورة", "103 فواتير", "1,500 فاتورة". */
export function countedText(n: number, noun: CountedNoun): string {
  if (!Number.isInteger(n) || n < 0) return `${figure(n)} ${noun.singular}`;
  if (n === 0) return noun.none;
  if (n === 1) return noun.single;
  if (n === 2) return noun.dual;
  const lastTwo = n % 100;
  if (n > 100 && lastTwo <= 2) return `${figure(n)} ${noun.singular}`;
  if (lastTwo >= 3 && lastTwo <= 10) return `${figure(n)} ${noun.plural}`;
  if (lastTwo >= 11) return `${figure(n)} ${noun.tamyiz}`;
  return `${figure(n)} ${noun.singular}`;
}

export const INVOICES: CountedNoun = {
  none: "لا فواتير",
  single: "فاتورة واحدة",
  dual: "فاتورتان",
  plural: "فواتير",
  tamyiz: "فاتورة",
  singular: "فاتورة",
};

export const RESULTS: CountedNoun = {
  none: "لا نتائج",
  single: "نتيجة واحدة",
  dual: "نتيجتان",
  plural: "نتائج",
  tamyiz: "نتيجة",
  singular: "نتيجة",
};

export const SALES: CountedNoun = {
  none: "لا بيعات",
  single: "بيعة واحدة",
  dual: "بيعتان",
  plural: "بيعات",
  tamyiz: "بيعة",
  singular: "بيعة",
};

export const PAGES: CountedNoun = {
  none: "لا صفحات",
  single: "صفحة واحدة",
  dual: "صفحتان",
  plural: "صفحات",
  tamyiz: "صفحة",
  singular: "صفحة",
};

export const ITEMS: CountedNoun = {
  none: "لا أصناف",
  single: "صنف واحد",
  dual: "صنفان",
  plural: "أصناف",
  tamyiz: "صنفًا",
  singular: "صنف",
};

/** Items after a word they belong to ("أسعار صنفين"). */
export const ITEMS_AFTER: CountedNoun = {
  none: "أي صنف",
  single: "صنف واحد",
  dual: "صنفين",
  plural: "أصناف",
  tamyiz: "صنفًا",
  singular: "صنف",
};

export const DISHES: CountedNoun = {
  none: "لا أطباق",
  single: "طبق واحد",
  dual: "طبقان",
  plural: "أطباق",
  tamyiz: "طبقًا",
  singular: "طبق",
};

export const DIGITS: CountedNoun = {
  none: "لا أرقام",
  single: "رقم واحد",
  dual: "رقمان",
  plural: "أرقام",
  tamyiz: "رقمًا",
  singular: "رقم",
};

export const OPERATIONS: CountedNoun = {
  none: "لا عمليات",
  single: "عملية واحدة",
  dual: "عمليتان",
  plural: "عمليات",
  tamyiz: "عملية",
  singular: "عملية",
};

/** Days after a preposition ("منذ يومين", "خلال 3 أيام"). */
export const DAYS_AFTER: CountedNoun = {
  none: "أقل من يوم",
  single: "يوم",
  dual: "يومين",
  plural: "أيام",
  tamyiz: "يومًا",
  singular: "يوم",
};

export const CLIENTS: CountedNoun = {
  none: "لا زبائن",
  single: "زبون واحد",
  dual: "زبونان",
  plural: "زبائن",
  tamyiz: "زبونًا",
  singular: "زبون",
};

/** Rows of a file. */
export const ROWS: CountedNoun = {
  none: "لا أسطر",
  single: "سطر واحد",
  dual: "سطران",
  plural: "أسطر",
  tamyiz: "سطرًا",
  singular: "سطر",
};

export const LABELS: CountedNoun = {
  none: "لا ملصقات",
  single: "ملصق واحد",
  dual: "ملصقان",
  plural: "ملصقات",
  tamyiz: "ملصقًا",
  singular: "ملصق",
};

export const CODES: CountedNoun = {
  none: "لا رموز",
  single: "رمز واحد",
  dual: "رمزان",
  plural: "رموز",
  tamyiz: "رمزًا",
  singular: "رمز",
};

export const ROUNDS: CountedNoun = {
  none: "لا جولات",
  single: "جولة واحدة",
  dual: "جولتان",
  plural: "جولات",
  tamyiz: "جولة",
  singular: "جولة",
};

export const EXTRAS: CountedNoun = {
  none: "بلا إضافات",
  single: "إضافة واحدة",
  dual: "إضافتان",
  plural: "إضافات",
  tamyiz: "إضافة",
  singular: "إضافة",
};

/** Minutes after a preposition ("بعد دقيقتين"). */
export const MINUTES_AFTER: CountedNoun = {
  none: "أقل من دقيقة",
  single: "دقيقة",
  dual: "دقيقتين",
  plural: "دقائق",
  tamyiz: "دقيقة",
  singular: "دقيقة",
};

/** Seconds after a preposition ("بعد 5 ثوانٍ"). */
export const SECONDS_AFTER: CountedNoun = {
  none: "لحظات",
  single: "ثانية",
  dual: "ثانيتين",
  plural: "ثوانٍ",
  tamyiz: "ثانية",
  singular: "ثانية",
};

export const PIECES: CountedNoun = {
  none: "لا قطع",
  single: "قطعة واحدة",
  dual: "قطعتان",
  plural: "قطع",
  tamyiz: "قطعة",
  singular: "قطعة",
};

export const BOXES: CountedNoun = {
  none: "لا علب",
  single: "علبة واحدة",
  dual: "علبتان",
  plural: "علب",
  tamyiz: "علبة",
  singular: "علبة",
};

export const CARTONS: CountedNoun = {
  none: "لا كراتين",
  single: "كرتون واحد",
  dual: "كرتونان",
  plural: "كراتين",
  tamyiz: "كرتونًا",
  singular: "كرتون",
};

/** Hours after a preposition ("قبل ساعتين"). */
export const HOURS_AFTER: CountedNoun = {
  none: "أقل من ساعة",
  single: "ساعة",
  dual: "ساعتين",
  plural: "ساعات",
  tamyiz: "ساعة",
  singular: "ساعة",
};
