// While the amendment editor is open, a scanned product goes into its lines instead of the cart.
import { useEffect, useRef } from "react";
import type { ProductRecord } from "../../backend/products/productRecords";

type AddToAmendment = (product: ProductRecord) => void;

let openEditor: AddToAmendment | null = null;

/** The open editor's adder, or null when no amendment is open. */
export function openAmendment(): AddToAmendment | null {
  return openEditor;
}

export function useOpenAmendment(add: AddToAmendment): void {
  const latest = useRef(add);
  useEffect(() => {
    latest.current = add;
  });
  useEffect(() => {
    const mine: AddToAmendment = (product) => latest.current(product);
    openEditor = mine;
    return () => {
      if (openEditor === mine) openEditor = null;
    };
  }, []);
}
