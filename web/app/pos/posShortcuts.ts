// Which action a key asks for on the sales screen, and whether the key's default is stopped.

export type PosAction =
  | "shortcuts"
  | "print"
  | "newCustomer"
  | "focusSearch"
  | "payCash"
  | "payWallet"
  | "payDebt"
  | "toggleDetails"
  | "browse"
  | "resume"
  | "qtyUp"
  | "qtyDown";

export interface PosKeyState {
  /** A dialog (a `modal-layer`) is on screen. */
  dialogOpen: boolean;
  /** The focus is in a field, but for the search box while it is empty. */
  typing: boolean;
  /** No payment is running and the cart has lines. */
  canPay: boolean;
  /** The last cart line exists and is counted in pieces. */
  lastLineCounted: boolean;
}

export interface PosKey {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
}

export interface PosKeyOutcome {
  action: PosAction | null;
  prevent: boolean;
}

const NONE: PosKeyOutcome = { action: null, prevent: false };
const stopped = (action: PosAction | null): PosKeyOutcome => ({ action, prevent: true });

const CTRL_KEYS: Readonly<Record<string, PosAction>> = {
  p: "print",
  n: "newCustomer",
  f: "focusSearch",
};

const FUNCTION_KEYS: Readonly<Record<string, PosAction>> = {
  F2: "focusSearch",
  F3: "toggleDetails",
  F4: "print",
  F6: "browse",
  PageUp: "browse",
  F8: "resume",
  F11: "newCustomer",
};

const PAY_KEYS: Readonly<Record<string, PosAction>> = {
  F7: "payWallet",
  F9: "payCash",
  F10: "payDebt",
};

export function posShortcut(event: PosKey, state: PosKeyState): PosKeyOutcome {
  if (event.key === "F1") return stopped(state.dialogOpen ? null : "shortcuts");
  if (state.dialogOpen || event.altKey) return NONE;
  if (event.ctrlKey || event.metaKey) {
    if (event.key === "Enter") {
      if (state.typing) return NONE;
      return stopped(state.canPay ? "payCash" : null);
    }
    const action = CTRL_KEYS[event.key.toLowerCase()];
    return action ? stopped(action) : NONE;
  }
  if (FUNCTION_KEYS[event.key]) return stopped(FUNCTION_KEYS[event.key]);
  if (PAY_KEYS[event.key]) return stopped(state.canPay ? PAY_KEYS[event.key] : null);
  if ((event.key === "+" || event.key === "-") && !state.typing && state.lastLineCounted) {
    return stopped(event.key === "+" ? "qtyUp" : "qtyDown");
  }
  return NONE;
}
