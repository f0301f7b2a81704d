import type { LinkStatus } from "../../backend/link/linkStatus";
import { LinkStatusStrip } from "../link/LinkStatusStrip";
import type { DiskFailure } from "../../domain/diskFailures";
import { DISK_ALARMS, type FooterLine } from "./footerLines";

interface PosFooterProps {
  mainTill: boolean;
  /** The link's status on a linked till, once read. */
  link: LinkStatus | null;
  todayCount: number;
  backup: FooterLine[] | null;
  /** The disk's failure of the last write, or null (none read yet counts as none). */
  disk?: DiskFailure | null;
  onShortcuts: () => void;
  /** Opens the invoice browser on the newest invoice, as F6 does. */
  onPreviousInvoice: () => void;
}

export function PosFooter({
  mainTill,
  link,
  todayCount,
  backup,
  disk = null,
  onShortcuts,
  onPreviousInvoice,
}: PosFooterProps) {
  return (
    <footer className="pos-foot">
      {mainTill && disk === null && (
        <span className="pos-foot-saved">كل الفواتير محفوظة على هذا الجهاز</span>
      )}
      {mainTill && disk !== null && (
        <span className="pos-foot-alarm" role="alert">
          {DISK_ALARMS[disk]}
        </span>
      )}
      {!mainTill && link && <LinkStatusStrip status={link} />}
      <span>فواتير اليوم: {todayCount}</span>
      {mainTill &&
        backup?.map((line) => (
          <span key={line.text} className={line.warn ? "pos-foot-warn" : undefined}>
            {line.text}
          </span>
        ))}
      <div className="pos-foot-actions">
        <button type="button" className="ghost-button pos-foot-keys" onClick={onShortcuts}>
          الاختصارات <kbd>F1</kbd>
        </button>
        <button
          type="button"
          className="ghost-button pos-foot-previous"
          onClick={onPreviousInvoice}
        >
          الفاتورة السابقة <kbd>F6</kbd>
        </button>
      </div>
    </footer>
  );
}
