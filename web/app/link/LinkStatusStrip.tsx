import { Link2, TriangleAlert } from "lucide-react";
import type { LinkStatus } from "../../backend/link/linkStatus";
import { LinkOutcomes } from "./LinkOutcomes";
import { salesCountText } from "./linkText";

/** The link's state in the sales screen's footer on a linked till. */
export function LinkStatusStrip({ status }: { status: LinkStatus }) {
  const pending = status.pending > 0 ? salesCountText(status.pending) : "";
  return (
    <>
      {status.revoked ? (
        <span className="pos-foot-warn">أُلغي ربط هذا الجهاز</span>
      ) : status.online ? (
        <span className="link-online">
          <Link2 size={14} aria-hidden="true" /> متصل بالجهاز الرئيسي
          {pending && ` · ${pending} تصل الآن`}
        </span>
      ) : (
        <span className="pos-foot-warn link-offline">
          <TriangleAlert size={14} aria-hidden="true" /> غير متصل بالجهاز الرئيسي · البيع يعمل
          {pending && ` · ${pending} محفوظة هنا وتصل حين يعود`}
        </span>
      )}
      {status.rejected > 0 && (
        <span className="pos-foot-warn">
          {salesCountText(status.rejected)} لم تُقبل. اطلب صاحب المحل
        </span>
      )}
      {status.clock_warning && (
        <span className="pos-foot-warn">ساعة هذا الجهاز تختلف عن الجهاز الرئيسي</span>
      )}
      <LinkOutcomes outcomes={status.outcomes} />
    </>
  );
}
