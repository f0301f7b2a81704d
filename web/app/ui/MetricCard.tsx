import type { ReactNode } from "react";

interface MetricCardProps {
  label: ReactNode;
  value: ReactNode;
  tone?: string;
}

export function MetricCard({ label, value, tone }: MetricCardProps) {
  return (
    <div className={tone ? `metric-card ${tone}` : "metric-card"}>
      <span>{label}</span>
      <strong>{value}</strong>
    </div>
  );
}
