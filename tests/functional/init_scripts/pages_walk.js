// Every page and panel as an owner meets them, first as a restaurant and then, after changing the
// kind before any sale, as a shop. Each stop says "[probe] walk-<n> {photo, problems}" and waits
// for "shot-walk-<n>.done" so the harness can photograph the window; a stop that names
// `logo_button` also lets the harness open the logo's file chooser there, and one that names
// `pairing` (the shop network's address and a code) lets it walk a second till linked with them.
// The last stop says `end`. `problems` lists the primary buttons of that stop that are outside
// the window or covered.
(() => {
  const { report, sleep, waitFor, find, field, type, click, frames, hostInvoke, setUpShop, problemsOf, drawnOrder, untilLoaded } = window.pageDriver;

  // The kitchen window would stand over the pictures; it has tests of its own.
  let kitchenBridge;
  Object.defineProperty(window, "dafrelKitchen", {
    configurable: true,
    get: () => kitchenBridge,
    set(bridge) {
      kitchenBridge = { ...bridge, open: async () => "opened" };
    },
  });

  const PRODUCTS = [
    { id: "w1", code: "6281000000017", name: "شاورما دجاج عربي مع بطاطا وثوم", sell: 35000, qty: 40, unit: "قطعة" },
    { id: "w2", code: "6281000000024", name: "فلافل", sell: 5000, qty: 3, unit: "قطعة" },
    { id: "w3", code: "6281000000031", name: "عصير برتقال طبيعي كبير", sell: 12000, qty: 0, unit: "قطعة" },
    { id: "w4", code: "6281000000048", name: "سكر", sell: 9000, qty: 25, unit: "كغ" },
    { id: "w5", code: "6281000000055", name: "ماء", sell: 1500, qty: 80, unit: "قطعة" },
  ];

  async function db(action, payload) {
    const answer = await window.dafrelDesktop.invoke("db", { action, payload });
    if (!answer.ok) throw new Error(`${action}: ${answer.message}`);
    return answer.data;
  }

  // A button further down a page is checked where the owner scrolls to it.
  async function scrolledProblems(label, element) {
    if (!element) return [`${label}: missing`];
    element.scrollIntoView({ block: "center" });
    await frames();
    return problemsOf(label, element);
  }

  // One look for one kind of control, on every stop: each check box looks like the first one the
  // walk met in the same state, a drop-down is drawn by the page (not the engine) like the text
  // fields, and the top bar hides what scrolls under it.
  const LOOK = ["appearance", "accent-color", "width", "height", "border-top-width", "border-top-color",
    "border-top-left-radius", "background-color", "background-image"];
  const FIELD_LOOK = ["background-color", "border-top-width", "border-top-color", "border-top-left-radius"];
  const firstLooks = new Map();
  const lookOf = (element, properties) => {
    const style = getComputedStyle(element);
    return Object.fromEntries(properties.map((property) => [property, style.getPropertyValue(property)]));
  };
  // On screen, and in its resting state (focus, a refusal and a disabled control look their own).
  const shown = (element) => {
    const box = element.getBoundingClientRect();
    return box.width > 0 && box.height > 0 && box.bottom > 0 && box.top < innerHeight &&
      !element.disabled && element !== document.activeElement && element.getAttribute("aria-invalid") !== "true";
  };
  // A control's words: its label's own text (not a drop-down's options), else its aria-label.
  const nameOf = (element) => {
    const label = element.closest("label");
    const words = label ? [...label.childNodes].filter((node) => node.nodeType === Node.TEXT_NODE).map((node) => node.textContent).join(" ") : "";
    return (words.trim() || element.getAttribute("aria-label") || "").trim().slice(0, 40);
  };
  function unlike(kind, element, properties) {
    const look = lookOf(element, properties);
    if (!firstLooks.has(kind)) firstLooks.set(kind, { look, name: nameOf(element) });
    const first = firstLooks.get(kind);
    return properties
      .filter((property) => look[property] !== first.look[property])
      .map((property) => `${kind} "${nameOf(element)}": ${property} ${look[property]}, while "${first.name}" has ${first.look[property]}`);
  }
  const alpha = (colour) => {
    const parts = colour.match(/rgba\(([^)]+)\)/);
    return parts ? Number(parts[1].split(",")[3]) : colour === "transparent" ? 0 : 1;
  };
  function lookProblems() {
    const problems = [];
    for (const box of document.querySelectorAll('input[type="checkbox"]')) {
      if (shown(box)) problems.push(...unlike(`check box ${box.checked ? "on" : "off"}`, box, LOOK));
    }
    const fields = [...document.querySelectorAll('label > input:is(:not([type]), [type="text"])')].filter(shown);
    for (const field of fields) unlike("text field", field, FIELD_LOOK);
    for (const select of document.querySelectorAll("select")) {
      if (!shown(select)) continue;
      if (getComputedStyle(select).appearance !== "none") problems.push(`drop-down "${nameOf(select)}" drawn by the engine`);
      if (firstLooks.has("text field")) problems.push(...unlike("text field", select, FIELD_LOOK));
    }
    const bar = document.querySelector(".topbar");
    if (bar && shown(bar)) {
      const style = getComputedStyle(bar);
      if (alpha(style.backgroundColor) < 1) problems.push(`the top bar is see-through: ${style.backgroundColor}`);
    }
    return problems;
  }

  let stop = 0;
  let dataDir = "";
  // A stop waits for its page's content; one still loading after that is a problem.
  async function photo(name, { problems = [], ...extra } = {}) {
    stop += 1;
    const loading = (await untilLoaded()).map((text) => `still loading: ${text}`);
    await frames();
    await sleep(250);
    report(`walk-${stop}`, { photo: name, problems: [...loading, ...problems, ...lookProblems()], ...extra });
    while (!(await hostInvoke("fs_exists", { path: `${dataDir}/shot-walk-${stop}.done` }))) await sleep(100);
  }
  const toTop = async () => {
    window.scrollTo(0, 0);
    await frames();
  };
  // The panel's top just under the sticky top bar.
  async function showPanel(element) {
    window.scrollTo(0, element.getBoundingClientRect().top + window.scrollY - 80);
    await frames();
  }

  function choose(select, value) {
    Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, value);
    select.dispatchEvent(new Event("change", { bubbles: true }));
  }

  // A date field's calendar opened from its button, photographed whole and uncovered, then closed
  // with Escape.
  async function photoCalendar(name, dayField) {
    await click(`${name} button`, () => dayField.querySelector(".day-field-open"));
    const sheet = await waitFor(`${name} sheet`, () => document.querySelector(".day-calendar"));
    await photo(name, { problems: problemsOf("التقويم", sheet) });
    document.activeElement.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
    await waitFor(`${name} closed`, () => !document.querySelector(".day-calendar"));
  }

  async function openPage(label, ready) {
    await click(`${label} tab`, () => find(".nav-list button", label));
    const page = await waitFor(`${label} page`, ready);
    await toTop();
    return page;
  }
  const closeDialog = () => click("dialog close", () => document.querySelector(".modal-head button"));
  const payButtons = () => ["دفع نقدي", "آجل", "محفظة"].map((label) => [label, find(".pos-pay button", label)]);
  // Rows of text a laid-out element takes.
  const rowsOf = (element) => {
    const range = document.createRange();
    range.selectNodeContents(element);
    return new Set([...range.getClientRects()].map((rect) => Math.round(rect.top))).size;
  };
  // A cart line's name takes two rows at most and its price for one unit a single row.
  const crampedLines = () =>
    [...document.querySelectorAll(".pos-ln")].flatMap((line) => {
      const name = line.querySelector(".pos-ln-text strong");
      const unit = line.querySelector(".pos-ln-text small");
      return [
        ...(rowsOf(name) > 2 ? [`"${name.textContent}" takes ${rowsOf(name)} rows`] : []),
        ...(unit && rowsOf(unit) > 1 ? [`"${unit.textContent}" takes ${rowsOf(unit)} rows`] : []),
      ];
    });

  // Rows of text a node's own text takes (a text node or an element).
  const textRows = (node) => {
    const range = document.createRange();
    range.selectNodeContents(node);
    return new Set([...range.getClientRects()].filter((rect) => rect.width > 0).map((rect) => Math.round(rect.top))).size;
  };
  const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

  // The recipe editor's title, with the marker band drawn 4 px beyond it, stands clear of its back
  // button.
  async function recipeEditorStop() {
    await click("a dish without a recipe", () => find(".no-recipe button", "شاورما دجاج"));
    const editor = await waitFor("recipe editor", () => document.querySelector(".recipe-editor"));
    await toTop();
    const back = find(".recipe-editor .page-head button", "رجوع");
    const title = editor.querySelector(".page-head h2");
    const band = title && title.getBoundingClientRect();
    const clearance = band && { left: band.left - 8, right: band.right + 8, top: band.top, bottom: band.bottom };
    const problems = back && title && overlap(back.getBoundingClientRect(), clearance)
      ? [`the title "${title.textContent.trim()}" runs into رجوع`] : [];
    await photo("restaurant-recipe-editor", { problems: [...problems, ...problemsOf("رجوع", back)] });
    await click("back", () => find(".recipe-editor .page-head button", "رجوع"));
    await waitFor("the recipes list", () => !document.querySelector(".recipe-editor"));
  }

  // The sales screen's footer offers the previous invoice as a button, not only as F6.
  async function previousInvoiceStop() {
    const button = find(".pos-foot button", "الفاتورة السابقة");
    if (!button) {
      await photo("shop-sales-previous-invoice", { problems: ["the footer has no الفاتورة السابقة button"] });
      return;
    }
    button.click();
    const browser = await waitFor("the invoice browser", () => document.querySelector(".modal-layer .browse"));
    await photo("shop-sales-previous-invoice", { problems: problemsOf("الفاتورة السابقة", browser) });
    await closeDialog();
  }

  // One line of three waters given back in two returns: the view says what came back beside the
  // line and what was given back under the total, first with two left, then with none.
  async function returnStops() {
    await click("the waters' invoice", () => {
      const row = find(".invoice-row", "4,500");
      return row && [...row.querySelectorAll("button")].find((button) => button.textContent.includes("عرض"));
    });
    await waitFor("invoice view", () => find(".invoice-view .invoice-line", "ماء"));
    const giveBack = async (qty, seen) => {
      await click("return", () => find(".invoice-view .invoice-line button", "ترجيع"));
      type(await waitFor("quantity", () => document.querySelector(".ask-panel input")), qty);
      await click("ok", () => find(".ask-panel button", "موافق"));
      await waitFor("reason prompt", () => find(".ask-panel", "سبب الترجيع"));
      type(document.querySelector(".ask-panel input"), "غيّر رأيه");
      await click("ok", () => find(".ask-panel button", "موافق"));
      await waitFor(`the line says ${seen}`, () => find(".invoice-view .invoice-line", seen));
      // The toast of the return would stand in the picture.
      await waitFor("the toast gone", () => !document.querySelector(".toast"));
    };
    const viewProblems = (left) => {
      const line = find(".invoice-view .invoice-line", "ماء");
      const problems = problemsOf("رُجّع", line && line.querySelector(".invoice-returned"));
      if (!line || !line.textContent.includes(left)) problems.push(`the line does not read ${left}`);
      problems.push(...problemsOf("أُرجع للزبون", document.querySelector(".invoice-view .invoice-refund")));
      return problems;
    };
    await giveBack("1", "رُجّع 1");
    await photo("shop-invoice-partial-return", { problems: viewProblems("2 قطعة") });
    await giveBack("2", "رُجّع 3");
    await photo("shop-invoice-full-return", { problems: viewProblems("0 قطعة") });
    await closeDialog();
  }

  // A product saved without its code, the code field scrolled away: the words say what to do beside
  // the field, which comes back into view with the cursor in it.
  async function productWithoutCodeStop() {
    await click("add tab", () => find(".ptab2 button", "إضافة"));
    await waitFor("product form", () => document.querySelector("form.product-form"));
    type(field("الاسم"), "سكر ناعم");
    type(field("سعر البيع (ل.س)"), "9000");
    window.scrollTo(0, document.documentElement.scrollHeight);
    await frames();
    await click("save", () => find("form.product-form button[type=submit]", "حفظ"));
    const note = await waitFor("the code's refusal", () => document.querySelector(".code-field .field-refusal"));
    await frames();
    const code = field("الكود");
    await photo("shop-product-no-code", {
      problems: [
        ...problemsOf("refusal", note),
        ...problemsOf("الكود", code),
        ...(document.activeElement === code ? [] : ["the code field has not the cursor"]),
        ...(note.textContent.includes("رمز جديد") ? [] : [`the refusal reads "${note.textContent}"`]),
      ],
    });
    await click("list tab", () => document.querySelector(".ptab2 button"));
    await waitFor("the list", () => document.querySelector(".product-list-panel"));
    await toTop();
  }

  // A dish sold at a loss: its markup's minus is drawn before its figure, not after it.
  function lossMarkupProblems() {
    const isolates = /[\u2066-\u2069]/g;
    const markup = [...document.querySelectorAll(".dish-row small")].find((element) =>
      /^\(-\d+%\)$/.test(element.textContent.replace(isolates, "").trim()));
    if (!markup) return ["no dish shows a negative markup"];
    const figure = markup.textContent.match(/\d+/)[0];
    const order = drawnOrder(markup, ["-", figure]);
    return order.join("") === `-${figure}` ? [] : [`the loss's markup reads ${order.join("")}`];
  }

  // The audit log, once read, lists what the walk did (the shop's setup, its items and recipe).
  function auditProblems() {
    const rows = document.querySelectorAll(".audit-panel tbody tr").length;
    return rows > 0 ? [] : [`the audit log lists nothing: "${document.querySelector(".audit-panel")?.textContent.trim()}"`];
  }

  // A party's line breaks between its facts, never inside one, and starts with a fact.
  function partyLineProblems() {
    const problems = [];
    for (const line of document.querySelectorAll(".party-row .party-text small")) {
      if (/^[-·\s]/.test(line.textContent)) problems.push(`a party's line starts "${line.textContent.slice(0, 12)}"`);
      for (const fact of line.querySelectorAll(".party-fact")) {
        if (textRows(fact) > 1) problems.push(`"${fact.textContent}" is broken over ${textRows(fact)} rows`);
      }
    }
    return problems;
  }

  // A delivery's line: the name in two rows at most, its amount in one, and the two quick amounts
  // as tall as the field they fill and level with it.
  function purchaseProblems() {
    const problems = [];
    for (const row of document.querySelectorAll(".purchase-form tbody tr")) {
      const cells = row.querySelectorAll("td");
      if (cells.length < 5) continue;
      const name = cells[0].firstChild;
      if (name && textRows(name) > 2) problems.push(`"${name.textContent.trim()}" takes ${textRows(name)} rows`);
      const sum = cells[4];
      if (textRows(sum) > 1) problems.push(`the amount "${sum.textContent.trim()}" takes ${textRows(sum)} rows`);
    }
    const paid = field("المدفوع الآن");
    const quick = ["آجل كله", "مدفوع كله"].map((label) => find(".purchase-form button", label)).filter(Boolean);
    if (paid) {
      const box = paid.getBoundingClientRect();
      for (const button of quick) {
        const own = button.getBoundingClientRect();
        if (Math.abs(own.height - box.height) > 1 || Math.abs(own.bottom - box.bottom) > 1) {
          problems.push(`"${button.textContent.trim()}" is ${Math.round(own.height)} px high beside a field of ${Math.round(box.height)} px`);
        }
      }
    }
    return problems;
  }

  // The labels list: headed columns, each column's text starting at one edge in every row, and
  // level with the row's count field.
  function labelsProblems() {
    const screen = document.querySelector(".labels-screen");
    const headings = [...screen.querySelectorAll("th")].map((cell) => cell.textContent.trim());
    const problems = ["الصنف", "الرمز", "السعر", "عدد الملصقات"]
      .filter((heading) => !headings.includes(heading))
      .map((heading) => `no column heading ${heading}`);
    const rows = [...screen.querySelectorAll(".label-row")];
    const leaf = (row, test) =>
      [...row.querySelectorAll("*")].find((element) => element.children.length === 0 && test(element.textContent.trim()));
    const textBox = (element) => {
      const range = document.createRange();
      range.selectNodeContents(element);
      return range.getBoundingClientRect();
    };
    for (const [column, test] of [
      ["codes", (text) => /^\d{6,}$/.test(text)],
      ["prices", (text) => text.endsWith("ل.س")],
    ]) {
      const found = rows.map((row) => [row, leaf(row, test)]).filter(([, element]) => element);
      const edges = new Set(found.map(([, element]) => Math.round(textBox(element).right)));
      if (edges.size > 1) problems.push(`the ${column} start at ${[...edges].join(", ")}`);
      for (const [row, element] of found) {
        const count = row.querySelector("input:not([type=checkbox])");
        if (!count) continue;
        const text = textBox(element);
        const box = count.getBoundingClientRect();
        const off = Math.round((text.top + text.bottom) / 2 - (box.top + box.bottom) / 2);
        if (Math.abs(off) > 3) problems.push(`"${element.textContent.trim()}" sits ${off} px off its row's count field`);
      }
    }
    return problems;
  }

  async function restaurantWalk() {
    await db("upsertShop", { table_count: 8 });
    for (const product of PRODUCTS) await db("insertProduct", product);
    window.dispatchEvent(new Event("dafrel:sales-changed"));
    await waitFor("tiles", () => find(".pos-tile", "فلافل"));
    await click("dine-in", () => find(".pos-order button", "صالة"));
    await click("table 1", () => find(".pos-free-tables button", "1"));
    for (const name of ["شاورما دجاج", "فلافل", "ماء", "سكر"]) await click(name, () => find(".pos-tile", name));
    await click("shawarma again", () => find(".pos-tile", "شاورما دجاج"));
    const send = await waitFor("send button", () => document.querySelector(".pos-send"));
    await photo("restaurant-sales", {
      problems: [
        ...problemsOf("send", send),
        ...payButtons().flatMap(([label, button]) => problemsOf(label, button)),
        ...crampedLines(),
      ],
    });

    await openPage("المنيو", () => document.querySelector(".product-list-panel"));
    await photo("restaurant-menu");
    await click("add tab", () => find(".ptab2 button", "إضافة"));
    const save = await waitFor("product save", () => find("form button[type=submit]", "حفظ"));
    await toTop();
    await photo("restaurant-menu-form", { problems: await scrolledProblems("حفظ الصنف", save) });

    // Falafel made of 7,500 of oil sells for 5,000: its cost bar is full and says the true 150%.
    await db("insertProduct", { id: "r1", code: "r1", name: "زيت", unit: "لتر", buy: 30000, raw_material: true, category: "مواد أولية" });
    await db("saveRecipe", { product_id: "w2", yield: 1, target_markup_pct: null, lines: [{ ingredient_id: "r1", qty: 0.25 }] });
    window.dispatchEvent(new Event("dafrel:sales-changed"));
    await openPage("الوصفات", () => document.querySelector(".recipes-page"));
    const share = (await waitFor("cost bar", () => document.querySelector(".dish-row .cost-bar small"))).textContent.trim();
    await photo("restaurant-recipes", {
      problems: [
        ...(share === "الكلفة 150% من سعر البيع" ? [] : [`the cost bar of 7,500 at 5,000 says "${share}"`]),
        ...lossMarkupProblems(),
      ],
    });
    await recipeEditorStop();
    await openPage("الفواتير", () => document.querySelector(".invoices-page"));
    await photo("restaurant-invoices");
    await openPage("العملاء", () => document.querySelector(".clients-page"));
    await photo("restaurant-clients");
    await openPage("المصاريف", () => document.querySelector(".expenses-page"));
    await photo("restaurant-expenses");
    await openPage("التقارير", () => document.querySelector(".reports-page .cash-drawer .primary-button"));
    await photo("restaurant-reports", { problems: auditProblems() });
    await openPage("الحسابات", () => document.querySelector(".accounts-page"));
    await photo("restaurant-accounts");
    await openPage("العروض", () => document.querySelector(".offers-page"));
    await photo("restaurant-offers");

    const settings = await openPage("الإعدادات", () => document.querySelector(".settings-page .device-panel"));
    await photo("restaurant-settings", {
      problems: await scrolledProblems("حفظ الإعدادات", find(".shop-form button[type=submit]", "حفظ")),
    });
    await toTop();
    for (const [name, selector] of [
      ["restaurant-settings-kitchen", ".lan-kitchen"],
      ["restaurant-settings-tables", ".lan-tables"],
      ["restaurant-settings-import", ".import-panel"],
      ["restaurant-settings-dollar", ".dollar-rate"],
      ["restaurant-settings-tills", ".cashier-devices"],
      ["restaurant-settings-device", ".device-panel"],
      ["restaurant-settings-printer", ".device-printer"],
      ["restaurant-settings-backups", ".device-facts"],
      ["restaurant-settings-users", ".device-users"],
    ]) {
      const panel = settings.closest(".settings-page").querySelector(selector);
      if (!panel) throw new Error(`no ${selector} on the settings page`);
      // A part of a panel is shown from its heading.
      const heading = panel.previousElementSibling;
      await showPanel(heading && heading.tagName === "H3" ? heading : panel);
      await photo(name);
    }
  }

  async function changeToShop() {
    await toTop();
    await click("kind change", () => document.querySelector(".kind-change"));
    await waitFor("kind question", () => document.querySelector(".confirm-panel"));
    await photo("settings-kind-question");
    await click("confirm", () => find(".confirm-panel button", "غيّره"));
    await waitFor("shop settings", () => find(".page-head h2", "إعدادات المحل"));
    await toTop();
    const pick = document.querySelector(".logo-pick");
    const box = pick.getBoundingClientRect();
    await photo("shop-settings", {
      logo_button: { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) },
    });
  }

  async function shopWalk() {
    await openPage("البيع", () => document.querySelector(".pos-pay"));
    // The restaurant's unsent lines are still in the cart, but the table chosen then is gone with
    // the kind.
    const title = document.querySelector(".pos-cart h2").textContent.trim();
    const empty = find(".pos-cart-head button", "إفراغ");
    if (empty && !empty.disabled) empty.click();
    await waitFor("an empty cart", () => !document.querySelector(".pos-ln"));
    await click("details", () => find(".pos-details-toggle", "الزبون والخصم والملاحظات"));
    for (const name of ["شاورما دجاج", "فلافل", "سكر"]) await click(name, () => find(".pos-tile", name));
    await waitFor("three lines", () => document.querySelectorAll(".pos-ln").length === 3);
    await photo("shop-sales", {
      problems: [
        ...payButtons().flatMap(([label, button]) => problemsOf(label, button)),
        ...(title.startsWith("طاولة") ? [`the shop's cart is titled ${title}`] : []),
        ...crampedLines(),
      ],
    });
    for (let sale = 0; sale < 3; sale += 1) {
      // The second sale is of three waters, to be given back in two returns.
      for (let tap = 0; sale > 0 && tap < (sale === 1 ? 3 : 1); tap += 1) await click("tile", () => find(".pos-tile", "ماء"));
      await waitFor("a line", () => document.querySelector(".pos-ln"));
      await click("cash", () => find(".pos-pay button", "دفع نقدي"));
      await waitFor("saved", () => find(".toast", "تم حفظ الفاتورة"));
      await waitFor("empty cart", () => !document.querySelector(".pos-ln"));
    }
    await click("shortcuts", () => document.querySelector(".pos-foot-keys"));
    await waitFor("shortcuts dialog", () => document.querySelector(".pos-shortcuts"));
    await photo("shop-sales-shortcuts");
    await closeDialog();
    await previousInvoiceStop();

    await openPage("الفواتير", () => document.querySelectorAll(".invoice-row").length >= 3);
    await photo("shop-invoices");
    await click("view", () => find(".invoice-row button", "عرض"));
    await waitFor("invoice view", () => document.querySelector(".invoice-view"));
    await photo("shop-invoice-view");
    await closeDialog();
    await returnStops();

    await openPage("المنتجات", () => document.querySelector(".product-list-panel"));
    await photo("shop-products");
    await productWithoutCodeStop();
    await click("labels tab", () => find(".ptab2 button", "الملصقات"));
    await waitFor("labels", () => document.querySelector(".labels-screen"));
    await photo("shop-labels", { problems: labelsProblems() });
    await click("categories tab", () => find(".ptab2 button", "التصنيفات"));
    await waitFor("categories", () => document.querySelector(".product-categories"));
    await photo("shop-categories");

    await openPage("العملاء", () => document.querySelector(".clients-page"));
    await photo("shop-clients");
    type(await waitFor("client name", () => document.querySelector(".add-party") && field("الاسم")), "سامر الحلبي");
    type(field("الهاتف"), "0944 123 456");
    await click("add client", () => find(".add-party button", "إضافة"));
    // The phone in the client's row is drawn in the order it is dialled.
    const phone = drawnOrder((await waitFor("client row", () => find(".party-row", "سامر الحلبي"))).querySelector("small"), ["0944", "123", "456"]);
    const phoneProblems = [
      ...(phone.join(" ") === "0944 123 456" ? [] : [`the client's phone reads ${phone.join(" ")}`]),
      ...partyLineProblems(),
    ];
    await click("statement", () => find(".party-list button", "كشف حساب"));
    const withItems = await waitFor("items box", () => find(".modal-panel label.check-line", "الأصناف تحت كل فاتورة"));
    await waitFor("statement loaded", () => !find(".modal-panel .empty-state", "جارٍ تجهيز الكشف"));
    // The box stands beside its words, not across the dialog from them.
    const box = withItems.querySelector("input").getBoundingClientRect();
    const words = document.createRange();
    words.selectNodeContents(withItems.lastChild);
    const gap = Math.round(box.left - words.getBoundingClientRect().right);
    await photo("shop-client-statement", {
      problems: [...phoneProblems, ...(gap <= 16 ? [] : [`the items box is ${gap} px from its words`])],
    });
    await click("custom period", () => find('.modal-panel [aria-label="الفترة"] button', "من تاريخ إلى تاريخ"));
    const fromDay = await waitFor("period days", () => document.querySelector(".modal-panel .day-field"));
    await photo("shop-client-statement-dates", { problems: problemsOf("من", fromDay) });
    await photoCalendar("shop-client-statement-calendar", fromDay);
    await closeDialog();

    // A delivery from a new supplier, its line's expiry field closed and then with its calendar.
    type(field("الاسم"), "مؤسسة النور للتوريدات");
    choose(find(".add-party label", "النوع").querySelector("select"), "supplier");
    await click("add supplier", () => find(".add-party button", "إضافة"));
    await click("suppliers", () => find('.clients-page button', "الموردون"));
    await click("purchase", () => find(".party-list button", "توريد"));
    const search = await waitFor("purchase search", () => document.querySelector(".purchase-form") && field("الصنف (اسم أو باركود)"));
    type(search, PRODUCTS[0].code);
    search.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
    const expiry = await waitFor("expiry field", () => document.querySelector(".purchase-form tbody .day-field"));
    await photo("shop-purchase", {
      problems: [...problemsOf("الصلاحية", expiry), ...purchaseProblems(), ...partyLineProblems()],
    });
    await photoCalendar("shop-purchase-calendar", expiry);
    await closeDialog();
    await openPage("المصاريف", () => document.querySelector(".expenses-page"));
    await photo("shop-expenses", {
      problems: await scrolledProblems("إضافة مصروف", find("form button[type=submit]", "إضافة")),
    });
    await toTop();

    await openPage("التقارير", () => document.querySelector(".reports-page .cash-drawer .primary-button"));
    await photo("shop-reports");
    await click("count", () => find(".cash-drawer button", "عدّ الصندوق"));
    const counted = await waitFor("count field", () => field("عددت في الصندوق"));
    await showPanel(document.querySelector(".reports-page .cash-drawer"));
    const record = find(".drawer-count-form button", "سجّل العدّ");
    const before = record.getBoundingClientRect().top;
    type(counted, "1000");
    await waitFor("difference line", () => document.querySelector(".drawer-status"));
    await frames();
    const moved = Math.round(record.getBoundingClientRect().top - before);
    await photo("shop-reports-drawer-count", {
      problems: [
        ...(moved === 0 ? [] : [`سجّل العدّ moved ${moved} px when the difference line appeared`]),
        ...(await scrolledProblems("سجّل العدّ", record)),
      ],
    });
    await click("cancel count", () => find(".drawer-count-form button", "إلغاء"));
    const audit = document.querySelector(".audit-panel");
    await showPanel(audit);
    await photo("shop-reports-audit", { problems: auditProblems() });

    await openPage("الحسابات", () => document.querySelector(".accounts-page"));
    await photo("shop-accounts");
    await openPage("العروض", () => document.querySelector(".offers-page"));
    await photo("shop-offers");
  }

  // A second till joins with the code shown; the harness walks it before this stop ends.
  async function linkATill() {
    const panel = await openPage("الإعدادات", () => document.querySelector(".settings-page .cashier-devices"));
    await click("shop network switch", () => find(".cashier-devices label", "شغّل شبكة المحل")?.querySelector("input"));
    const address = await waitFor("the address", () => panel.querySelector(".lan-address b"));
    await click("pairing button", () => find(".cashier-devices button", "ربط جهاز كاشير"));
    const code = await waitFor("the code", () => panel.querySelector(".lan-code b"));
    await showPanel(panel);
    await photo("shop-settings-tills-code", {
      pairing: { address: address.textContent.trim(), code: code.textContent.trim() },
    });
    await waitFor("the till listed", () => find(".cashier-devices .lan-device", "كاشير الباب"));
    await showPanel(panel);
    await photo("shop-settings-tills-linked");
  }

  async function run() {
    dataDir = (await hostInvoke("app_info", {})).data_dir;
    await waitFor("setup heading", () => find("h1", "أهلًا بك في Dafrel"));
    await setUpShop("مطعم الياسمين للمشاويات", { restaurant: true });
    await restaurantWalk();
    await changeToShop();
    await shopWalk();
    await linkATill();
    stop += 1;
    report(`walk-${stop}`, { end: true, problems: [] });
  }

  const start = () =>
    run().catch((error) => {
      stop += 1;
      report(`walk-${stop}`, { end: true, error: String(error && error.message ? error.message : error) });
    });
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
