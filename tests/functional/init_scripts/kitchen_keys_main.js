// The main window's part of the kitchen keys test: first setup of a restaurant, two table rounds
// with the kitchen screen on, then the kitchen window opened. Says "[probe] kitchen-opened <json>".
(() => {
  const { report, sleep, waitFor, find, field, type, click, setUpShop } = window.pageDriver;

  async function call(action, payload) {
    const result = await window.dafrelDesktop.invoke("db", { action, payload });
    if (!result.ok) throw new Error(`${action}: ${result.message}`);
    return result.data;
  }

  async function run() {
    await waitFor("setup heading", () => find("h1", "أهلًا بك في Dafrel"));
    await setUpShop("مطعم المفاتيح", { restaurant: true });

    await call("insertProduct", { id: "k1", code: "k1", name: "شاورما", unit: "قطعة", sell: 600, category: "مشاوي" });
    await call("upsertShop", { kitchen_screen: true, table_count: 4 });
    for (const table of [1, 2]) {
      await call("sendTableOrder", {
        table_no: table,
        request_id: `kitchenkeys${table}`,
        lines: [{ product_id: "k1", qty: table, modifier_ids: [], note: "" }],
      });
    }
    report("kitchen-opened", await window.dafrelKitchen.open(false));
  }

  const start = () => run().catch((error) => report("kitchen-opened", { error: String(error && error.message ? error.message : error) }));
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
