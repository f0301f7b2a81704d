// The owner's side of pairing in the real program, through the bridge: first setup, the shop
// network switched on and started, a kitchen code, then a till code once the tablet has been
// seen, and the tablet revoked once the till has paired. Each step is a "[probe] lan-… <json>".
(() => {
  const { report, sleep, waitFor } = window.pageDriver;

  async function call(op, payload = {}) {
    const result = await window.dafrelDesktop.invoke(op, payload);
    if (!result.ok) throw new Error(`${op}: ${result.code} ${result.message}`);
    return result.data;
  }

  async function deviceOf(role, seen) {
    for (;;) {
      const devices = await call("lan.devices");
      const device = devices.find((d) => d.role === role && (!seen || d.last_seen_at !== null));
      if (device) return device;
      await sleep(100);
    }
  }

  async function drive() {
    await waitFor("the bridge", () => window.dafrelDesktop && window.dafrelLan);
    await call("auth.setup", {
      shop_name: "مطعم الشام",
      name: "سامر",
      pin: "2580",
      business_type: "restaurant",
      table_count: 4,
    });
    await call("db", { action: "upsertShop", payload: { lan_enabled: true, kitchen_screen: true } });
    report("lan-started", { config: await call("lan.config"), status: await window.dafrelLan.start() });

    report("lan-kitchen-code", await call("lan.pairStart", { role: "kitchen" }));
    const tablet = await deviceOf("kitchen", true);
    report("lan-till-code", await call("lan.pairStart", { role: "cashier" }));
    await deviceOf("cashier", false);
    report("lan-revoked", await call("lan.revoke", { id: tablet.id }));
  }

  drive().catch((error) => report("lan-error", String(error && error.message ? error.message : error)));
})();
