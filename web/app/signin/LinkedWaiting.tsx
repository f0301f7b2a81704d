import type { LinkStatus } from "../../backend/link/linkStatus";

interface LinkedWaitingProps {
  link: LinkStatus;
}

/** A till linked to its main till that has not yet received the users and the catalogue. */
export function LinkedWaiting({ link }: LinkedWaitingProps) {
  const main = link.main_name ? ` «${link.main_name}»` : "";
  return (
    <div className="pin-card" data-link-waiting="">
      <h1>جهاز كاشير إضافي</h1>
      <p className="pin-note">
        رُبط هذا الجهاز بالجهاز الرئيسي{main} برقم {link.device_no}.
      </p>
      <p className="pin-note">
        ينتظر أول نسخة من المستخدمين والأصناف، وتصل وحدها حين يتصل بالجهاز الرئيسي. بعدها يدخل كل
        كاشير برمزه.
      </p>
      <p className={link.online ? "pin-note" : "pin-error"} role="status">
        {link.online ? "متصل بالجهاز الرئيسي" : "غير متصل بالجهاز الرئيسي الآن"}
        {link.problem ? ` · ${link.problem}` : ""}
      </p>
    </div>
  );
}
