// The supplier order panel opened from the clients page of a shop: first setup on its screen, a
// supplier with one delivered product below its threshold written through the backend, then the
// clients page, the supplier's "ما يورّده" dialog and its "نسخ النص" button. Says "[probe] button
// <json>" with where the button sits in the page and the order message, and "[probe] copied
// <json>" once the page says the copy went through.
(() => {
  const { report, sleep, waitFor, find, field, type, click, frames, setUpShop } = window.pageDriver;

  async function action(name, payload) {
    const answer = await window.dafrelDesktop.invoke("db", { action: name, payload });
    if (!answer.ok) throw new Error(`${name}: ${answer.message}`);
  }

  async function run() {
    await setUpShop("بقالة التجربة");

    await action("insertClient", { id: "SUP1", name: "مؤسسة النور", phone: "0933 000 000", type: "supplier" });
    await action("insertProduct", { id: "SUGAR", name: "سكر", unit: "كيلو", sell: 9000, qty: 1, min_qty: 5 });
    await action("recordPurchase", { supplier_id: "SUP1", lines: [{ product_id: "SUGAR", qty: 1, cost: 7000 }], paid: 0 });
    await click("refresh button", () => find("button", "تحديث"));
    await click("clients tab", () => find(".nav-list button", "العملاء"));
    const row = await waitFor("supplier row", () => find(".party-row", "مؤسسة النور"));
    await click("order button", () => [...row.querySelectorAll("button")].find((button) => button.textContent.trim() === "ما يورّده"));
    const panel = await waitFor("order panel", () => document.querySelector(".supplier-order .order-message") && document.querySelector(".supplier-order"));
    const button = find(".supplier-order button", "نسخ النص");
    button.scrollIntoView({ block: "center" });
    await frames();
    const box = button.getBoundingClientRect();
    const message = panel.querySelector(".order-message").textContent;
    report("button", {
      x: Math.round(box.left + box.width / 2),
      y: Math.round(box.top + box.height / 2),
      message,
      clipboard: typeof navigator.clipboard?.writeText,
    });
    await waitFor("the copied toast", () => find(".toast", "نُسخت الطلبية: الصقها في المحادثة"));
    report("copied", { ok: true, value: message });
  }

  const start = () => run().catch((error) => report("button", { error: String(error && error.message ? error.message : error) }));
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
