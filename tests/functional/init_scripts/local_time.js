// Restaurant sales at a summer and a winter moment in the real page engine, whose zone data may be
// older than the system's: says "[probe] local-time <json>" with, for each sale, the engine's own
// hour of its moment, the host's (SQLite's) local time and business day of it, the time the
// invoices page shows for it, and where the day and week reports put it; and the days the order
// numbers were filed under.
(() => {
  const { report, waitFor, find, type, click, call, hostInvoke, setUpShop } = window.pageDriver;
  const SALES = { "INV-SUMMER": "2026-07-01T01:30:00.000Z", "INV-WINTER": "2026-01-15T00:30:00.000Z" };
  const db = (action, payload) => call("db", { action, payload });
  const sql = async (text, params = []) => hostInvoke("db_all", { sql: text, params });

  async function shownTime(id) {
    const search = await waitFor("invoice search", () => document.querySelector(".invoice-search input"));
    type(search, id);
    const row = await waitFor(`the row of ${id}`, () => {
      const found = find(".invoice-row", id);
      return found && document.querySelectorAll(".invoice-row").length === 1 ? found : null;
    });
    return row.querySelector("small").textContent;
  }

  async function run() {
    await waitFor("the backend's bridge", () => window.dafrelDesktop);
    await setUpShop("مطعم الفصول", { restaurant: true });
    await db("insertProduct", { id: "p1", code: "p1", name: "فول", sell: 2000, qty: 100, unit: "قطعة" });
    for (const [id, at] of Object.entries(SALES)) {
      await db("completeSaleFast", {
        invoice: { id, payment: "cash", created_at: at },
        items: [{ product_id: "p1", name: "فول", qty: 1, price: 2000 }],
      });
    }
    await click("invoices tab", () => find(".nav-list button", "الفواتير"));
    const sales = {};
    for (const [id, at] of Object.entries(SALES)) {
      const [host] = await sql(
        "SELECT strftime('%Y-%m-%d %H:%M', ?1, 'localtime') AS local, date(?1, 'localtime', '-240 minutes') AS day",
        [at],
      );
      const dayReport = await db("getReport", { period: "day", day: host.day });
      const week = await db("getReport", { period: "week", day: host.day });
      sales[id] = {
        engine_hour: new Date(at).getHours(),
        host_local: host.local,
        host_day: host.day,
        shown: await shownTime(id),
        day_invoices: dayReport.invoices,
        day_hours: dayReport.series.filter((row) => row.invoices > 0).map((row) => row.key),
        week_days: week.series.filter((row) => row.invoices > 0).map((row) => row.key),
      };
    }
    const counters = await sql("SELECT name FROM counters WHERE name LIKE 'order_no:%' ORDER BY name");
    report("local-time", { sales, order_days: counters.map((row) => row.name.slice("order_no:".length)) });
  }
  run().catch((error) => report("local-time", { error: String(error && error.stack ? error.stack : error) }));
})();
