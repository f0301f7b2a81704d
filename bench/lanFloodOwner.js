// The till's side of bench/lan-flood.mjs, run in the real program's main window: first setup of a
// restaurant, 200 sales, the shop network on and a waiter code; then it times listInvoices (the
// day's list, as the invoices page asks) every 200 ms for as long as it runs. Each step is a
// "[probe] flood-… <json>" line.
(() => {
  const { report, sleep, waitFor, find, setUpShop, call } = window.pageDriver;
  const SALES = 200;
  const db = (action, payload) => call("db", { action, payload });

  async function run() {
    await waitFor("setup heading", () => find("h1", "أهلًا بك في Dafrel"));
    await setUpShop("مطعم الضيوف", { restaurant: true });
    await db("insertProduct", { id: "f1", code: "f1", name: "شاورما", sell: 600, qty: 100000, unit: "قطعة" });
    for (let i = 0; i < SALES; i++) {
      await db("completeSaleFast", {
        invoice: { id: `INV-FLOOD-${i}`, payment: "cash" },
        items: [{ product_id: "f1", name: "شاورما", qty: 1 + (i % 3), price: 600 }],
      });
    }
    await db("upsertShop", { lan_enabled: true, table_count: 8 });
    report("flood-lan", await window.dafrelLan.start());
    report("flood-code", await call("lan.pairStart", { role: "waiter" }));
    for (;;) {
      const started = performance.now();
      await db("listInvoices", { limit: 200, today: true });
      report("flood-list", { at: Date.now(), ms: performance.now() - started });
      await sleep(200);
    }
  }

  const start = () => run().catch((error) => report("flood-error", String(error && error.message ? error.message : error)));
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
