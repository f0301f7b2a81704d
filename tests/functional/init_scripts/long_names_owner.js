// The owner's side while a waiter's phone and a kitchen tablet meet dishes with names of 10,000
// letters: first setup of a restaurant, a menu of three such dishes (one of words, one without a
// space, one of a single letter repeated) and a short one, the shop network on, a waiter code and, once that phone has been seen,
// a kitchen code. Each step is a "[probe] owner-… <json>".
(() => {
  const { report, sleep, waitFor, find, setUpShop, call } = window.pageDriver;
  const WORDS = "شاورما دجاج بالثوم والمخلل ";
  const PRODUCTS = [
    { id: "long-words", code: "x1", name: WORDS.repeat(400).slice(0, 10_000), unit: "قطعة", sell: 600, category: "مشاوي" },
    { id: "long-word", code: "x2", name: "فلافل".repeat(2_000), unit: "قطعة", sell: 300, category: "مشاوي" },
    { id: "one-letter", code: "x4", name: "ب".repeat(10_000), unit: "قطعة", sell: 200, category: "مخبوزات" },
    { id: "short", code: "x3", name: "عصير برتقال", unit: "قطعة", sell: 400, category: "مشروبات" },
  ];

  async function seen(role) {
    for (;;) {
      const devices = await call("lan.devices");
      if (devices.some((d) => d.role === role && d.last_seen_at !== null)) return;
      await sleep(100);
    }
  }

  async function run() {
    await waitFor("setup heading", () => find("h1", "أهلًا بك في Dafrel"));
    await setUpShop("مطعم الأسماء الطويلة", { restaurant: true });
    for (const product of PRODUCTS) await call("db", { action: "insertProduct", payload: product });
    await call("db", { action: "upsertShop", payload: { lan_enabled: true, kitchen_screen: true, table_count: 4 } });
    report("owner-lan", await window.dafrelLan.start());
    report("owner-waiter-code", await call("lan.pairStart", { role: "waiter" }));
    await seen("waiter");
    report("owner-kitchen-code", await call("lan.pairStart", { role: "kitchen" }));
  }

  const start = () => run().catch((error) => report("owner-error", String(error && error.message ? error.message : error)));
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
