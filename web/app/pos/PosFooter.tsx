import type { LinkStatus } from "../../backend/link/linkStatus";
import { LinkStatusStrip } from "../link/LinkStatusStrip";
import type { FooterLine } from "./footerLines";

interface PosFooterProps {
  mainTill: boolean;
  /** The link's status on a linked till, once read. */
  link: LinkStatus | null;
  todayCount: number;
  backup: FooterLine[] | null;
  onShortcuts: () => void;
}

export function PosFooter({ mainTill, link, todayCount, backup, onShortcuts }: PosFooterProps) {
  return (
    <footer className="pos-foot">
      {mainTill && <span className="pos-foot-saved">كل الفواتير محفوظة على هذا الجهاز</span>}
      {!mainTill && link && <LinkStatusStrip status={link} />}
      <span>فواتير اليوم: {todayCount}</span>
      {mainTill &&
        backup?.map((line) => (
          <span key={line.text} className={line.warn ? "pos-foot-warn" : undefined}>
            {line.text}
          </span>
        ))}
      <button type="button" className="ghost-button pos-foot-keys" onClick={onShortcuts}>
        الاختصارات
      </button>
    </footer>
  );
}
