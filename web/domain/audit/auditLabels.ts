/** The words the audit view shows for each action; any other action shows as its own code. */
export const AUDIT_ACTION_LABELS: Readonly<Record<string, string>> = {
  sale: "بيع",
  void: "إلغاء فاتورة",
  return: "ترجيع صنف",
  amend: "تعديل فاتورة",
  product_create: "إضافة صنف",
  product_update: "تعديل صنف",
  product_archive: "حذف صنف",
  reprice_dollar: "إعادة تسعير بالدولار",
  recipe_save: "حفظ وصفة",
  recipe_delete: "إزالة وصفة",
  recipe_costs: "تحديث كلفة الأطباق",
  drawer_count: "عدّ الصندوق",
  debt: "دين على زبون",
  payment: "دفعة من زبون",
  expense_create: "إضافة مصروف",
  expense_update: "تعديل مصروف",
  expense_void: "حذف مصروف",
  cart_hold: "زبون بالانتظار",
  cart_resume: "عودة لطلب منتظر",
  cart_discard: "حذف طلب منتظر",
  legacy_import: "نقل بيانات من Dafrel القديم",
  user_setup: "إعداد المحل",
  user_create: "إضافة مستخدم",
  pin_change: "تغيير رمز الدخول",
  product_codes: "أكواد الأصناف",
  import_products: "استيراد أصناف",
  import_clients: "استيراد زبائن",
  offer_add: "إضافة عرض",
  offer_stop: "إيقاف عرض",
  purchase: "فاتورة توريد",
  purchase_void: "إلغاء توريد",
  damage: "تسجيل تالف",
  damage_void: "إلغاء تالف",
  supplier_payment: "دفعة لمورد",
  supplier_opening: "رصيد سابق لمورد",
  account_add: "إضافة حساب",
  journal_post: "قيد يدوي",
  journal_reverse: "عكس قيد يدوي",
  table_round: "طلب طاولة",
  table_cancel: "إلغاء طلب طاولة",
  device_pair: "ربط جهاز",
  device_revoke: "إلغاء ربط جهاز",
  sync_reject: "بيع مرفوض من كاشير مربوط",
  sync_resend: "مبيعات أعاد كاشير مربوط إرسالها بعد استعادة",
  sync_user: "كاشير أُضيف من مبيعات كاشير مربوط بعد استعادة",
  link_unmade: "طلب من كاشير مربوط قيل له إنه لم يُنفَّذ",
};

export function auditActionLabel(action: string): string {
  return Object.hasOwn(AUDIT_ACTION_LABELS, action) ? AUDIT_ACTION_LABELS[action] : action;
}

/** The reason under the target, except an amendment's own "تعديل", which says nothing new. */
export function auditReasonShown(action: string, reason: string | null): string | null {
  if (!reason) return null;
  return action === "amend" && reason === "تعديل" ? null : reason;
}
