// The sales screen as a cashier meets it: first setup on its screen, three lines in the cart, the
// customer/discount/notes panel open and a discount typed; then a cash sale. Says
// "[probe] checkout <json>" and "[probe] saved <json>" with what covers or clips the total and the
// pay buttons, and which buttons the saved-invoice toast lies over. After each report it waits for
// the file "shot-<name>.done" in the data folder, so the harness can photograph the window.
(() => {
  const { report, sleep, waitFor, find, field, type, click, frames, hostInvoke, pauseForPhoto, setUpShop, problemsOf } = window.pageDriver;
  const PRODUCTS = [
    { id: "c1", code: "c1", name: "شاي", sell: 3000, qty: 50, unit: "قطعة" },
    { id: "c2", code: "c2", name: "قهوة", sell: 5000, qty: 50, unit: "قطعة" },
    { id: "c3", code: "c3", name: "ماء", sell: 1000, qty: 50, unit: "قطعة" },
  ];


  const checkoutProblems = () => [
    ...problemsOf("الإجمالي", find(".pos-sum .cart-total", "الإجمالي")),
    ...["دفع نقدي", "آجل", "محفظة"].flatMap((label) => problemsOf(label, find(".pos-pay button", label))),
  ];

  // Buttons on screen that the toast's box overlaps.
  function buttonsUnderToast(toast) {
    const over = toast.getBoundingClientRect();
    return [...document.querySelectorAll("button")]
      .filter((button) => {
        const box = button.getBoundingClientRect();
        if (box.width === 0 || box.height === 0) return false;
        return box.left < over.right && box.right > over.left && box.top < over.bottom && box.bottom > over.top;
      })
      .map((button) => button.textContent.trim() || button.getAttribute("aria-label"));
  }

  async function run() {
    await waitFor("setup heading", () => find("h1", "أهلًا بك في Dafrel"));
    await setUpShop("بقالة التجربة");

    for (const product of PRODUCTS) {
      const answer = await window.dafrelDesktop.invoke("db", { action: "insertProduct", payload: product });
      if (!answer.ok) throw new Error(`insertProduct: ${answer.message}`);
    }
    window.dispatchEvent(new Event("dafrel:sales-changed"));
    for (const product of PRODUCTS) await click(`${product.name} tile`, () => find(".pos-tile", product.name));
    await waitFor("three cart lines", () => document.querySelectorAll(".pos-ln").length === 3);
    await click("details toggle", () => find(".pos-details-toggle", "الزبون والخصم والملاحظات"));
    type(await waitFor("discount field", () => field("الخصم")), "500");
    await waitFor("the discount in the summary", () => find(".pos-sum", "الخصم"));
    const scroller = document.querySelector(".pos-cart-scroll");
    if (scroller) scroller.scrollTop = scroller.scrollHeight;
    await frames();
    await pauseForPhoto("checkout", {
      viewport: [innerWidth, innerHeight],
      problems: checkoutProblems(),
      total: find(".pos-sum .cart-total", "الإجمالي")?.textContent.trim() ?? null,
    });

    await click("cash button", () => find(".pos-pay button", "دفع نقدي"));
    const toast = await waitFor("saved toast", () => find(".toast", "تم حفظ الفاتورة"));
    await frames();
    await pauseForPhoto("saved", {
      under_toast: buttonsUnderToast(toast),
      cart_scroll_top: scroller ? scroller.scrollTop : null,
      window_scroll_top: window.scrollY,
      problems: checkoutProblems(),
    });
  }

  const start = () => run().catch((error) => report("checkout", { error: String(error && error.message ? error.message : error) }));
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
