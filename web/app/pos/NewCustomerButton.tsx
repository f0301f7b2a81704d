import { useCartWork } from "./usePosCart";

interface NewCustomerButtonProps {
  /** Whose cart it holds: it waits, drawn at the press, while any work of that cart runs. */
  userKey: string;
  onClick: () => void;
}

/** "زبون جديد": parks the cart on screen and starts an empty one. */
export function NewCustomerButton({ userKey, onClick }: NewCustomerButtonProps) {
  const work = useCartWork(userKey);
  return (
    <button type="button" className="ghost-button" disabled={work !== null} onClick={onClick}>
      زبون جديد
    </button>
  );
}
