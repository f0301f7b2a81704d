import type { ReactNode } from "react";

interface MetricCardProps {
  label: ReactNode;
  value: ReactNode;
  tone?: string;
  /** Small lines under the figure. */
  notes?: ReactNode[];
}

export function MetricCard({ label, value, tone, notes = [] }: MetricCardProps) {
  return (
    <div className={tone ? `metric-card ${tone}` : "metric-card"}>
      <span>{label}</span>
      <strong>{value}</strong>
      {notes.map((note, index) => (
        <small key={index}>{note}</small>
      ))}
    </div>
  );
}
