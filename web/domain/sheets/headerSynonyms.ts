/** Header words of each field, already in normalised form (ه for ة, no hamza on alef). */

export type ImportKind = "products" | "clients";

export const PRODUCT_FIELDS = ["code", "name", "sell", "buy", "qty", "unit", "category"] as const;
export const CLIENT_FIELDS = ["name", "phone", "balance", "debit", "credit"] as const;
export type ProductField = (typeof PRODUCT_FIELDS)[number];
export type ClientField = (typeof CLIENT_FIELDS)[number];
export type ImportField = ProductField | ClientField;

export const FIELDS_OF: Record<ImportKind, readonly ImportField[]> = {
  products: PRODUCT_FIELDS,
  clients: CLIENT_FIELDS,
};

export const SYNONYMS: Record<ImportKind, Partial<Record<ImportField, readonly string[]>>> = {
  products: {
    code: ["رمز الماده", "كود الماده", "رقم الماده", "رمز الصنف", "كود الصنف", "رقم الصنف", "الباركود", "باركود", "الرمز", "رمز", "الكود", "كود", "barcode", "code", "sku", "item code"],
    name: ["اسم الماده", "اسم الصنف", "اسم المنتج", "الماده", "الصنف", "المنتج", "البيان", "الاسم", "اسم", "item name", "name", "description", "item"],
    sell: ["سعر المبيع", "سعر البيع", "سعر المفرق", "سعر مفرق", "المبيع", "البيع", "السعر", "سعر", "price", "sale price", "retail price"],
    buy: ["سعر الكلفه", "سعر التكلفه", "الكلفه الوسطيه", "الكلفه", "التكلفه", "سعر الشراء", "الشراء", "cost", "purchase price"],
    qty: ["الكميه المتوفره", "الكميه", "كميه", "الموجود", "الرصيد", "رصيد", "qty", "quantity", "stock"],
    unit: ["الوحده", "وحده", "unit"],
    category: ["المجموعه", "مجموعه", "التصنيف", "تصنيف", "الفئه", "القسم", "category", "group"],
  },
  clients: {
    name: ["اسم الحساب", "اسم الزبون", "اسم العميل", "الحساب", "الزبون", "العميل", "الاسم", "اسم", "name", "customer", "account"],
    phone: ["رقم الهاتف", "رقم الجوال", "رقم الموبايل", "الهاتف", "هاتف", "الجوال", "جوال", "الموبايل", "موبايل", "phone", "mobile", "tel"],
    balance: ["الرصيد الحالي", "الرصيد", "رصيد", "المتبقي", "الباقي", "المبلغ", "balance", "amount"],
    debit: ["المدين", "مدين", "عليه", "debit"],
    credit: ["الدائن", "دائن", "له", "credit"],
  },
};
