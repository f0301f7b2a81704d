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
};

export function auditActionLabel(action: string): string {
  return Object.hasOwn(AUDIT_ACTION_LABELS, action) ? AUDIT_ACTION_LABELS[action] : action;
}

/** The reason under the target, except an amendment's own "تعديل", which says nothing new. */
export function auditReasonShown(action: string, reason: string | null): string | null {
  if (!reason) return null;
  return action === "amend" && reason === "تعديل" ? null : reason;
}
