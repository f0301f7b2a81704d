import type { ChangeEvent, ReactNode } from "react";

interface FilePickButtonProps {
  accept: string;
  onPick: (event: ChangeEvent<HTMLInputElement>) => void;
  children: ReactNode;
  className?: string;
}

// The engine's own file input labels itself in English ("no file selected") whatever the page's
// language: it stays hidden, and the button with our own words opens its chooser.
export function FilePickButton({ accept, onPick, children, className }: FilePickButtonProps) {
  return (
    <label className={className ? `secondary-button ${className}` : "secondary-button"}>
      {children}
      <input type="file" accept={accept} hidden onChange={onPick} />
    </label>
  );
}
