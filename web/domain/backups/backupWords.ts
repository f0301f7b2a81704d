// What the backups tell the owner, wherever it shows: the device panel and the support report.
import { countedText, type CountedNoun } from "../countedNoun";

const SNAPSHOTS: CountedNoun = {
  none: "لا نسخ",
  single: "نسخة واحدة",
  dual: "نسختان",
  plural: "نسخ",
  tamyiz: "نسخة",
  singular: "نسخة",
};

/** What the last copy to the stick did to find room, or null when it needed nothing. */
export function madeRoomNote(deleted: readonly string[] | undefined): string | null {
  if (!deleted || deleted.length === 0) return null;
  return `لم تتّسع الفلاشة لكل النسخ، فحُذف منها أقدمها (${countedText(deleted.length, SNAPSHOTS)}) لتتّسع للجديدة`;
}

/** The age of a snapshot made by a clock that stood after now. */
export const UNKNOWN_AGE_TEXT = "تاريخها غير معروف (تغيّرت ساعة الجهاز بعدها)";
