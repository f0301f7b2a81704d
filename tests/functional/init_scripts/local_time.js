// A restaurant sale at a summer moment in the real page engine, whose zone data may be older than
// the system's: says "[probe] local-time <json>" with the engine's own hour of that moment, the
// host's (SQLite's) local time of it, the day its order number was filed under, and where the day
// and week reports put it.
(() => {
  const { report, waitFor, call, hostInvoke } = window.pageDriver;
  const AT = "2026-07-01T01:30:00.000Z";
  const db = (action, payload) => call("db", { action, payload });
  const sql = async (text, params = []) => (await hostInvoke("db_all", { sql: text, params }))[0];

  async function run() {
    await waitFor("the backend's bridge", () => window.dafrelDesktop);
    await waitFor("the setup screen", () => document.querySelector("h1"));
    await call("auth.setup", {
      shop_name: "مطعم",
      name: "المالك",
      pin: "2580",
      business_type: "restaurant",
    });
    await db("insertProduct", { id: "p1", code: "p1", name: "فول", sell: 2000, qty: 100, unit: "قطعة" });
    await db("completeSaleFast", {
      invoice: { id: "INV-SUMMER", payment: "cash", created_at: AT },
      items: [{ product_id: "p1", name: "فول", qty: 1, price: 2000 }],
    });
    const host = await sql("SELECT strftime('%Y-%m-%d %H', ?, 'localtime') AS local", [AT]);
    const counter = await sql("SELECT name FROM counters WHERE name LIKE 'order_no:%'");
    const day = host.local.slice(0, 10);
    const dayReport = await db("getReport", { period: "day", day });
    const week = await db("getReport", { period: "week", day });
    report("local-time", {
      engine_hour: new Date(AT).getHours(),
      host_local: host.local,
      order_day: counter ? counter.name.slice("order_no:".length) : null,
      day_invoices: dayReport.invoices,
      day_hours: dayReport.series.filter((row) => row.invoices > 0).map((row) => row.key),
      week_days: week.series.filter((row) => row.invoices > 0).map((row) => row.key),
    });
  }
  run().catch((error) => report("local-time", { error: String(error && error.stack ? error.stack : error) }));
})();
