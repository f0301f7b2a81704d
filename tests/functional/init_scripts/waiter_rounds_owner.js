// The owner's side while a waiter's phone sends rounds through a relay that holds, drops and
// stalls the till's answers: first setup of a restaurant, a small menu, the kitchen screen and the
// shop network on, and one waiter code. Each step is a "[probe] owner-… <json>".
(() => {
  const { report, setUpShop, waitFor, find, call } = window.pageDriver;
  const PRODUCTS = [
    { id: "juice", code: "r1", name: "عصير برتقال", unit: "قطعة", sell: 400, category: "مشروبات" },
    { id: "fattoush", code: "r2", name: "فتوش", unit: "قطعة", sell: 700, category: "مقبلات" },
    { id: "hummus", code: "r3", name: "حمص", unit: "قطعة", sell: 500, category: "مقبلات" },
  ];

  async function run() {
    await waitFor("setup heading", () => find("h1", "أهلًا بك في Dafrel"));
    await setUpShop("مطعم الزيتونة", { restaurant: true });
    for (const product of PRODUCTS) await call("db", { action: "insertProduct", payload: product });
    await call("db", { action: "upsertShop", payload: { lan_enabled: true, kitchen_screen: true, table_count: 6 } });
    report("owner-lan", await window.dafrelLan.start());
    report("owner-waiter-code", await call("lan.pairStart", { role: "waiter" }));
  }

  const start = () => run().catch((error) => report("owner-error", String(error && error.message ? error.message : error)));
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
