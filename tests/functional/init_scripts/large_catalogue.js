// A catalogue of 5,000 products on the products page, with real keys where a person presses them:
// the list draws a screenful; End and Home scroll it from its box; a focused button scrolled far
// away keeps the focus; a code typed key by key finds a product far down, which is edited; its
// label button opens the labels page on it, and a second one found there is picked. The harness
// presses each step's keys ("[probe] catalogue-step-<n> {commands}") and the script says what it
// saw as "[probe] catalogue-done <json>".
(() => {
  const { report, sleep, waitFor, find, type, click, frames, hostInvoke, keySteps, setUpShop } = window.pageDriver;
  const COUNT = 5000;
  const steps = keySteps("catalogue-step-");
  const rows = (selector) => [...document.querySelectorAll(selector)];
  const rowNamed = (selector, name) => rows(selector).find((row) => row.textContent.includes(name)) || null;
  const box = () => document.querySelector(".product-list-panel .windowed-list");
  // Inside the list's box as drawn, not only in the page.
  function inView(element) {
    if (!element) return false;
    const seen = element.getBoundingClientRect();
    const shown = element.closest(".windowed-list").getBoundingClientRect();
    return seen.bottom > shown.top && seen.top < shown.bottom;
  }
  const code = (k) => `629${String(k).padStart(10, "0")}`;

  async function drive(seen) {
    await setUpShop("بقالة الكتالوج");
    await hostInvoke("db_run", {
      sql: `WITH RECURSIVE n(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM n WHERE k < ? - 1)
            INSERT INTO products (id, code, name, price_minor, qty_milli, created_at)
            SELECT printf('P%05d', k), printf('629%010d', k), 'صنف رقم ' || k, 150000, 10000,
              strftime('%Y-%m-%dT%H:%M:%fZ', 1700000000 + k, 'unixepoch') FROM n`,
      params: [COUNT],
    });
    await click("refresh", () => find(".top-actions button", "تحديث"));
    await click("products tab", () => find(".nav-list button", "المنتجات"));
    await waitFor("the first rows", () => rowNamed(".product-row", "صنف رقم 0"));
    await frames();
    seen.opened = { drawn: rows(".product-row").length, first_in_view: inView(rowNamed(".product-row", "صنف رقم 0")) };

    box().focus();
    await steps.send(["key", "End"]);
    const last = await waitFor("the last row in view", () => {
      const row = rowNamed(".product-row", `صنف رقم ${COUNT - 1}`);
      return row && inView(row) ? row : null;
    });
    seen.end = { drawn: rows(".product-row").length, last: last.textContent.includes(`صنف رقم ${COUNT - 1}`) };
    await steps.send(["key", "Home"]);
    await waitFor("the first row in view again", () => inView(rowNamed(".product-row", "صنف رقم 0")));

    const button = document.querySelector('[aria-label="تعديل صنف رقم 2"]');
    button.focus();
    // The engine brings a newly focused element into view a moment later: scroll after that.
    await frames();
    await sleep(300);
    box().scrollTop = box().scrollHeight / 2;
    await waitFor("the middle drawn", () => rowNamed(".product-row", `صنف رقم ${COUNT / 2}`));
    await frames();
    seen.focus_kept = { focused: document.activeElement === button, connected: button.isConnected, drawn: rows(".product-row").length };

    const search = document.querySelector(".product-search input");
    search.focus();
    await steps.send(["type", "--delay", "240", code(4321)]);
    await waitFor("one row found", () => rows(".product-row").length === 1 && rowNamed(".product-row", "صنف رقم 4321"));
    seen.found = rows(".product-row").map((row) => row.querySelector(".product-name").textContent);

    await click("edit button", () => document.querySelector('[aria-label="تعديل صنف رقم 4321"]'));
    const price = await waitFor("price field", () => {
      const label = [...document.querySelectorAll("label")].find((l) => l.textContent.trim().startsWith("سعر البيع (ل.س)"));
      return label && label.querySelector("input");
    });
    type(price, "2750");
    await click("save button", () => document.querySelector("form.product-form button[type=submit]"));
    await waitFor("the edited row", () => {
      const row = rowNamed(".product-row", "صنف رقم 4321");
      return row && row.textContent.includes("2,750") ? row : null;
    });
    const [stored] = await hostInvoke("db_all", { sql: "SELECT price_minor FROM products WHERE id = 'P04321'", params: [] });
    seen.edited = { search: document.querySelector(".product-search input").value, stored: stored.price_minor };

    await click("label button", () => document.querySelector('[aria-label="ملصق صنف رقم 4321"]'));
    const picked = await waitFor("the product's label row", () => rowNamed(".label-row", "صنف رقم 4321"));
    await frames();
    seen.labels_opened = {
      checked: picked.querySelector('input[type="checkbox"]').checked,
      in_view: inView(picked),
      drawn: rows(".label-row").length,
    };
    const labelSearch = document.querySelector('.labels-screen input[type="search"]');
    labelSearch.focus();
    await steps.send(["type", "--delay", "240", code(4998)]);
    const other = await waitFor("the second product", () => rows(".label-row").length === 1 && rowNamed(".label-row", "صنف رقم 4998"));
    other.querySelector('input[type="checkbox"]').click();
    await waitFor("two labels", () => (document.querySelector(".labels-summary") || {}).textContent === "ملصقان");
    seen.labels = document.querySelector(".labels-summary").textContent;
  }

  async function run() {
    const seen = {};
    let error = null;
    try {
      await waitFor("setup heading", () => find("h1", "أهلًا بك في Dafrel"));
      await drive(seen);
    } catch (caught) {
      error = String(caught && caught.message ? caught.message : caught);
    }
    await sleep(0);
    report("catalogue-done", { seen, error });
  }

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", () => void run());
  else void run();
})();
