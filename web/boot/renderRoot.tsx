import { StrictMode, type ReactNode } from "react";
import { createRoot, type Root } from "react-dom/client";

let mounted: { container: HTMLElement; root: Root } | null = null;

/** Renders into the page's #root element, in strict mode; later calls replace what it shows. */
export function renderRoot(element: ReactNode): void {
  const container = document.getElementById("root");
  if (!container) throw new Error("the page has no element with id root");
  if (mounted?.container !== container) mounted = { container, root: createRoot(container) };
  mounted.root.render(<StrictMode>{element}</StrictMode>);
}
