// The owner's side while a waiter's phone and a kitchen tablet work in a browser: first setup of a
// restaurant on its screen, a small menu, the shop network switched on and started, a waiter code
// and, once that phone has been seen, a kitchen code. Then it reports the main window's "ready"
// toast, and acts on files "go-<step>" that the harness writes into the data folder: revoke the
// waiter's phone, stop the shop network, start it again. Each step is a "[probe] owner-… <json>".
(() => {
  const { report, sleep, waitFor, find, field, type, click, hostInvoke, setUpShop, call } = window.pageDriver;
  const PRODUCTS = [
    {
      id: "w1",
      code: "w1",
      name: "شاورما",
      unit: "قطعة",
      sell: 600,
      category: "مشاوي",
      modifiers: [
        { id: "m1", name: "ثوم", price: 100 },
        { id: "m2", name: "بطاطا", price: 250 },
      ],
    },
    { id: "w2", code: "w2", name: "لحمة مشوية", unit: "كيلو", sell: 9000, category: "مشاوي" },
    { id: "w3", code: "w3", name: "عصير برتقال", unit: "قطعة", sell: 400, category: "مشروبات" },
  ];

  async function seen(role) {
    for (;;) {
      const devices = await call("lan.devices");
      const device = devices.find((d) => d.role === role && d.last_seen_at !== null);
      if (device) return device;
      await sleep(100);
    }
  }
  async function signal(dataDir, step) {
    while (!(await hostInvoke("fs_exists", { path: `${dataDir}/go-${step}` }))) await sleep(100);
  }

  async function run() {
    await waitFor("setup heading", () => find("h1", "أهلًا بك في Dafrel"));
    await setUpShop("مطعم السنديان", { restaurant: true });

    for (const product of PRODUCTS) {
      const answer = await window.dafrelDesktop.invoke("db", { action: "insertProduct", payload: product });
      if (!answer.ok) throw new Error(`insertProduct: ${answer.message}`);
    }
    await call("db", { action: "upsertShop", payload: { lan_enabled: true, kitchen_screen: true, table_count: 6 } });
    const { data_dir: dataDir } = await hostInvoke("app_info", {});
    report("owner-lan", await window.dafrelLan.start());

    report("owner-waiter-code", await call("lan.pairStart", { role: "waiter" }));
    const waiter = await seen("waiter");
    report("owner-kitchen-code", await call("lan.pairStart", { role: "kitchen" }));
    await seen("kitchen");

    // The kitchen tablet's "ready" reaches the cashier as a toast.
    for (;;) {
      const toast = document.querySelector(".toast");
      if (toast && toast.textContent.includes("جاهز")) {
        report("owner-toast", toast.textContent.trim());
        break;
      }
      await sleep(50);
    }

    await signal(dataDir, "revoke");
    report("owner-revoked", await call("lan.revoke", { id: waiter.id }));
    await signal(dataDir, "stop");
    await window.dafrelLan.stop();
    report("owner-stopped", await window.dafrelLan.info());
    await signal(dataDir, "start");
    report("owner-started", await window.dafrelLan.start());
  }

  const start = () => run().catch((error) => report("owner-error", String(error && error.message ? error.message : error)));
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
