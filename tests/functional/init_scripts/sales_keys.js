// The sales screen driven by real key presses: after first setup the page names, step by step,
// the xdotool commands the harness runs against the window ("[probe] sales-step-<n>
// {commands}"), each step followed by Pause, and after that Pause says what the step changed. At
// the end it says "[probe] sales-done <json>" with every step's outcome.
(() => {
  const { report, sleep, waitFor, find, field, type, click, keySteps, setUpShop } = window.pageDriver;
  const CODE = "622300000017";
  const ARABIC_CODE = "٦٢٢٣٠٠٠٠٠٠١٧";

  const steps = keySteps("sales-step-");
  /** Asks the harness to send the keys (xdotool arguments) and waits for the Pause after them. */
  async function send(...commands) {
    await steps.send(...commands);
    await sleep(300);
  }
  // xdotool waits its --delay split between a key's press and its release: presses come half
  // the delay apart.
  const burst = (text, gapMs) => [["type", "--delay", String(2 * gapMs), text], ["key", "Return"]];

  async function call(action, payload) {
    const result = await window.dafrelDesktop.invoke("db", { action, payload });
    if (!result.ok) throw new Error(result.message);
    return result.data;
  }
  const cartQty = () => {
    const line = document.querySelector(".pos-ln");
    return line ? Number(line.querySelector(".pos-ln-qty input").value) : 0;
  };
  const toast = () => (document.querySelector(".toast") || { textContent: "" }).textContent;
  const dialogTitle = () => {
    const heads = document.querySelectorAll(".modal-head strong");
    return heads.length ? heads[heads.length - 1].textContent : "";
  };
  // The focus on a button whose own Enter shows: it opens or closes the details panel.
  const detailsButton = () => find("button", "الزبون والخصم والملاحظات");
  const focusButton = () => {
    detailsButton().focus();
    if (document.activeElement !== detailsButton()) throw new Error("the button took no focus");
  };
  const detailsOpen = () => document.querySelector(".pos-details-fields") !== null;

  async function closeDetails() {
    if (detailsOpen()) detailsButton().click();
    await waitFor("the details panel closed", () => !detailsOpen());
  }

  // The scanner rule: digits at most 80 ms apart, and Enter before the burst is forgotten 180 ms
  // after its last digit.
  const SCAN_GAP_MS = 80;
  const SCAN_FORGET_MS = 180;
  const digitGaps = (gaps) => gaps.filter(({ key }) => key !== "Enter").map(({ ms }) => ms);
  const enterGap = (gaps) => gaps.find(({ key }) => key === "Enter")?.ms ?? Infinity;
  const asScan = (gaps) => Math.max(...digitGaps(gaps)) <= SCAN_GAP_MS && enterGap(gaps) < SCAN_FORGET_MS;
  const asTyping = (gaps) => Math.min(...digitGaps(gaps)) > SCAN_GAP_MS;

  // A burst sent again until it arrived as meant; between tries the details panel its Enter may
  // have opened is closed. Digits that came further apart than a scan must never add the product;
  // an Enter that came late may or may not have found the burst still there.
  const burstStep = (text, gapMs, meant) =>
    steps.sendUntil(
      async () => {
        const before = cartQty();
        const detailsBefore = detailsOpen();
        focusButton();
        await send(...burst(text, gapMs));
        return { added: cartQty() - before, enter_reached_button: detailsOpen() !== detailsBefore };
      },
      meant,
      async (outcome, gaps) => {
        if (outcome.added !== 0 && Math.max(...digitGaps(gaps)) > SCAN_GAP_MS) return "added from spread digits";
        if (outcome.enter_reached_button) await closeDetails();
        return null;
      },
    );

  async function setUp() {
    await setUpShop("بقالة المفاتيح");
    await call("insertProduct", { id: "milk", code: CODE, name: "حليب", sell: 1000, qty: 50, unit: "قطعة" });
    await click("refresh", () => find(".top-actions button", "تحديث"));
    await waitFor("the product tile", () => find(".pos-tile", "حليب"));
  }

  async function drive(seen) {
    seen.scan_30ms = await burstStep(CODE, 30, asScan);
    seen.typed_120ms = await burstStep(CODE, 120, asTyping);
    await closeDetails();
    seen.arabic_digits = await burstStep(ARABIC_CODE, 30, asScan);

    await send(["key", "F9"]);
    await waitFor("saved toast", () => toast().startsWith("تم حفظ الفاتورة"));
    seen.f9 = { toast: toast(), lines: document.querySelectorAll(".pos-ln").length };

    await click("milk tile", () => find(".pos-tile", "حليب"));
    await send(["key", "F9"]);
    await waitFor("both invoices loaded", () => find(".pos-foot", "فواتير اليوم: 2"));
    const ids = (await call("listInvoices", { limit: 10 })).invoices.map((invoice) => invoice.id);

    await send(["key", "F6"]);
    seen.f6 = dialogTitle() === `فاتورة ${ids[0]}`;
    await send(["key", "Prior"]);
    seen.page_up = dialogTitle() === `فاتورة ${ids[1]}`;
    await send(["key", "Next"]);
    seen.page_down = dialogTitle() === `فاتورة ${ids[0]}`;
    await send(["key", "Escape"]);
    seen.escape_closes = !document.querySelector(".modal-layer");

    await send(["key", "F1"]);
    seen.f1 = dialogTitle();
    await send(["key", "Escape"]);

    await send(["key", "ctrl+f"]);
    seen.ctrl_f = document.activeElement === document.querySelector(".pos-search input");
    document.activeElement.blur();

    await click("milk tile", () => find(".pos-tile", "حليب"));
    await send(["key", "F10"]);
    seen.f10 = toast();
    await send(["key", "F11"]);
    seen.f11 = toast();
    await send(["key", "F8"]);
    seen.f8 = toast();
    await send(["key", "ctrl+n"]);
    seen.ctrl_n = toast();
    await send(["key", "F8"]);
    await send(["key", "F7"]);
    await waitFor("wallet sale", () => toast().startsWith("تم حفظ الفاتورة"));
    seen.f7 = toast();
    await send(["key", "ctrl+p"]);
    seen.ctrl_p = toast();
    seen.weights = await typeWeights();

    const first = (await call("listInvoices", { limit: 10 })).invoices.find((invoice) => invoice.id === ids[1]);
    await call("amendInvoice", {
      id: first.id,
      items: first.items.map((item) => ({ ...item, qty: item.qty + 1 })),
    });
    const receipt = receiptCode(first);
    await click("products tab", () => find(".nav-list button", "المنتجات"));
    await waitFor("products page", () => document.querySelector(".product-page"));
    // A receipt's digits more than 80 ms apart are no scan and open nothing.
    const scanned = await steps.sendUntil(
      async () => {
        await send(...burst(receipt, 30));
        return {};
      },
      (gaps) => Math.max(...digitGaps(gaps)) <= SCAN_GAP_MS,
      async () => {
        await sleep(1000);
        return document.querySelector(".modal-layer") ? "a dialog opened from spread digits" : null;
      },
    );
    if (scanned.error) throw new Error(`receipt: ${scanned.error}`);
    await waitFor("the amendment editor", () => dialogTitle() === `تعديل ${first.id}-2`);
    seen.receipt = { title: dialogTitle(), toast: toast(), attempt: scanned.attempt };
  }

  // A weight typed into its cart line by real key presses, key by key: after every key the line
  // is still there and its field holds what was typed; Tab leaves the field with the weight kept.
  async function typeWeights() {
    await call("insertProduct", { id: "cheese", code: "CH1", name: "جبنة", sell: 1000, qty: 50, unit: "كيلو" });
    await click("refresh", () => find(".top-actions button", "تحديث"));
    await click("cheese tile", () => find(".pos-tile", "جبنة"));
    await waitFor("weight prompt", () => dialogTitle() === "أدخل الوزن بالكيلو: جبنة");
    await click("prompt OK", () => find(".modal-layer button", "موافق"));
    const qtyField = () => document.querySelector('input[aria-label="كمية جبنة"]');
    await waitFor("the cheese line", qtyField);
    const lineTotal = () => (document.querySelector(".pos-ln-total") || { textContent: "" }).textContent;
    // xdotool types a character the layout lacks by remapping a spare key; now and then that key
    // reaches the page unidentified and carries no character, so such a weight is typed again.
    let unidentified = false;
    const noteUnidentified = (event) => {
      if (event.key === "Unidentified") unidentified = true;
    };
    document.addEventListener("keydown", noteUnidentified, true);
    let atKeys = [];
    // Read once the page has drawn what the key did.
    const watch = () =>
      setTimeout(() => atKeys.push({ text: qtyField() ? qtyField().value : null, lines: document.querySelectorAll(".pos-ln").length }), 0);
    document.addEventListener("input", watch, true);
    const typed = async (keys) => {
      atKeys = [];
      unidentified = false;
      qtyField().focus();
      qtyField().select();
      await send(...keys);
      await sleep(100);
      return atKeys;
    };
    const slowly = (text) => ["type", "--delay", "150", text];
    const outcome = {};
    for (const [label, keys] of [
      ["latin", [slowly("0.35")]],
      ["arabic", [slowly("٠٫٧٥")]],
      ["emptied", [["key", "BackSpace"], slowly("2")]],
      ["comma", [slowly("1,5")]],
    ]) {
      let keysSeen = [];
      let attempt = 0;
      do {
        attempt += 1;
        keysSeen = await typed(keys);
        await send(["key", "Tab"]);
      } while (unidentified && attempt < 3);
      outcome[label] = {
        attempt,
        keys: keysSeen,
        kept: keysSeen.every((key) => key.lines === 1 && key.text !== null),
        text: qtyField() ? qtyField().value : null,
        total: lineTotal(),
      };
    }
    await typed([slowly("0"), ["key", "Return"]]);
    outcome.zero_removed = document.querySelectorAll(".pos-ln").length === 0;
    document.removeEventListener("input", watch, true);
    document.removeEventListener("keydown", noteUnidentified, true);
    return outcome;
  }

  // The printed receipt code: "99", the number in 8 digits, and 2 check digits of the id.
  function receiptCode(invoice) {
    let h = 17;
    for (const ch of invoice.id) h = (h * 31 + ch.codePointAt(0)) % 9973;
    return "99" + String(invoice.number).padStart(8, "0") + String(h % 100).padStart(2, "0");
  }

  async function run() {
    const seen = {};
    let error = null;
    try {
      await waitFor("setup heading", () => find("h1", "أهلًا بك في Dafrel"));
      await setUp();
      await drive(seen);
    } catch (caught) {
      error = String(caught && caught.message ? caught.message : caught);
    }
    report("sales-done", { error, seen });
  }

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", () => void run());
  else void run();
})();
