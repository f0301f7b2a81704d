import { StrictMode, type ReactNode } from "react";
import { createRoot, type Root } from "react-dom/client";
import { ErrorBoundary } from "../app/ui/ErrorBoundary";
import { WindowFailureScreen } from "./screens/WindowFailureScreen";

let mounted: { container: HTMLElement; root: Root } | null = null;
// Each render starts with a fresh boundary, so a new screen is not hidden by an old failure.
let renders = 0;

/**
 * Renders into the page's #root element, in strict mode; later calls replace what it shows. A
 * failure while drawing shows a notice in place of the window instead of leaving it blank.
 */
export function renderRoot(element: ReactNode): void {
  const container = document.getElementById("root");
  if (!container) throw new Error("the page has no element with id root");
  if (mounted?.container !== container) mounted = { container, root: createRoot(container) };
  mounted.root.render(
    <StrictMode>
      <ErrorBoundary
        key={++renders}
        place="window"
        fallback={(error) => <WindowFailureScreen error={error} />}
      >
        {element}
      </ErrorBoundary>
    </StrictMode>,
  );
}
