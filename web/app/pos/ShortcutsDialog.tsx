// The list of the sales screen's keys (F1, or the footer button).
import { Fragment } from "react";
import { Modal } from "../ui/Modal";

const SHORTCUTS: ReadonlyArray<[string, string]> = [
  ["F11 / Ctrl+N", "فاتورة جديدة: الطلب الحالي ينتظر باسم «زبون»، وتفرغ الشاشة للزبون التالي"],
  ["F6 / PageUp", "الفاتورة السابقة — وكل ضغطة بعدها فاتورة أقدم؛ منها الطباعة والتعديل"],
  ["PageDown", "الفاتورة التالية (الأحدث) أثناء التصفح"],
  ["F9 / Ctrl+Enter", "دفع نقدي"],
  ["F10", "بيع آجل"],
  ["F7", "دفع بالمحفظة"],
  ["F2 / Ctrl+F", "البحث عن صنف أو مسح الباركود"],
  ["+ / −", "زيادة أو إنقاص كمية آخر صنف"],
  ["F8", "العودة إلى أول زبون منتظر"],
  ["F3", "الزبون والخصم والملاحظات"],
  ["F4 / Ctrl+P", "طباعة آخر فاتورة"],
  ["Esc", "إغلاق النافذة المفتوحة"],
  ["F1", "هذه القائمة"],
];

interface ShortcutsDialogProps {
  restaurant: boolean;
  onClose: () => void;
}

export function ShortcutsDialog({ restaurant, onClose }: ShortcutsDialogProps) {
  return (
    <Modal title="اختصارات لوحة المفاتيح" onClose={onClose}>
      <div className="pos-shortcuts">
        {SHORTCUTS.map(([keys, text]) => (
          <div className="pos-shortcut" key={keys}>
            <span className="pos-keys">
              {keys.split(" / ").map((key, index) => (
                <Fragment key={key}>
                  {index > 0 && " "}
                  <kbd>{key}</kbd>
                </Fragment>
              ))}
            </span>
            <span>{restaurant ? text.replace(" أو مسح الباركود", "") : text}</span>
          </div>
        ))}
        <p className="pos-shortcuts-note">
          زر F5 لا يعيد تحميل البرنامج، حتى لا يضيع طلب مفتوح بضغطة بالخطأ.
        </p>
      </div>
    </Modal>
  );
}
