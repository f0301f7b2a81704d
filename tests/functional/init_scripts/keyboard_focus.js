// A cashier at the keyboard, with real key presses (the harness plays each step's xdotool
// commands, "[probe] focus-step-<n> {commands}", then Pause): a sale paid from the discount field
// and the next code typed, the dialogs holding the focus, the focus back in the search box after
// each dialog and sale, the menu drawer, and axe-core (loaded before this script) on the sales
// screen, its dialogs and the other pages. At the end: "[probe] focus-done <json>".
(() => {
  const { report, sleep, waitFor, find, field, click, keySteps, setUpShop, untilLoaded } = window.pageDriver;

  const steps = keySteps("focus-step-");
  async function send(...commands) {
    await steps.send(...commands);
    await sleep(300);
  }
  async function db(action, payload) {
    const result = await window.dafrelDesktop.invoke("db", { action, payload });
    if (!result.ok) throw new Error(`${action}: ${result.message}`);
    return result.data;
  }

  const searchBox = () => document.querySelector(".pos-search input");
  const inSearch = () => document.activeElement === searchBox();
  const layer = () => {
    const layers = document.querySelectorAll(".modal-layer");
    return layers[layers.length - 1] || null;
  };
  const inLayer = (element = document.activeElement) => layer() !== null && layer().contains(element);
  const toast = () => (document.querySelector(".toast") || { textContent: "" }).textContent;
  const lineCount = () => document.querySelectorAll(".pos-ln").length;
  const cartText = () => (document.querySelector(".pos-lines") || { textContent: "" }).textContent;
  const focused = () => {
    const element = document.activeElement;
    if (!element || element === document.body) return "body";
    return `${element.tagName.toLowerCase()} ${element.getAttribute("aria-label") || element.textContent.trim().slice(0, 30)}`;
  };

  // Where the focus went during a step, and how many Tabs it took.
  let trail = [];
  let tabs = 0;
  document.addEventListener("focusin", (event) => trail.push(event.target), true);
  // Shift+Tab from xdotool may reach the page unnamed, with the Tab key's code.
  window.addEventListener("keydown", (event) => {
    if (event.code === "Tab") tabs += 1;
  }, true);

  const axeFound = {};
  const axePassed = {};
  async function axeCheck(state) {
    const result = await window.axe.run(document, { resultTypes: ["violations"] });
    axePassed[state] = result.passes.length;
    axeFound[state] = result.violations.map((violation) => ({
      id: violation.id,
      impact: violation.impact,
      targets: violation.nodes.slice(0, 3).map((node) => String(node.target)),
      summary: violation.nodes[0] ? violation.nodes[0].failureSummary : "",
    }));
  }

  const TAB_WALK = [["key", "--delay", "40", ...Array(15).fill("Tab")], ["key", "--delay", "40", "shift+Tab", "shift+Tab", "shift+Tab"]];

  async function setUp() {
    await setUpShop("بقالة المفاتيح");
    await db("insertProduct", { id: "rice", code: "2001", name: "رز", sell: 20000, qty: 50, unit: "قطعة" });
    await db("insertProduct", { id: "pepsi", code: "1005", name: "بيبسي 330", sell: 1000, qty: 50, unit: "قطعة" });
    await db("insertProduct", { id: "cheese", code: "3001", name: "جبنة", sell: 1000, qty: 50, unit: "كيلو" });
    await db("insertProduct", {
      id: "tea",
      code: "4001",
      name: "شاي",
      sell: 500,
      qty: 50,
      unit: "قطعة",
      modifiers: [
        { id: "m1", name: "سكر زيادة", price: 0 },
        { id: "m2", name: "نعناع", price: 100 },
      ],
    });
    await click("refresh", () => find(".top-actions button", "تحديث"));
    await waitFor("the product tiles", () => find(".pos-tile", "شاي"));
  }

  // A sale paid with F7 from the discount field, then a code typed by hand and Enter.
  async function payFromDiscount(seen) {
    await click("rice tile", () => find(".pos-tile", "رز"));
    await waitFor("the rice line", () => lineCount() === 1);
    await axeCheck("sales screen with a cart");

    // The closed menu takes no focus: Tab walks the screen without entering it.
    seen.menu_closed_inert = document.querySelector(".sidebar").inert === true;
    searchBox().focus();
    trail = [];
    await send(["key", "--delay", "30", ...Array(40).fill("Tab")]);
    seen.tabs_into_closed_menu = trail.filter((element) => element.closest(".sidebar")).length;

    searchBox().focus();
    await send(["key", "F3"]);
    seen.f3 = document.activeElement === field("اسم الزبون");
    await send(["key", "Tab"], ["key", "Tab"]);
    seen.discount_focused = document.activeElement === field("الخصم (ل.س)");
    await send(["key", "F7"]);
    await waitFor("the wallet sale", () => toast().startsWith("تم حفظ الفاتورة") && lineCount() === 0);
    seen.after_wallet_sale = focused();
    await send(["type", "--delay", "300", "1005"], ["key", "Return"]);
    await waitFor("a line after the typed code", () => lineCount() > 0 || toast().includes("غير موجود"));
    seen.typed_code = { cart: cartText(), discount: field("الخصم (ل.س)") ? field("الخصم (ل.س)").value : null };
    await send(["key", "F9"]);
    await waitFor("the cash sale", () => find(".pos-foot", "فواتير اليوم: 2") && lineCount() === 0);
    seen.after_cash_sale = focused();
    const { invoices } = await db("listInvoices", { limit: 5 });
    seen.stored = invoices.map((invoice) => ({
      total: invoice.total,
      discount: invoice.disc_amt,
      items: invoice.items.map((item) => item.name),
    }));

    // F10 without a name: the name field; F3 closes the panel back to the search box.
    await send(["type", "--delay", "300", "1005"], ["key", "Return"]);
    await waitFor("the pepsi line", () => lineCount() === 1);
    await send(["key", "F10"]);
    seen.f10 = { toast: toast(), name_field: document.activeElement === field("اسم الزبون") };
    await send(["key", "F3"]);
    seen.f3_closes = { panel: document.querySelector(".pos-details-fields") === null, focus: focused() };
  }

  // F1, F6 and PageUp: the dialog has the focus, Tab stays inside, keys change nothing behind it,
  // and Escape brings the focus back to the search box.
  async function dialogs(seen) {
    seen.dialogs = {};
    for (const [key, state] of [
      ["F1", "shortcuts dialog"],
      ["F6", "invoice browser"],
      ["Prior", "invoice browser from PageUp"],
    ]) {
      searchBox().focus();
      const before = { cart: cartText(), search: searchBox().value };
      await send(["key", key]);
      const outcome = { opened: layer() !== null, focus_inside: inLayer() };
      if (key !== "Prior") await axeCheck(state);
      trail = [];
      tabs = 0;
      await send(...TAB_WALK);
      outcome.tabs = tabs;
      outcome.tabs_outside = trail.filter((element) => !inLayer(element)).map((element) => element.outerHTML.slice(0, 80));
      outcome.focus_inside_after_tabs = inLayer();
      outcome.footer_inert = document.querySelector(".pos-foot-keys").closest("[inert]") !== null;
      await send(["type", "--delay", "200", "+5"]);
      outcome.behind_unchanged = cartText() === before.cart && searchBox().value === before.search;
      outcome.layers = document.querySelectorAll(".modal-layer").length;
      await send(["key", "Escape"]);
      outcome.closed = layer() === null;
      outcome.focus_after = focused();
      outcome.in_search = inSearch();
      seen.dialogs[state] = outcome;
    }

    // The amendment editor from the browser: its first field has the focus; Escape goes home.
    await send(["key", "F6"]);
    await click("amend button", () => find(".modal-layer button", "تعديل الفاتورة"));
    await waitFor("the amendment editor", () => find(".modal-head strong", "تعديل INV-"));
    const editor = { focus: focused(), inside: inLayer(), field: document.activeElement.tagName === "INPUT" };
    await axeCheck("amendment editor");
    await send(["key", "Escape"]);
    editor.closed = layer() === null;
    editor.in_search = inSearch();
    seen.amendment_editor = editor;

    // A weight asked for a product by the kilo, then the extras of a product that has them.
    await send(["type", "--delay", "6", "3001"], ["key", "Return"]);
    await waitFor("the weight prompt", () => find(".modal-head strong", "أدخل الوزن بالكيلو"));
    const weight = { prompt_field: inLayer() && document.activeElement.tagName === "INPUT" };
    await axeCheck("weight prompt");
    await send(["key", "Return"]);
    await waitFor("the cheese line", () => cartText().includes("جبنة"));
    weight.closed = layer() === null;
    weight.in_search = inSearch();
    seen.weight = weight;

    await send(["type", "--delay", "6", "4001"], ["key", "Return"]);
    await waitFor("the extras pick", () => find(".modal-head strong", "إضافات شاي"));
    const extras = { first_option: inLayer() && document.activeElement.textContent.includes("سكر زيادة") };
    await axeCheck("extras pick");
    await send(["key", "Escape"]);
    extras.closed = layer() === null;
    extras.no_line = !cartText().includes("شاي");
    extras.in_search = inSearch();
    seen.extras = extras;
  }

  // The menu drawer: opened from its button its first entry has the focus, Tab stays in it, and
  // Escape closes it with the focus back on the button.
  async function menu(seen) {
    const button = document.querySelector('.pos-bar button[aria-label="القائمة"]');
    button.focus();
    await send(["key", "Return"]);
    const drawer = document.querySelector(".sidebar");
    const outcome = {
      open: drawer.classList.contains("open"),
      first_entry: document.activeElement === drawer.querySelector(".nav-list button"),
    };
    trail = [];
    await send(["key", "--delay", "40", ...Array(12).fill("Tab")]);
    outcome.tabs_outside = trail.filter((element) => !drawer.contains(element)).length;
    await send(["key", "Escape"]);
    outcome.closed = !drawer.classList.contains("open") && drawer.inert === true;
    outcome.back_on_button = document.activeElement === button;
    seen.menu = outcome;
  }

  async function pages(seen) {
    for (const [tab, selector, state] of [
      ["المنتجات", ".product-page", "products page"],
      ["الفواتير", ".invoices-page", "invoices page"],
      ["التقارير", ".reports-page", "reports page"],
      ["الإعدادات", ".settings-page", "settings page"],
    ]) {
      await click(`${tab} tab`, () => find(".nav-list button", tab));
      await waitFor(state, () => document.querySelector(selector));
      await untilLoaded();
      await sleep(300);
      await axeCheck(state);
    }
    await click("sign out", () => find(".top-actions button", "خروج"));
    await waitFor("the PIN pad", () => find(".pin-note", "أدخل رمز الدخول"));
    await axeCheck("PIN sign-in");
    await send(["type", "--delay", "150", "2580"], ["key", "Return"]);
    await waitFor("the sales screen again", () => searchBox());
    await sleep(300);
    seen.signed_in_focus = focused();
  }

  async function run() {
    const seen = {};
    let error = null;
    try {
      if (!window.axe) throw new Error("axe-core was not loaded");
      await waitFor("setup heading", () => find("h1", "أهلًا بك في Dafrel"));
      await setUp();
      await payFromDiscount(seen);
      await dialogs(seen);
      await menu(seen);
      await pages(seen);
    } catch (caught) {
      error = String(caught && caught.message ? caught.message : caught);
    }
    report("focus-done", { error, seen, axe: axeFound, axe_passed: axePassed });
  }

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", () => void run());
  else void run();
})();
