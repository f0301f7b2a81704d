import { LogOut, Menu, RefreshCw } from "lucide-react";
import { type ReactNode, useLayoutEffect, useRef } from "react";
import { businessTypeById } from "../navigation/businessTypes";
import { navLabel, type NavTab } from "../navigation/navTabs";
import type { Session } from "../signin/localSession";
import { Toast } from "../ui/Toast";
import type { ToastState } from "../ui/useToast";
import type { AppShop } from "./appData";
import { useDrawerFocus } from "./useDrawerFocus";

interface AppFrameProps {
  session: Session;
  shop: AppShop | null;
  businessType: string;
  desktop: boolean;
  tabs: readonly NavTab[];
  page: string;
  menuOpen: boolean;
  loading: boolean;
  toast: ToastState | null;
  onOpenPage: (id: string) => void;
  onMenu: (open: boolean) => void;
  onRefresh: () => void;
  onSignOut: () => void;
  children: ReactNode;
}

export function displayName(shop: AppShop | null, session: Session): string {
  const shopName = typeof shop?.name === "string" ? shop.name.trim() : "";
  return shopName || session.merchant.name.trim() || "Dafrel";
}

function BrandMark({
  shop,
  name,
  className,
}: {
  shop: AppShop | null;
  name: string;
  className: string;
}) {
  const logo = typeof shop?.logo_url === "string" && shop.logo_url ? shop.logo_url : "";
  return (
    <span className={className}>
      {logo ? <img src={logo} alt="" /> : [...(name.trim() || "Dafrel")][0]}
    </span>
  );
}

function staffLine(session: Session): string {
  if (session.staff) return `الموظف: ${session.staff.name}`;
  return session.merchant._isAdmin ? "مدير النظام" : "صاحب المتجر";
}

export function AppFrame(props: AppFrameProps) {
  const { session, shop, businessType, desktop, tabs, page, menuOpen, loading, toast, children } =
    props;
  const name = displayName(shop, session);
  // On the sales page the navigation is a drawer, off screen until the menu button opens it.
  const drawer = page === "sales";
  const sidebar = useRef<HTMLElement>(null);
  useDrawerFocus(sidebar, drawer && menuOpen, () => props.onMenu(false));
  const pageTab = tabs.find((tab) => tab.id === page);
  // The document scrolls, not the page: a page opened from the menu starts at its top.
  useLayoutEffect(() => {
    window.scrollTo?.(0, 0);
  }, [page]);
  return (
    <div className={page === "sales" ? "app-shell pos-mode" : "app-shell"}>
      <aside
        ref={sidebar}
        className={menuOpen ? "sidebar open" : "sidebar"}
        inert={drawer && !menuOpen}
      >
        <div className="brand">
          <BrandMark shop={shop} name={name} className="brand-mark" />
          <div>
            <strong>{name}</strong>
            <small>{businessTypeById(businessType).short}</small>
          </div>
        </div>
        <nav className="nav-list">
          {tabs.map((tab) => (
            <button
              key={tab.id}
              type="button"
              className={tab.id === page ? "active" : undefined}
              aria-current={tab.id === page ? "page" : undefined}
              onClick={() => {
                props.onOpenPage(tab.id);
                props.onMenu(false);
              }}
            >
              <tab.icon size={18} aria-hidden="true" />
              <span>{navLabel(tab, businessType, desktop)}</span>
            </button>
          ))}
        </nav>
      </aside>
      {menuOpen && (
        <button
          type="button"
          className="backdrop mobile-only"
          aria-label="إغلاق"
          onClick={() => props.onMenu(false)}
        />
      )}
      <div className="workspace">
        <header className="topbar">
          <div className="app-brand">
            <BrandMark shop={shop} name={name} className="app-brand-mark" />
            <span className="app-brand-text">{name}</span>
          </div>
          <button
            type="button"
            className="icon-button mobile-only"
            aria-label="القائمة"
            onClick={() => props.onMenu(true)}
          >
            <Menu size={20} aria-hidden="true" />
          </button>
          <div className="merchant-title">
            <strong>{name}</strong>
            <small>{staffLine(session)}</small>
          </div>
          <div className="top-actions">
            {loading && (
              <span className="muted-chip">
                <RefreshCw size={14} aria-hidden="true" /> تحميل
              </span>
            )}
            <button type="button" className="ghost-button" onClick={props.onRefresh}>
              <RefreshCw size={16} aria-hidden="true" /> تحديث
            </button>
            <button type="button" className="ghost-button" onClick={props.onSignOut}>
              <LogOut size={16} aria-hidden="true" /> خروج
            </button>
          </div>
        </header>
        <Toast toast={toast} />
        <main className="page-content">
          {/* The page's name for a screen reader; the page draws its own heading. */}
          <h1 className="sr-only">{pageTab ? navLabel(pageTab, businessType, desktop) : name}</h1>
          {children}
        </main>
      </div>
    </div>
  );
}
