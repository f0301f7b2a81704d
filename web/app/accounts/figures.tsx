import { formatNumber } from "../format/format";

const TINY = 0.005;

/** An amount: "—" for nothing, a negative one in parentheses. */
export function amountText(n: number): string {
  if (Math.abs(n) < TINY) return "—";
  return n < 0 ? `(${formatNumber(-n)})` : formatNumber(n);
}

/** A balance: its size with "مدين" for a positive and "دائن" for a negative one. */
export function balanceText(n: number): string {
  if (Math.abs(n) < TINY) return "—";
  return `${formatNumber(Math.abs(n))} ${n > 0 ? "مدين" : "دائن"}`;
}

/** An account's name that opens its statement. */
export function AccountLink(props: {
  account: { key: string; code: string; name: string };
  onOpen: (account: { key: string; code: string; name: string }) => void;
}) {
  return (
    <button type="button" className="account-link" onClick={() => props.onOpen(props.account)}>
      {props.account.name}
    </button>
  );
}
