import type { ReactNode } from "react";

export interface MiniRow {
  title: ReactNode;
  meta?: ReactNode;
  tone?: string;
}

export function MiniList({ rows, empty }: { rows: MiniRow[]; empty: ReactNode }) {
  if (rows.length === 0) return <div className="empty-state compact">{empty}</div>;
  return (
    <div className="staff-list">
      {rows.map((row, index) => (
        <div key={index} className="mini-row">
          <span className={row.tone}>{row.tone === "danger" ? "!" : "•"}</span>
          <strong>{row.title}</strong>
          <small>{row.meta}</small>
        </div>
      ))}
    </div>
  );
}
