// The cashier's screen: the catalogue, the order being made, its totals and the pay buttons.
import { Menu } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { ProductRecord } from "../../backend/products/productRecords";
import { dbCall, desktopCall } from "../../boot/desktopCall";
import { countedText, ITEMS } from "../../domain/countedNoun";
import { isMeasured } from "../../domain/measuredUnits";
import { formatMoney } from "../format/format";
import { shopBusinessType } from "../navigation/businessTypes";
import type { PageProps } from "../root/pageProps";
import {
  type CartLine,
  lineOfProduct,
  qtyByProduct,
  removeLine,
  sameLine,
  setLineQty,
} from "./cartLines";
import { type LoadedOffer, summarizeCart } from "./cartSummary";
import { askModifiers, askQuantity, stockWarning } from "./addProduct";
import { CartDetails } from "./CartDetails";
import { CartLineRow } from "./CartLineRow";
import { CartSummaryView } from "./CartSummaryView";
import { footerState, type FooterState, todaysCount } from "./footerLines";
import { PayButtons } from "./PayButtons";
import { askProductForm } from "../products/productFormAsk";
import { PosCatalog } from "./PosCatalog";
import { linkChipText } from "../link/linkText";
import { useLinkStatus } from "../link/useLinkStatus";
import { PosFooter } from "./PosFooter";
import { nextInvoiceNumber, type PaymentMethod } from "./saleBuilder";
import { recallUnsureSales, usePaySale } from "./usePaySale";
import { usePolled, useTick } from "./usePolled";
import { payWaits, usePosCart } from "./usePosCart";
import { noteTypedQuantity, quantityWaitText, unfinishedQuantity } from "./typedQuantities";
import { useMostlyVisible } from "./useMostlyVisible";
import { OrderControls, SendRoundButton, TablesStrip } from "./RestaurantControls";
import { useRestaurant } from "./useRestaurant";
import type { CartState } from "./cartMemory";
import { SEND_AGAIN, WORK_NOTE, WORK_WAIT } from "./cartWorkText";
import { cartUserKey, sayTo } from "./cartWords";
import { discardHeld, type HeldCartEntry } from "./heldCarts";
import { cartParking } from "./cartParking";
import { HeldCartsStrip } from "./HeldCartsStrip";
import { NewCustomerButton } from "./NewCustomerButton";
import { useHeldCarts } from "./useHeldCarts";
import { cameraAvailable } from "./barcodeReader";
import { CameraScanner } from "./CameraScanner";
import { ShortcutsDialog } from "./ShortcutsDialog";
import { dialogHoldsFocus, useFocusHome } from "../ui/dialogFocus";
import { usePosInvoices } from "./usePosInvoices";
import { PrintNotices } from "./PrintNotices";
import { usePosKeys } from "./usePosKeys";
import { type CameraMemory, useScanner } from "./useScanner";

const OFFERS_EVERY_MS = 60_000;
const BACKUP_EVERY_MS = 60_000;

function touchOnly(): boolean {
  return typeof window.matchMedia === "function" && window.matchMedia("(hover: none)").matches;
}

export function PosScreen(props: PageProps) {
  const { session, data, notify, openPage, openMenu } = props;
  const userKey = cartUserKey(session);
  /** Words about this user's cart reach this user, wherever they are by the time they come. */
  const say = useCallback(
    (text: string, type?: "ok" | "err") => sayTo(userKey, text, type),
    [userKey],
  );
  const restaurant = shopBusinessType(data.shop?.business_type, true) === "restaurant";
  const { cart, entry, desk } = usePosCart(userKey, restaurant);
  const { work } = entry;
  // First of all: whether a sale the disk failed to write (before a crash, too) is in the books.
  useEffect(() => {
    void recallUnsureSales(userKey, desk, say);
  }, [userKey, desk, say]);
  /** True while the cart waits for an answer, saying why nothing changes; asked at the keystroke. */
  const cartHeld = useCallback(() => {
    const running = desk.read().work;
    if (running) say(WORK_WAIT[running], "err");
    return running !== null;
  }, [desk, say]);
  /** A change of the cashier's; while the cart waits for an answer it says why it does not happen. */
  const updateCart = useCallback(
    (change: (before: CartState) => CartState) => {
      if (!desk.change(change)) cartHeld();
    },
    [desk, cartHeld],
  );
  const [search, setSearch] = useState("");
  const [detailsOpen, setDetailsOpen] = useState(false);
  const searchBox = useRef<HTMLInputElement>(null);
  const screen = useRef<HTMLDivElement>(null);
  const details = useRef<HTMLDivElement>(null);
  /** A field of the details panel to focus once it is drawn open: 0 the name, 1 the phone. */
  const [detailsField, setDetailsField] = useState<{ at: number } | null>(null);
  useEffect(() => {
    if (detailsField)
      details.current?.querySelectorAll<HTMLInputElement>("input")[detailsField.at]?.focus();
  }, [detailsField]);
  /** Opens the details panel with the focus in the customer's name, or in the phone once named. */
  const openDetailsAtCustomer = useCallback(() => {
    setDetailsOpen(true);
    setDetailsField({ at: desk.read().cart.customerName.trim() ? 1 : 0 });
  }, [desk]);
  const payButtons = useRef<HTMLDivElement>(null);
  const cartScroll = useRef<HTMLDivElement>(null);
  const payVisible = useMostlyVisible(payButtons);
  const mainTill = !session.merchant._linked;
  const { status: link } = useLinkStatus(!mainTill);

  const [offers, reloadOffers] = usePolled<LoadedOffer[]>(
    () => dbCall("getActiveOffers", {}),
    OFFERS_EVERY_MS,
    [],
  );
  // Kept as the footer's words, so a status whose ages read the same draws nothing.
  const [footer, reloadBackup] = usePolled<FooterState | null>(
    mainTill ? () => desktopCall("backupStatus", {}).then(footerState) : null,
    BACKUP_EVERY_MS,
    null,
  );
  const invoiceCount = data.invoices.length;
  useEffect(() => reloadBackup(), [invoiceCount, reloadBackup]);
  const tick = useTick(OFFERS_EVERY_MS);

  const summary = useMemo(
    () =>
      summarizeCart({
        lines: cart.lines,
        offers,
        discount: cart.discount,
        vatRate: cart.vatRate,
        roundingStep: cart.roundingStep,
        at: new Date().toISOString(),
      }),
    // The tick makes offers that start or end while the cart is open count at once.
    [cart.lines, cart.discount, cart.vatRate, cart.roundingStep, offers, tick],
  );

  useEffect(() => {
    if (!touchOnly()) searchBox.current?.focus();
  }, []);
  // The search box is where the focus comes back to: after a dialog, and whenever the control
  // that had it went away.
  useFocusHome(screen, () => {
    if (!touchOnly()) searchBox.current?.focus();
  });

  /** The product whose questions are open, for a scan meanwhile to wait for. */
  const adding = useRef<Promise<void> | null>(null);
  const addProduct = useCallback(
    (product: ProductRecord) => {
      const run = (async () => {
        const qty = await askQuantity(product);
        if (!qty.ok) {
          if (qty.error) notify(qty.error, "err");
          return;
        }
        const modifiers = await askModifiers(product);
        if (modifiers === null) return;
        desk.add(lineOfProduct(product, qty.value, modifiers));
        setSearch("");
        const warning = stockWarning(product, new Date());
        if (warning) notify(warning, "err");
      })();
      adding.current = run;
      const done = () => {
        if (adding.current === run) adding.current = null;
      };
      run.then(done, done);
      return run;
    },
    [notify, desk],
  );
  // One function for every tile, so a reload redraws only the tiles whose product changed.
  const addTile = useCallback((product: ProductRecord) => void addProduct(product), [addProduct]);

  const [held, reloadHeld] = useHeldCarts();
  const parking = cartParking({
    desk,
    notify: say,
    reloadHeld,
    leaveTable: () => restaurantPart.leaveForHold(),
    openDetails: () => setDetailsOpen(true),
  });

  const tableCount = typeof data.shop?.table_count === "number" ? data.shop.table_count : 0;
  const kitchenScreen = data.shop?.kitchen_screen === true;
  const restaurantPart = useRestaurant({
    active: restaurant && tableCount > 0,
    kitchenScreen,
    cart,
    desk,
    notify: say,
    parkThen: parking.parkThen,
  });
  const owner = session.merchant._isOwner;
  /** After a table is chosen or its round sent the cashier goes on from the search box. */
  const backToSearch = () => {
    if (!touchOnly() && !dialogHoldsFocus()) searchBox.current?.focus();
  };
  const tables: typeof restaurantPart = {
    ...restaurantPart,
    chooseTable: (tableNo) => {
      restaurantPart.chooseTable(tableNo);
      backToSearch();
      return undefined;
    },
    pickWaiting: async (order) => {
      await restaurantPart.pickWaiting(order);
      backToSearch();
    },
    send: async () => {
      await restaurantPart.send();
      backToSearch();
    },
  };

  const { pay } = usePaySale({
    props,
    userKey,
    desk,
    summary,
    orderType: restaurant ? (cart.tableOrder ? "dine_in" : restaurantPart.orderType) : null,
    openDetails: openDetailsAtCustomer,
    // The next customer's code goes into the search box, never into a field of the sale just
    // saved (a typed number would become the next sale's discount).
    afterSale: () => backToSearch(),
    reloadOffers,
    diskFailed: reloadBackup,
    scrollCartToTop: () => cartScroll.current?.scrollTo?.({ top: 0 }),
    ...(restaurant
      ? {
          settleTable: restaurantPart.settleTable,
          tableRefused: restaurantPart.tableRefused,
        }
      : {}),
  });
  const busy = payWaits(work);
  /** Where the lines' quantity fields tell of a text that is no quantity yet; the pay buttons read it. */
  const noteTyping = useCallback(
    (lineKey: string, name: string | null) => noteTypedQuantity(userKey, lineKey, name),
    [userKey],
  );
  // A new sale waits while a line's quantity is typed and says no quantity yet; a sale sent
  // before goes again as it was.
  const payTyped = (method: PaymentMethod) => {
    const name = desk.read().work === null ? unfinishedQuantity(userKey) : null;
    if (name !== null) {
      notify(quantityWaitText(name), "err");
      return;
    }
    void pay(method);
  };

  const [shortcutsOpen, setShortcutsOpen] = useState(false);
  const focusSearch = () => {
    searchBox.current?.focus();
    searchBox.current?.select();
  };
  const newCustomer = async () => {
    invoicePanels.closeBrowser();
    if (!(await parking.newCustomer())) return;
    if (!touchOnly()) focusSearch();
  };
  const resume = (held: HeldCartEntry | null) => parking.resume(held);
  const discard = async (entry: HeldCartEntry) => {
    await discardHeld(entry, notify);
    reloadHeld();
  };
  const invoicePanels = usePosInvoices({
    props,
    focusSearch,
    onNewCustomer: () => void newCustomer(),
  });
  const cameraMemory = useRef<CameraMemory>(new Map());
  const [cameraOpen, setCameraOpen] = useState(false);
  const [cameraStatus, setCameraStatus] = useState("");
  const scanner = useScanner({
    products: data.products,
    notify,
    addProduct: (product) => void addProduct(product),
    adding: () => adding.current,
    setSearch,
    openByCode: (code) => void invoicePanels.openByCode(code),
    camera: {
      memory: cameraMemory.current,
      setStatus: setCameraStatus,
      close: () => setCameraOpen(false),
    },
    cameraOpen,
  });
  const openCamera = () => {
    if (!cameraAvailable()) {
      notify("الكاميرا غير مدعومة في هذا المتصفح", "err");
      return;
    }
    cameraMemory.current.clear();
    setCameraStatus("جاري تشغيل الكاميرا...");
    setCameraOpen(true);
  };
  const lastLine = cart.lines[cart.lines.length - 1];
  const stepLastLine = (by: number) =>
    updateCart((before) => {
      const last = before.lines.length - 1;
      return { ...before, lines: setLineQty(before.lines, last, before.lines[last].qty + by) };
    });
  usePosKeys({
    searchBox,
    canPay: () => {
      const now = desk.read();
      return !payWaits(now.work) && (now.cart.lines.length > 0 || now.work === "unsure");
    },
    lastLineCounted: lastLine !== undefined && !isMeasured(lastLine.unit),
    actions: {
      shortcuts: () => setShortcutsOpen(true),
      print: invoicePanels.printLast,
      newCustomer: () => void newCustomer(),
      focusSearch,
      payCash: () => payTyped("cash"),
      payWallet: () => payTyped("wallet"),
      payDebt: () => payTyped("debt"),
      toggleDetails: () => {
        if (detailsOpen) {
          setDetailsOpen(false);
          focusSearch();
        } else {
          setDetailsOpen(true);
          setDetailsField({ at: 0 });
        }
      },
      browse: invoicePanels.browse,
      resume: () => void resume(null),
      qtyUp: () => stepLastLine(1),
      qtyDown: () => stepLastLine(-1),
    },
  });

  const inCart = useMemo(() => qtyByProduct(cart.lines), [cart.lines]);
  const shopName =
    typeof data.shop?.name === "string" && data.shop.name.trim() ? data.shop.name : "Dafrel";
  const table = cart.tableOrder;
  const title =
    cart.heldLabel ||
    (table
      ? `طاولة ${table.table_no}${table.order_no !== null ? ` · طلب ${table.order_no}` : ""}`
      : restaurant
        ? "طلب جديد"
        : `الطلب ${entry.sale?.number ?? nextInvoiceNumber(data.shop)}`);
  const hasUnsent = (index: number) =>
    restaurantPart.unsent.some((line) => sameLine(line, cart.lines[index])) || table === null;
  const lineCount = cart.lines.length;

  return (
    <div className="pos" ref={screen}>
      <header className="pos-bar">
        <button type="button" className="icon-button" aria-label="القائمة" onClick={openMenu}>
          <Menu size={20} aria-hidden="true" />
        </button>
        <strong className="pos-shop">{shopName}</strong>
        {mainTill && <span className="status-chip ok">يعمل دون إنترنت</span>}
        {link && (
          <span className={link.online ? "status-chip ok" : "status-chip warn"}>
            {linkChipText(link.online, link.pending)}
          </span>
        )}
        <span className="pos-who">
          {session.staff ? `الكاشير: ${session.staff.name}` : "صاحب المحل"}
        </span>
      </header>

      <div className="pos-body">
        <PosCatalog
          ref={searchBox}
          products={data.products}
          loading={props.loading}
          search={search}
          onSearch={setSearch}
          onEnter={scanner.searchEnter}
          onCamera={restaurant ? undefined : openCamera}
          inCart={inCart}
          onAdd={addTile}
          onAddFirst={() => {
            askProductForm();
            openPage("products");
          }}
        />

        <section className="pos-cart" aria-label="الطلب">
          {/* Lines and fields scroll; the totals and the pay buttons below them always stay in view. */}
          <div className="pos-cart-scroll" ref={cartScroll}>
            <div className="pos-cart-head">
              <button
                type="button"
                className="ghost-button pos-to-items"
                onClick={() =>
                  document.getElementById("pos-catalog")?.scrollIntoView?.({ behavior: "smooth" })
                }
              >
                الأصناف
              </button>
              <h2>{title}</h2>
              <NewCustomerButton userKey={userKey} onClick={() => void newCustomer()} />
              <button
                type="button"
                className="ghost-button"
                disabled={lineCount === 0 || busy}
                onClick={() => updateCart((before) => ({ ...before, lines: [] }))}
              >
                إفراغ
              </button>
              {table !== null && table.id !== "" && lineCount === 0 && (
                <button type="button" className="ghost-button" onClick={restaurantPart.leaveTable}>
                  رجوع
                </button>
              )}
            </div>
            <HeldCartsStrip
              held={held}
              onResume={(entry) => void resume(entry)}
              onDiscard={(entry) => void discard(entry)}
            />
            {restaurant && <TablesStrip restaurant={tables} owner={owner} />}

            {work && (
              <p className="pos-work-note" role="status">
                {WORK_NOTE[work]}
                {SEND_AGAIN.has(work) && (
                  <button
                    type="button"
                    className="ghost-button"
                    onClick={() => void parking.sendAgain()}
                  >
                    أعد الإرسال
                  </button>
                )}
              </p>
            )}
            <div className="pos-lines">
              {lineCount === 0 ? (
                <div className="empty-state compact">اضغط على صنف لإضافته إلى الطلب</div>
              ) : (
                cart.lines.map((line, index) => (
                  <CartLineRow
                    key={`${line.product_id}:${index}`}
                    line={line}
                    locked={work !== null}
                    held={cartHeld}
                    noteTyping={noteTyping}
                    onQty={(qty) =>
                      updateCart((before) => ({
                        ...before,
                        lines: setLineQty(before.lines, index, qty),
                      }))
                    }
                    onRemove={() =>
                      updateCart((before) => ({
                        ...before,
                        lines: removeLine(before.lines, index),
                      }))
                    }
                    onNote={
                      restaurant && hasUnsent(index)
                        ? () => void restaurantPart.editNote(index)
                        : undefined
                    }
                  />
                ))
              )}
              {entry.next.map((line: CartLine, index) => (
                <CartLineRow
                  key={`next:${line.product_id}:${index}`}
                  line={line}
                  locked
                  held={cartHeld}
                  next
                  onQty={() => undefined}
                  onRemove={() => undefined}
                />
              ))}
            </div>

            <CartDetails
              ref={details}
              cart={cart}
              open={detailsOpen}
              onToggle={() => setDetailsOpen((open) => !open)}
              onChange={(patch) => updateCart((before) => ({ ...before, ...patch }))}
              locked={work !== null}
              held={cartHeld}
            />
            {restaurant && (
              <OrderControls
                restaurant={tables}
                tableCount={tableCount}
                owner={owner}
                onOpenSettings={() => openPage("settings")}
              />
            )}
          </div>
          <div className="pos-checkout">
            <CartSummaryView summary={summary} />
            {restaurant && (
              <SendRoundButton
                restaurant={tables}
                kitchenScreen={kitchenScreen}
                userKey={userKey}
              />
            )}
            <PayButtons ref={payButtons} userKey={userKey} shown={work} onPay={payTyped} />
          </div>
        </section>
      </div>

      {!payVisible && lineCount > 0 && (
        <button
          type="button"
          className="pos-mobile-bar"
          onClick={() => payButtons.current?.scrollIntoView?.({ behavior: "smooth" })}
        >
          <strong>{formatMoney(summary.grandTotal)}</strong>
          <span>{countedText(lineCount, ITEMS)}</span>
          <span>الطلب والدفع</span>
        </button>
      )}

      <PosFooter
        mainTill={mainTill}
        link={link}
        todayCount={todaysCount(data.invoices, data.shop, new Date())}
        backup={footer?.backup ?? null}
        disk={footer?.disk ?? null}
        onShortcuts={() => {
          if (!dialogHoldsFocus()) setShortcutsOpen(true);
        }}
        onPreviousInvoice={invoicePanels.browse}
      />
      <PrintNotices userKey={userKey} mayOpenDrawer={session.staff === null} notify={say} />
      {invoicePanels.panels}
      {cameraOpen && (
        <CameraScanner
          status={cameraStatus}
          onCode={(text) => scanner.handleCode(text, true)}
          onReady={() => setCameraStatus("جاهز للقراءة")}
          onFailure={(text) => {
            setCameraOpen(false);
            notify(text, "err");
          }}
          onClose={() => setCameraOpen(false)}
        />
      )}
      {shortcutsOpen && (
        <ShortcutsDialog restaurant={restaurant} onClose={() => setShortcutsOpen(false)} />
      )}
    </div>
  );
}
