import type { ReactNode } from "react";

interface PageHeadProps {
  eyebrow?: ReactNode;
  title: ReactNode;
  description?: ReactNode;
  action?: ReactNode;
}

export function PageHead({ eyebrow, title, description, action }: PageHeadProps) {
  return (
    <div className="page-head">
      <div>
        <small className="eyebrow">{eyebrow}</small>
        <h2>{title}</h2>
        <p>{description}</p>
      </div>
      {action}
    </div>
  );
}
