// The owner's side of linking a till in the real program, on the settings page as a person does it:
// first setup, the shop network switched on in the cashier devices panel, a pairing code, the till
// listed once the test's second backend joined with it, and the till revoked after the question.
// Each step is a "[probe] cashiers-… <json>".
(() => {
  const { report, sleep, waitFor, find, field, type, click, setUpShop } = window.pageDriver;
  const TILL = "كاشير الباب";
  const panel = () => document.querySelector(".cashier-devices");
  const toast = () => document.querySelector(".toast")?.textContent.trim() ?? "";

  async function firstSetup() {
    await waitFor("the bridge", () => window.dafrelDesktop && window.dafrelLan);
    await waitFor("setup heading", () => find("h1", "أهلًا بك في Dafrel"));
    await setUpShop("مطعم الشام", { restaurant: true, owner: "سامر" });
    await click("settings tab", () => find(".nav-list button", "الإعدادات"));
    await waitFor("cashier devices panel", panel);
  }

  async function drive() {
    await firstSetup();
    await click("shop network switch", () => find(".cashier-devices label", "شغّل شبكة المحل")?.querySelector("input"));
    const address = await waitFor("the address", () => panel().querySelector(".lan-address b"));
    report("cashiers-on", { address: address.textContent, toast: toast() });

    await click("pairing button", () => find(".cashier-devices button", "ربط جهاز كاشير"));
    const code = await waitFor("the code", () => panel().querySelector(".lan-code"));
    report("cashiers-code", { code: code.querySelector("b").textContent, text: code.textContent });

    const row = await waitFor("the till in the list", () => find(".cashier-devices .lan-device", TILL));
    report("cashiers-listed", { row: row.textContent, toast: toast(), code_shown: panel().querySelector(".lan-code") !== null });

    await click("revoke button", () => find(".cashier-devices .lan-device button", "إلغاء الربط"));
    const dialog = await waitFor("the question", () => document.querySelector("[role=alertdialog]"));
    const question = dialog.textContent;
    await click("confirm button", () => find("[role=alertdialog] button", "إلغاء الربط"));
    await waitFor("the revoke toast", () => toast().startsWith("أُلغي ربط"));
    await waitFor("the list without the till", () => !find(".cashier-devices .lan-device", TILL));
    report("cashiers-revoked", { question, toast: toast() });
  }

  drive().catch((error) => report("cashiers-error", String(error && error.message ? error.message : error)));
})();
