// The owner's side while a waiter's phone sends rounds through a relay that holds, drops and
// stalls the till's answers: first setup of a restaurant, a small menu, the kitchen screen and the
// shop network on, and one waiter code; then what the cash desk does when the harness asks, each
// ask a file "desk-<n>.json" in the data folder naming an operation and its payload, answered as
// "owner-desk-<n>". Each step is a "[probe] owner-… <json>".
(() => {
  const { report, sleep, setUpShop, waitFor, find, call, hostInvoke } = window.pageDriver;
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
    const { data_dir: dataDir } = await hostInvoke("app_info", {});
    for (let ask = 1; ; ask += 1) {
      const path = `${dataDir}/desk-${ask}.json`;
      while (!(await hostInvoke("fs_exists", { path }))) await sleep(50);
      const { op, payload } = JSON.parse(await hostInvoke("fs_read_text", { path }));
      report(`owner-desk-${ask}`, await window.dafrelDesktop.invoke(op, payload));
    }
  }

  const start = () => run().catch((error) => report("owner-error", String(error && error.message ? error.message : error)));
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
