import type { DependencyList } from "react";
import { failureText } from "../products/productsPageProps";
import { useLatestAnswer } from "../shared/useLatestAnswer";
import { NotLoaded } from "../ui/NotLoaded";

export type AccountsLoad<T> = (
  | { kind: "loading" }
  | { kind: "ready"; value: T }
  | { kind: "failed"; message: string }
) & { retry: () => void };

/** A ledger request run whenever the version or the period changes; only its latest answer counts. */
export function useAccountsQuery<T>(
  request: () => Promise<T>,
  deps: DependencyList,
): AccountsLoad<T> {
  const answer = useLatestAnswer(request, deps);
  if (answer.kind === "failed")
    return {
      kind: "failed",
      message: failureText(answer.error, "تعذّر حساب الأرقام"),
      retry: answer.retry,
    };
  return answer;
}

/** What a tab shows while it has no figures: the loading words, or the failure and a retry. */
export function notReady(load: AccountsLoad<unknown>, loadingText = "جارٍ الحساب…") {
  if (load.kind === "ready") return null;
  return (
    <NotLoaded
      failure={load.kind === "failed" ? load.message : null}
      loading={loadingText}
      onRetry={load.retry}
    />
  );
}
