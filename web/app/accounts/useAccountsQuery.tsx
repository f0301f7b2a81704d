import type { DependencyList } from "react";
import { failureText } from "../products/productsPageProps";
import { useLatestAnswer } from "../shared/useLatestAnswer";

export type AccountsLoad<T> =
  | { kind: "loading" }
  | { kind: "ready"; value: T }
  | { kind: "failed"; message: string };

/** A ledger request run whenever the version or the period changes; only its latest answer counts. */
export function useAccountsQuery<T>(
  request: () => Promise<T>,
  deps: DependencyList,
): AccountsLoad<T> {
  const answer = useLatestAnswer(request, deps);
  if (answer.kind === "failed")
    return { kind: "failed", message: failureText(answer.error, "تعذّر حساب الأرقام") };
  return answer;
}

/** What a tab shows while it has no figures: the loading or the failure text. */
export function notReady(load: AccountsLoad<unknown>, loadingText = "جارٍ الحساب…") {
  if (load.kind === "loading") return <div className="empty-state compact">{loadingText}</div>;
  if (load.kind === "failed") return <div className="empty-state compact">{load.message}</div>;
  return null;
}
