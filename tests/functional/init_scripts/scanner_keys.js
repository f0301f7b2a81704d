// A keyboard-wedge scanner at the counter, as real key presses: the page names, step by step,
// the xdotool commands the harness types into the window ("[probe] scan-step-<n> {commands}",
// each step followed by Pause) and reads what they did from the screen. At the end it says
// "[probe] scan-done <json>". A settings object set before this script
// (globalThis.__DAFREL_SCAN_RUN__) changes the counts and signs in to a shop that exists;
// without it the script sets up a fresh shop.
(() => {
  const { report, sleep, waitFor, find, type, click, keySteps, enterPin, setUpShop, frames } = window.pageDriver;
  const run = {
    // Scans with the search box focused, at each speed, and how many go in one step.
    scans: 100,
    perStep: 5,
    afterPay: [0, 0, 0, 10, 20],
    timed: false,
    pin: null,
    milk: { id: "milk", code: "622300000017", name: "حليب", sell: 1000 },
    bread: { id: "bread", code: "622300000024", name: "خبز", sell: 500 },
    cheese: { id: "cheese", code: "CH1", name: "جبنة", sell: 2000, unit: "كيلو" },
    ...(globalThis.__DAFREL_SCAN_RUN__ || {}),
  };
  const { milk, bread, cheese } = run;
  const EAN8 = "96385074";
  const NOT_FOUND = "الكود غير موجود";
  const steps = keySteps("scan-step-");
  // xdotool waits its --delay split between a key's press and its release: presses come half
  // the delay apart; "\r" at the end is the scanner's Enter.
  const scanKeys = (code, gapMs) => ["type", "--delay", String(2 * gapMs), `${code}\r`];
  const byHand = (text) => ["type", "--delay", "300", text];

  const qtyField = (name) => document.querySelector(`input[aria-label="كمية ${name}"]`);
  const qtyOf = (name) => (qtyField(name) ? Number(qtyField(name).value) : 0);
  const searchBox = () => document.querySelector('input[aria-label="بحث عن صنف"]');
  const toast = () => (document.querySelector(".toast") || { textContent: "" }).textContent;
  const lineNames = () => [...document.querySelectorAll(".pos-ln strong:first-child")].map((n) => n.textContent);

  // Every toast shown, as the screen shows it: a lost scan says the code was not found.
  const toasts = [];
  new MutationObserver(() => {
    const text = toast();
    if (text && text !== toasts[toasts.length - 1]) toasts.push(text);
  }).observe(document.documentElement, { subtree: true, childList: true, characterData: true });
  const notFoundSince = (from) => toasts.slice(from).filter((text) => text.startsWith(NOT_FOUND));

  // When each Enter was pressed, and when a line's quantity was drawn after it.
  const enters = [];
  // How long after its press the page got round to each Enter (this listener runs first).
  const handledAfter = [];
  window.addEventListener("keydown", (event) => {
    if (event.key !== "Enter") return;
    enters.push(event.timeStamp);
    handledAfter.push(performance.now() - event.timeStamp);
  }, true);
  // Every press with its time, to tell the scans that arrived as a scanner sends them: a loaded
  // machine can spread xdotool's presses past the scanner's timings, and then they are typing.
  const presses = [];
  window.addEventListener("keydown", (event) => {
    if (event.key !== "Pause") presses.push({ key: event.key, at: event.timeStamp });
  }, true);
  // Before the screen's own key handlers (this script runs before the page's): the typed search's
  // press and the page's first sight of it.
  let onTypedKey = null;
  window.addEventListener("keydown", (event) => {
    if (onTypedKey && [...event.key].length === 1) onTypedKey(event);
  }, true);
  const SCAN_GAP_MS = 80;
  const SCAN_ENTER_MS = 180;
  /** For each Enter pressed since `from`: whether its characters came as a scan. */
  function asScans(from) {
    const outcomes = [];
    let chars = [];
    for (const press of presses.slice(from)) {
      if (press.key !== "Enter") {
        // Keys that are no character (F9 before a scan, Shift) are not the scan's.
        if ([...press.key].length === 1) chars.push(press.at);
        continue;
      }
      outcomes.push(chars.length >= 3 && chars.every((at, index) => index === 0 || at - chars[index - 1] <= SCAN_GAP_MS) &&
        press.at - chars[chars.length - 1] <= SCAN_ENTER_MS);
      chars = [];
    }
    return outcomes;
  }

  /** Resolves with the time the frame after `probe` first held was drawn. */
  function drawnWhen(probe) {
    return new Promise((resolve) => {
      const check = () => {
        if (!probe()) return false;
        observer.disconnect();
        requestAnimationFrame(() => resolve(performance.now()));
        return true;
      };
      const observer = new MutationObserver(check);
      observer.observe(document.documentElement, { subtree: true, childList: true, characterData: true, attributes: true });
      check();
    });
  }

  /** Waits for `probe`, up to 30 s (or the run's own wait for a miss); false when it never held. */
  async function came(what, probe) {
    if (run.missWaitMs) {
      const deadline = performance.now() + run.missWaitMs;
      while (!probe()) {
        if (performance.now() > deadline) return false;
        await sleep(20);
      }
      return true;
    }
    try {
      await waitFor(what, probe);
      return true;
    } catch {
      return false;
    }
  }
  async function dbCall(action, payload) {
    const result = await window.dafrelDesktop.invoke("db", { action, payload });
    if (!result.ok) throw new Error(`${action}: ${result.message}`);
    return result.data;
  }

  async function emptyCart() {
    const empty = find(".pos-cart-head button", "إفراغ");
    if (empty && !empty.disabled) empty.click();
    await waitFor("an empty cart", () => lineNames().length === 0);
  }

  /** Scans into the focused search box (or with nothing focused), `perStep` a step; counts what landed. */
  async function scans(gapMs, intoBox) {
    await emptyCart();
    if (intoBox) searchBox().focus();
    else document.activeElement.blur();
    const toastsBefore = toasts.length;
    const drawn = [];
    const handled = [];
    const total = () => qtyOf(milk.name) + qtyOf(bread.name);
    let sent = 0;
    let spread = 0;
    // Every scan that arrived as one landed, step after step.
    let everyScanLanded = true;
    while (sent < run.scans) {
      const count = Math.min(run.perStep, run.scans - sent);
      const codes = Array.from({ length: count }, (_, index) => ((sent + index) % 2 === 0 ? milk.code : bread.code));
      const before = total();
      const pressesBefore = presses.length;
      const enterCount = enters.length;
      const handledBefore = handledAfter.length;
      const line = run.timed && count === 1 ? drawnWhen(() => total() === before + 1) : null;
      await steps.send(...codes.map((code) => scanKeys(code, gapMs)));
      sent += count;
      const arrived = asScans(pressesBefore);
      const asSent = arrived.filter(Boolean).length;
      spread += count - asSent;
      const landed = await came("the scanned lines", () => total() >= before + asSent);
      if (!landed) everyScanLanded = false;
      if (line && landed && asSent === 1) {
        drawn.push((await line) - enters[enterCount]);
        handled.push(handledAfter[handledBefore]);
      }
      // What spread presses typed into the box is the typist's; the next scans start clean.
      if (asSent < count && intoBox) {
        type(searchBox(), "");
        searchBox().focus();
      }
      if (!landed && !run.missWaitMs) break;
    }
    await frames();
    return {
      sent,
      spread,
      landed: total(),
      every_scan_landed: everyScanLanded,
      not_found: notFoundSince(toastsBefore).length,
      box: searchBox().value,
      focused: intoBox ? document.activeElement === searchBox() : document.activeElement === document.body,
      drawn,
      handled,
    };
  }

  async function openDetails() {
    if (!document.querySelector(".pos-details-fields")) await click("details", () => find("button", "الزبون والخصم والملاحظات"));
    await waitFor("the details fields", () => document.querySelector(".pos-details-fields"));
  }
  const labelled = (words) => {
    const label = find(".pos-details-fields label", words);
    return label && label.querySelector("input, select, textarea");
  };

  /** A person types into the field by hand, then a scan comes: the field keeps its text. */
  async function scanIntoField(label, field, typed, choose, waits = true) {
    try {
      return await scanInto(label, field, typed, choose, waits);
    } catch (caught) {
      return { error: String(caught && caught.message ? caught.message : caught) };
    }
  }
  async function scanInto(label, field, typed, choose, waits) {
    const target = field();
    target.focus();
    if (choose) {
      choose(target);
    } else {
      target.select();
      await steps.send(byHand(typed));
      await came(`${label} typed`, () => field().value === typed);
    }
    const kept = field().value;
    const breadBefore = qtyOf(bread.name);
    const toastsBefore = toasts.length;
    const pressesBefore = presses.length;
    await steps.send(scanKeys(bread.code, 3));
    const asScan = asScans(pressesBefore)[0] === true;
    const added = () => qtyOf(bread.name) === breadBefore + 1;
    // A scan written into the field shows at once.
    if (waits) await came(`${label}: the scanned line`, () => added() || field().value !== kept);
    await frames();
    return {
      typed: kept,
      value: field().value,
      added: added(),
      as_scan: asScan,
      focused: document.activeElement === field(),
      not_found: notFoundSince(toastsBefore),
    };
  }

  /** A scan with nothing focused: the way lines are put in the cart here. */
  async function addByScan(product) {
    document.activeElement.blur();
    const before = qtyOf(product.name);
    // Sent again while a loaded machine spreads the presses: those are no scan and add nothing.
    for (let tries = 0; tries < 5; tries += 1) {
      const pressesBefore = presses.length;
      await steps.send(scanKeys(product.code, 3));
      if (asScans(pressesBefore)[0] === true) break;
    }
    if (product.unit === "كيلو") await click("weight OK", () => find(".modal-layer button", "موافق"));
    await waitFor(`the ${product.id} line`, () => qtyOf(product.name) > before);
  }

  async function numberFields() {
    await emptyCart();
    await addByScan(milk);
    await addByScan(cheese);
    await waitFor("the cheese line", () => qtyField(cheese.name));
    await openDetails();
    const seen = {
      piece_qty: await scanIntoField("piece quantity", () => qtyField(milk.name), "3"),
      weight_qty: await scanIntoField("weight", () => qtyField(cheese.name), "0.5"),
      discount: await scanIntoField("discount", () => labelled("الخصم"), "500"),
      vat: await scanIntoField("VAT", () => labelled("الضريبة"), "5"),
      rounding: await scanIntoField("rounding", () => labelled("التقريب"), "500", (list) => {
        list.value = "500";
        list.dispatchEvent(new Event("change", { bubbles: true }));
      }),
      customer: await scanIntoField("customer name", () => labelled("اسم الزبون"), "Sami"),
    };
    // The weight prompt open: the scan waits for its answer and the weight stays as typed.
    try {
      const cheeseBefore = qtyOf(cheese.name);
      document.activeElement.blur();
      await steps.send(scanKeys(cheese.code, 3));
      const prompt = () => document.querySelector(".modal-layer input");
      await waitFor("the weight prompt", prompt);
      const breadBefore = qtyOf(bread.name);
      // Nothing to wait for before the answer: the scan waits for it.
      seen.weight_prompt = await scanIntoField("weight prompt", prompt, "0.25", null, false);
      await click("weight OK", () => find(".modal-layer button", "موافق"));
      seen.weight_prompt.added = await came("both lines after the prompt", () =>
        qtyOf(bread.name) === breadBefore + 1 && Math.abs(qtyOf(cheese.name) - cheeseBefore - 0.25) < 1e-9);
    } catch (caught) {
      seen.weight_prompt = { error: String(caught && caught.message ? caught.message : caught) };
    }
    seen.cart = { milk: qtyOf(milk.name), cheese: qtyOf(cheese.name), bread: qtyOf(bread.name) };
    return seen;
  }

  /** Pay, then a scan `ms` later: the scanned product lands whole on the next cart. */
  async function afterPay() {
    const outcomes = [];
    for (const ms of run.afterPay) {
      await emptyCart();
      await addByScan(milk);
      const toastsBefore = toasts.length;
      const savedBefore = toasts.filter((text) => text.startsWith("تم حفظ الفاتورة")).length;
      const keys = [["key", "F9"], ...(ms > 0 ? [["sleep", String(ms / 1000)]] : []), scanKeys(bread.code, 3)];
      const pressesBefore = presses.length;
      await steps.send(...keys);
      const asScan = asScans(pressesBefore)[0] === true;
      const landed = () =>
        toasts.filter((text) => text.startsWith("تم حفظ الفاتورة")).length > savedBefore &&
        qtyOf(bread.name) === 1 && qtyOf(milk.name) === 0;
      await came("the sale saved and the scanned line", () => landed() || notFoundSince(toastsBefore).length > 0);
      outcomes.push({ ms, as_scan: asScan, landed: landed(), not_found: notFoundSince(toastsBefore), lines: lineNames() });
    }
    return outcomes;
  }

  /** A code typed by hand, 120 ms a key: the catalogue follows the typing and Enter adds it. */
  async function typedByHand() {
    await emptyCart();
    const typed = await steps.sendUntil(
      async () => {
        const box = searchBox();
        box.focus();
        box.select();
        await steps.send(["type", "--delay", "240", milk.code]);
        const filtered = await came("the catalogue filtered", () =>
          searchBox().value === milk.code && document.querySelectorAll(".pos-tile").length === 1);
        return { filtered };
      },
      (gaps) => gaps.every(({ ms }) => ms > 80),
      async () => null,
    );
    await steps.send(["key", "Return"]);
    const added = await came("the typed code's line", () => qtyOf(milk.name) === 1);
    return { ...typed, added, box: searchBox().value };
  }

  /**
   * Words typed into the search box at a person's pace, 120 ms a key: for each key, how long from
   * its press until the catalogue drawn shows that text's results (the first tile and the count of
   * the others, as the plain search of the loaded products finds them). First, the category row as
   * the screen opens: where the first tile stands and a photograph.
   */
  async function typedSearch() {
    await emptyCart();
    type(searchBox(), "");
    await frames();
    const row = document.querySelector(".pos-cats");
    const firstTile = document.querySelector(".pos-tile");
    const layout = {
      viewport: [innerWidth, innerHeight],
      categories: row ? row.querySelectorAll("button").length : 0,
      row_height: row ? Math.round(row.getBoundingClientRect().height) : 0,
      first_tile_top: firstTile ? Math.round(firstTile.getBoundingClientRect().top) : null,
      tiles_in_view: [...document.querySelectorAll(".pos-tile")].filter((tile) => tile.getBoundingClientRect().bottom <= innerHeight).length,
    };
    await steps.send(["photo", "categories"]);

    const products = (await dbCall("getProducts", {})).filter((product) => product.raw_material !== true);
    // The results a program shows whether or not its search folds marks, hamza forms and digits
    // (the rules of web/domain/searchFold.ts, for the words typed here): either counts as drawn.
    const folded = (text) =>
      text.replace(/[\u0640\u064b-\u065f\u0670]/g, "").replace(/[أإآٱ]/g, "ا").replace(/ة/g, "ه").replace(/[ىئ]/g, "ي")
        .replace(/ؤ/g, "و").replace(/[\u0660-\u0669\u06f0-\u06f9]/g, (digit) => String(digit.charCodeAt(0) % 16)).toLowerCase();
    const plain = (text) => text.toLowerCase();
    const textsOf = (form) => products.map((product) => form(`${product.name} ${product.code ?? ""}`));
    const forms = [[plain, textsOf(plain)], [folded, textsOf(folded)]];
    const expected = new Map();
    const signaturesOf = (text) => {
      if (!expected.has(text)) {
        expected.set(text, new Set(forms.map(([form, texts]) => {
          const needle = form(text).trim();
          let first = null;
          let count = 0;
          for (let i = 0; i < texts.length; i++) {
            if (needle && !texts[i].includes(needle)) continue;
            if (first === null) first = products[i].name;
            count += 1;
          }
          return `${first}|${Math.max(0, count - 36)}`;
        })));
      }
      return expected.get(text);
    };
    const signatureOf = (text) => [...signaturesOf(text)].join("\n");
    const shownSignature = () => {
      const tile = document.querySelector(".pos-tile .pos-tile-name");
      const more = find(".pos-more", "عرض المزيد");
      const hidden = more ? Number((/\((\d+)\)/.exec(more.textContent.replace(/[,٬]/g, "")) || [0, 0])[1]) : 0;
      return `${tile ? tile.textContent : null}|${hidden}`;
    };

    // A frame with nothing to change, measured as a key's frame is: what the machine adds.
    const idleFrames = [];
    for (let i = 0; i < 10; i++) {
      const at = performance.now();
      await new Promise((resolve) => requestAnimationFrame(() => {
        const frame = performance.now();
        void document.body.offsetHeight;
        setTimeout(() => resolve(idleFrames.push([frame - at, performance.now() - frame])), 0);
      }));
    }
    const words = run.typedWords || [];
    const perKey = [];
    const perWord = [];
    const intoBox = [];
    const split = [];
    for (const word of words) {
      const box = searchBox();
      box.focus();
      type(box, "");
      await frames();
      for (let k = 1; k <= word.length; k++) signatureOf(word.slice(0, k));
      const pressedAt = [];
      const handledAt = [];
      onTypedKey = (event) => {
        pressedAt.push(event.timeStamp);
        handledAt.push(performance.now());
      };
      // When the box first held each prefix: the key's way into the field, apart from the drawing.
      const inputAt = new Array(word.length).fill(null);
      const onInput = (event) => {
        const value = event.target.value || "";
        if (word.startsWith(value) && value.length > 0 && inputAt[value.length - 1] === null) inputAt[value.length - 1] = performance.now();
      };
      window.addEventListener("input", onInput, true);
      const drawnAt = new Array(word.length).fill(null);
      // The key's way split: when the page got round to it, when the catalogue's tiles first held
      // its results in the document, and that commit's frame: its start, style and layout (forced),
      // then the paint (the next task after the frame).
      // Registered after the screen's own key handlers (the scanner's wedge): the page's work on
      // the key before the catalogue's drawing is scheduled, the screen's render included.
      const afterHandlersAt = [];
      const onAfterHandlers = (event) => {
        if ([...event.key].length === 1) afterHandlersAt.push(performance.now());
      };
      window.addEventListener("keydown", onAfterHandlers, true);
      // Each letter let into the box, and when the screen had drawn for it.
      const releases = [];
      const onReleased = (event) => {
        if (event.target !== searchBox()) return;
        const release = { at: performance.now(), done: null };
        releases.push(release);
        queueMicrotask(() => (release.done = performance.now()));
      };
      window.addEventListener("input", onReleased, false);
      const committed = new Array(word.length).fill(null);
      const frameParts = new Array(word.length).fill(null);
      const commits = new MutationObserver(() => {
        const shown = shownSignature();
        for (let k = pressedAt.length; k >= 1; k--) {
          if (committed[k - 1] !== null) break;
          if (!signaturesOf(word.slice(0, k)).has(shown)) continue;
          const at = performance.now();
          committed[k - 1] = at;
          requestAnimationFrame(() => {
            const frame = performance.now();
            void document.body.offsetHeight;
            const laidOut = performance.now();
            setTimeout(() => (frameParts[k - 1] = [frame, laidOut, performance.now()]), 0);
          });
          break;
        }
      });
      commits.observe(document.querySelector(".pos-catalog"), { subtree: true, childList: true, characterData: true });
      let watching = true;
      // A frame whose tiles are the results of the newest text pressed so far answers its key
      // (and any before it never shown), whatever the box shows yet.
      const watch = (frameAt) => {
        const shown = shownSignature();
        for (let k = pressedAt.length; k >= 1; k--) {
          if (drawnAt[k - 1] !== null) break;
          if (!signaturesOf(word.slice(0, k)).has(shown)) continue;
          for (let j = 0; j < k; j++) if (drawnAt[j] === null) drawnAt[j] = frameAt;
          break;
        }
        if (watching) requestAnimationFrame(watch);
      };
      requestAnimationFrame(watch);
      await steps.send(["type", "--delay", "240", word]);
      await came(`the results of ${word}`, () => drawnAt.every((at) => at !== null));
      watching = false;
      await frames();
      commits.disconnect();
      onTypedKey = null;
      window.removeEventListener("keydown", onAfterHandlers, true);
      window.removeEventListener("input", onReleased, false);
      window.removeEventListener("input", onInput, true);
      for (let k = 0; k < word.length; k++) {
        if (pressedAt[k] === undefined || handledAt[k] === undefined || committed[k] === null || frameParts[k] === null) continue;
        const [frame, laidOut, painted] = frameParts[k];
        const between = releases.filter((release) => release.at >= pressedAt[k] && release.at < committed[k]);
        // A key drawn with a later key's results has no commit of its own.
        const own = k === word.length - 1 || committed[k] !== committed[k + 1];
        split.push({
          key: k,
          own,
          first: k === 0,
          // Results other than the last key's: the screen has tiles to change.
          changes: signatureOf(word.slice(0, k + 1)) !== signatureOf(word.slice(0, k)),
          wait: handledAt[k] - pressedAt[k],
          // The tiles may be drawn within the handlers: then nothing comes between.
          handlers: Math.min(afterHandlersAt[k], committed[k]) - handledAt[k],
          to_commit: Math.max(0, committed[k] - afterHandlersAt[k]),
          to_frame: frame - Math.max(committed[k], afterHandlersAt[k]),
          layout: laidOut - frame,
          paint: painted - laidOut,
          drawn: drawnAt[k] === null ? null : drawnAt[k] - pressedAt[k],
          into_box: inputAt[k] === null ? null : inputAt[k] - pressedAt[k],
          released_before: inputAt[k] !== null && inputAt[k] < committed[k],
          releases_between: between.map((release) => [release.at - pressedAt[k], (release.done ?? release.at) - release.at]),
        });
      }
      inputAt.forEach((at, k) => {
        if (at !== null && pressedAt[k] !== undefined) intoBox.push(at - pressedAt[k]);
      });
      const gaps = pressedAt.slice(1).map((at, i) => at - pressedAt[i]);
      const latencies = drawnAt.map((at, k) => (at === null || pressedAt[k] === undefined ? null : at - pressedAt[k]));
      perKey.push(...latencies.filter((ms) => ms !== null));
      perWord.push({
        word,
        keys: word.length,
        pressed: pressedAt.length,
        widest_gap: Math.round(Math.max(0, ...gaps)),
        narrowest_gap: Math.round(Math.min(1e9, ...gaps)),
        last_drawn_after_first_key: drawnAt[word.length - 1] === null ? null : Math.round(drawnAt[word.length - 1] - pressedAt[0]),
        missing: latencies.filter((ms) => ms === null).length,
      });
    }
    type(searchBox(), "");
    return { layout, per_key: perKey, words: perWord, into_box: intoBox, split, idle_frames: idleFrames };
  }

  async function productForm() {
    await click("products tab", () => find(".nav-list button", "المنتجات"));
    await click("edit milk", () => document.querySelector(`[aria-label="تعديل ${milk.name}"]`));
    const price = () => {
      const label = find("form.product-form label", "سعر البيع (ل.س)");
      return label && label.querySelector("input");
    };
    await waitFor("the sale price", price);
    const before = price().value;
    price().focus();
    const toastsBefore = toasts.length;
    const pressesBefore = presses.length;
    await steps.send(scanKeys(EAN8, 3));
    const asScan = asScans(pressesBefore)[0] === true;
    const refused = await came("the refusal", () => toasts.slice(toastsBefore).some((text) => text.includes("الكود")));
    await sleep(300);
    const stored = (await dbCall("getProducts", {})).find((product) => product.id === milk.id);
    return {
      as_scan: asScan,
      refused,
      toasts: toasts.slice(toastsBefore),
      before,
      after: price().value,
      form_open: document.querySelector("form.product-form") !== null,
      stored_sell: stored.sell,
    };
  }

  async function setUp() {
    if (run.pin) {
      await waitFor("the PIN pad", () => document.querySelector(".pin-pad"));
      await enterPin(run.pin);
    } else {
      await waitFor("setup heading", () => find("h1", "أهلًا بك في Dafrel"));
      await setUpShop("بقالة الماسح");
      for (const product of [milk, bread, cheese]) await dbCall("insertProduct", { unit: "قطعة", qty: 1000, ...product });
      for (let index = 0; index < 40; index += 1) {
        await dbCall("insertProduct", { id: `f${index}`, code: `5${String(index).padStart(7, "0")}`, name: `صنف ${index}`, sell: 250, qty: 50, unit: "قطعة" });
      }
      await click("refresh", () => find(".top-actions button", "تحديث"));
    }
    // A large shop's first load can take longer than one wait on a loaded machine.
    for (let tries = 3; !document.querySelector(".pos .pos-tile") && tries > 0; tries -= 1) {
      await came("the sales screen", () => document.querySelector(".pos .pos-tile"));
    }
    await waitFor("the sales screen", () => document.querySelector(".pos .pos-tile"));
    // The search box holds the focus when the sales screen opens: the bench starts as a cashier does.
    await frames();
  }

  async function main() {
    const seen = {};
    let error = null;
    try {
      await setUp();
      const cases = run.cases || ["search_3ms", "search_10ms", "fields", "after_pay", "by_hand", "product_form"];
      for (const name of cases) {
        if (name === "search_3ms") seen.search_3ms = await scans(3, true);
        if (name === "search_10ms") seen.search_10ms = await scans(10, true);
        if (name === "nothing_3ms") seen.nothing_3ms = await scans(3, false);
        if (name === "nothing_10ms") seen.nothing_10ms = await scans(10, false);
        if (name === "fields") seen.fields = await numberFields();
        if (name === "after_pay") seen.after_pay = await afterPay();
        if (name === "by_hand") seen.by_hand = await typedByHand();
        if (name === "product_form") seen.product_form = await productForm();
        if (name === "typed_search") seen.typed_search = await typedSearch();
      }
    } catch (caught) {
      error = String(caught && caught.message ? caught.message : caught);
    }
    report("scan-done", { error, seen });
  }

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", () => void main());
  else void main();
})();
