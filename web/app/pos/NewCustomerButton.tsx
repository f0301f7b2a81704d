import { SEND_AGAIN } from "./cartWorkText";
import { useCartWork } from "./usePosCart";

interface NewCustomerButtonProps {
  /**
   * Whose cart it holds: it waits, drawn at the press, while a work of that cart runs, but for
   * one whose answer was lost and that goes again from the line over the cart.
   */
  userKey: string;
  onClick: () => void;
}

/** "زبون جديد": parks the cart on screen and starts an empty one. */
export function NewCustomerButton({ userKey, onClick }: NewCustomerButtonProps) {
  const work = useCartWork(userKey);
  return (
    <button
      type="button"
      className="ghost-button"
      disabled={work !== null && !SEND_AGAIN.has(work)}
      onClick={onClick}
    >
      زبون جديد
    </button>
  );
}
