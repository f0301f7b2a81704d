import { type RefObject, useEffect, useRef } from "react";

// Every open layer (modal frame or dialog) registers here; Escape goes to the one drawn on top,
// which is the last in document order, so a prompt over a modal never closes both.
interface EscapeLayer {
  element: RefObject<HTMLElement | null>;
  onEscape: () => void;
}

const layers = new Set<EscapeLayer>();

function topmostLayer(): EscapeLayer | null {
  let top: EscapeLayer | null = null;
  for (const layer of layers) {
    const element = layer.element.current;
    if (!element || !element.isConnected) continue;
    const topElement = top?.element.current;
    if (
      !topElement ||
      topElement.compareDocumentPosition(element) & Node.DOCUMENT_POSITION_FOLLOWING
    ) {
      top = layer;
    }
  }
  return top;
}

function handleKeyDown(event: KeyboardEvent): void {
  if (event.key !== "Escape" || event.isComposing) return;
  const top = topmostLayer();
  if (!top) return;
  event.preventDefault();
  event.stopImmediatePropagation();
  top.onEscape();
}

function addLayer(layer: EscapeLayer): () => void {
  if (layers.size === 0) window.addEventListener("keydown", handleKeyDown);
  layers.add(layer);
  return () => {
    layers.delete(layer);
    if (layers.size === 0) window.removeEventListener("keydown", handleKeyDown);
  };
}

/** Calls onEscape when Escape is pressed anywhere while this layer is the topmost one. */
export function useEscapeLayer(element: RefObject<HTMLElement | null>, onEscape: () => void): void {
  const latest = useRef(onEscape);
  useEffect(() => {
    latest.current = onEscape;
  });
  useEffect(() => addLayer({ element, onEscape: () => latest.current() }), [element]);
}
