/** A count of a till's drawer: what was found, what stays as the next float, and who hands it over. */
import { differenceReason } from "../../domain/drawer";
import { DomainError } from "../../domain/errors";
import { cutToCodePoints } from "../../domain/text";
import type { DbHandle } from "../../storage/dbHandle.types";
import { firstRow } from "../../storage/query";
import { writeAudit } from "../audit/auditLog";
import { computeDrawer } from "./computeDrawer";
import { insertDrawerCount } from "./drawerCountStore";

export interface DrawerCountRequest {
  counted_minor: number;
  float_left_minor: number;
  holder_id: string;
  note: unknown;
  user_id: string;
  now: string;
  device_no: number;
}

export interface RecordedCount {
  expected_minor: number;
  counted_minor: number;
  difference_minor: number;
  float_left_minor: number;
  holder_name: string;
}

const NOTE_LENGTH = 200;

function wholeAtLeastZero(value: number, message: string): number {
  if (!Number.isSafeInteger(value) || value < 0) throw new DomainError("INVALID_AMOUNT", message);
  return value;
}

export async function recordDrawerCount(
  db: DbHandle,
  request: DrawerCountRequest,
): Promise<RecordedCount> {
  const counted = wholeAtLeastZero(request.counted_minor, "اكتب ما عددته في الصندوق");
  const floatLeft = wholeAtLeastZero(request.float_left_minor, "الفكّة المتروكة غير صحيحة");
  if (floatLeft > counted)
    throw new DomainError("INVALID_AMOUNT", "لا يمكن أن تترك في الصندوق أكثر مما عددت فيه");
  const note =
    typeof request.note === "string" ? cutToCodePoints(request.note.trim(), NOTE_LENGTH) : "";

  return db.transaction(async () => {
    const holder = await firstRow<{ name: string }>(db, "SELECT name FROM users WHERE id = ?", [
      request.holder_id,
    ]);
    if (!holder) throw new DomainError("USER_NOT_FOUND", "اختر من يسلّم الصندوق");
    const state = await computeDrawer(db, request.now, request.device_no);
    const countId = await insertDrawerCount(db, {
      holder_id: request.holder_id,
      since: state.since,
      until: request.now,
      float_minor: state.float_minor,
      cash_in_minor: state.cash_in_minor,
      cash_out_minor: state.cash_out_minor,
      expected_minor: state.expected_minor,
      counted_minor: counted,
      float_left_minor: floatLeft,
      note: note || null,
      created_by: request.user_id,
      created_at: request.now,
      device_no: request.device_no,
    });
    const difference = counted - state.expected_minor;
    // The count's id ties the next stretch to this audit row (see countAuditId).
    await writeAudit(db, "drawer_count", "user", request.holder_id, request.user_id, request.now, {
      amount_minor: counted,
      expected_minor: state.expected_minor,
      difference_minor: difference,
      float_left_minor: floatLeft,
      reason: differenceReason(difference),
      count_id: countId,
    });
    return {
      expected_minor: state.expected_minor,
      counted_minor: counted,
      difference_minor: difference,
      float_left_minor: floatLeft,
      holder_name: holder.name,
    };
  });
}
