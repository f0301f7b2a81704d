// The top of the main window's sales application: sign-in, the working data, the frame, the page.
import { startTransition, useCallback, useEffect, useState } from "react";
import type { BootOutcome } from "../../boot/bootDesktop";
import { desktopCall } from "../../boot/desktopCall";
import { isDesktop } from "../../boot/environment";
import { BootFailureScreen } from "../../boot/screens/BootFailureScreen";
import { MissingDataScreen } from "../../boot/screens/MissingDataScreen";
import { PendingScreen } from "../../boot/screens/PendingScreen";
import { businessTypeOfKind, type ShopKind, shopKindOf } from "../navigation/businessTypes";
import { frameBusinessType, visibleTabs } from "../navigation/navTabs";
import { ShopKindModal } from "../navigation/ShopKindModal";
import { useCartWords } from "../pos/cartWords";
import type { Session } from "../signin/localSession";
import { SignInScreen } from "../signin/SignInScreen";
import { ErrorBoundary } from "../ui/ErrorBoundary";
import { NotLoaded } from "../ui/NotLoaded";
import { useToast } from "../ui/useToast";
import { AppFrame } from "./AppFrame";
import { openKitchenOnce } from "./kitchenAutoOpen";
import { DataDamagedNotice } from "./DataDamagedNotice";
import { PageFailure } from "./PageFailure";
import { PageRouter } from "./PageRouter";
import { setPendingInvoiceCode } from "./pendingInvoiceCode";
import { useAppData } from "./useAppData";
import {
  useDebouncedRefresh,
  useReceiptCapture,
  useReloadBlock,
  useWindowEvent,
} from "./useRootListeners";

interface AppRootProps {
  /** How the backend's boot ended; absent outside the main window's start. */
  boot?: BootOutcome;
}

function readyText(detail: unknown): string {
  const orderNo =
    detail && typeof detail === "object" ? (detail as { order_no?: unknown }).order_no : undefined;
  return orderNo !== undefined && orderNo !== null && orderNo !== ""
    ? `طلب ${String(orderNo)} جاهز`
    : "طلب جاهز من المطبخ";
}

export function AppRoot({ boot }: AppRootProps) {
  const desktop = isDesktop();
  const [session, setSession] = useState<Session | null>(null);
  const [page, setPage] = useState("sales");
  const [menuOpen, setMenuOpen] = useState(false);
  const { toast, notify, dismiss } = useToast();
  useCartWords(session, notify);
  const {
    data,
    arrival,
    loading,
    refreshAll,
    saveShop,
    updateProductQty,
    applySaleLocally,
    clear,
  } = useAppData(session, notify);

  const openPage = useCallback((id: string) => startTransition(() => setPage(id)), []);
  const openMenu = useCallback(() => setMenuOpen(true), []);

  const signIn = useCallback(
    (next: Session) => {
      setSession(next);
      setPage("sales");
      void refreshAll(next);
    },
    [refreshAll],
  );

  const signOut = () => {
    if (isDesktop()) {
      desktopCall("auth.logout", {}).catch((error) =>
        console.warn("[dafrel] sign-out was not confirmed", error),
      );
    }
    setSession(null);
    // What was said to this user is not for the next one.
    dismiss();
    clear();
    setMenuOpen(false);
  };

  useReloadBlock(desktop);
  useDebouncedRefresh(session, desktop, refreshAll);
  useReceiptCapture(desktop && session !== null && page !== "sales", (code) => {
    setPendingInvoiceCode(code);
    openPage("sales");
  });
  useWindowEvent("dafrel:go-sales", () => openPage("sales"));
  useWindowEvent("dafrel:download-failed", (event) =>
    notify(String((event as CustomEvent).detail), "err"),
  );
  useWindowEvent("dafrel:kitchen-ready", (event) =>
    notify(readyText((event as CustomEvent).detail)),
  );
  useEffect(() => openKitchenOnce(session, data.shop, desktop), [session, data.shop, desktop]);

  if (!desktop) {
    if (boot?.kind === "failed" && boot.missing)
      return <MissingDataScreen missing={boot.missing} dataDir={boot.dataDir} />;
    if (boot?.kind === "failed")
      return <BootFailureScreen reason={boot.reason} dataDir={boot.dataDir} />;
    // The web sign-in of the online build is not part of this program.
    return (
      <PendingScreen
        state="outside"
        title="Dafrel"
        note="تسجيل الدخول عبر الإنترنت لم يُضف إلى هذه النسخة بعد."
      />
    );
  }
  const damaged = <DataDamagedNotice desktop={desktop} />;
  if (!session)
    return (
      <>
        {damaged}
        <SignInScreen onLogin={signIn} />
      </>
    );

  const context = { session, shop: data.shop, desktop };
  const businessType = frameBusinessType(context);
  const pickKind = async (kind: ShopKind) => {
    try {
      await saveShop({ business_type: businessTypeOfKind(kind), kind_chosen: true });
      await refreshAll();
    } catch (error) {
      const message = error instanceof Error ? error.message.trim() : "";
      notify(message || "تعذّر تغيير النوع", "err");
      throw error;
    }
  };

  return (
    <>
      {damaged}
      <AppFrame
        session={session}
        shop={data.shop}
        businessType={businessType}
        desktop={desktop}
        tabs={visibleTabs(context)}
        page={page}
        menuOpen={menuOpen}
        loading={loading}
        toast={toast}
        onOpenPage={openPage}
        onMenu={setMenuOpen}
        onRefresh={() => void refreshAll()}
        onSignOut={signOut}
      >
        <ErrorBoundary
          key={page}
          place={`page ${page}`}
          fallback={(error, retry) => <PageFailure error={error} onRetry={retry} />}
        >
          {arrival.kind !== "arrived" ? (
            <NotLoaded
              failure={arrival.kind === "failed" ? arrival.message : null}
              onRetry={() => void refreshAll()}
            />
          ) : (
            <PageRouter
              page={page}
              session={session}
              data={data}
              token={session.token}
              loading={loading}
              notify={notify}
              refreshAll={refreshAll}
              saveShop={saveShop}
              updateProductQty={updateProductQty}
              applySaleLocally={applySaleLocally}
              openPage={openPage}
              openMenu={openMenu}
            />
          )}
        </ErrorBoundary>
      </AppFrame>
      {session.merchant._isOwner && data.shop && data.shop.kind_chosen !== true && (
        <ShopKindModal current={shopKindOf(data.shop.business_type)} onPick={pickKind} />
      )}
    </>
  );
}
