import type { FooterLine } from "./footerLines";

interface PosFooterProps {
  mainTill: boolean;
  todayCount: number;
  backup: FooterLine[] | null;
}

export function PosFooter({ mainTill, todayCount, backup }: PosFooterProps) {
  return (
    <footer className="pos-foot">
      {mainTill && <span className="pos-foot-saved">كل الفواتير محفوظة على هذا الجهاز</span>}
      <span>فواتير اليوم: {todayCount}</span>
      {mainTill &&
        backup?.map((line) => (
          <span key={line.text} className={line.warn ? "pos-foot-warn" : undefined}>
            {line.text}
          </span>
        ))}
    </footer>
  );
}
