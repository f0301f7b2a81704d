// Drives the real pages as a person would: first setup on its screen, then the products page,
// where a product is added through the form and its price edited. Says what it saw as
// "[probe] products-page <json>": the steps that passed, the rows listed, and the page's font.
(() => {
  const { report, sleep, waitFor, find, field, type, click, setUpShop } = window.pageDriver;
  const rows = () => [...document.querySelectorAll(".product-row")].map((row) => row.textContent.trim());

  async function fontSeen() {
    await document.fonts.ready;
    const page = document.querySelector(".product-page");
    const faces = [...document.fonts].filter((face) => face.family.replace(/["']/g, "") === "IBM Plex Sans Arabic");
    return {
      family: page ? getComputedStyle(page).fontFamily : "",
      loaded_faces: faces.filter((face) => face.status === "loaded").length,
      check: document.fonts.check('16px "IBM Plex Sans Arabic"', "المنتجات"),
    };
  }

  async function drive(steps) {
    await setUpShop("بقالة التجربة");
    steps.push("set up");

    await click("products tab", () => find(".nav-list button", "المنتجات"));
    await waitFor("products page", () => document.querySelector(".product-page"));
    steps.push("products page");

    await click("add tab", () => find(".product-page button", "إضافة"));
    await click("new code button", () => find("button", "رمز جديد"));
    await waitFor("a new code", () => field("الكود") && field("الكود").value !== "");
    type(await waitFor("name field", () => field("الاسم")), "عدس مجروش");
    type(await waitFor("price field", () => field("سعر البيع")), "12000");
    type(await waitFor("quantity field", () => field("الكمية")), "7");
    await click("save button", () => document.querySelector("form.product-form button[type=submit]"));
    await waitFor("the new row", () => find(".product-row", "عدس مجروش"));
    steps.push("added");

    await click("edit button", () => document.querySelector('[aria-label="تعديل عدس مجروش"]'));
    await waitFor("the form with the product", () => field("الاسم") && field("الاسم").value === "عدس مجروش");
    type(field("سعر البيع"), "12500");
    await click("save button", () => document.querySelector("form.product-form button[type=submit]"));
    await waitFor("the edited row", () => find(".product-row", "12,500"));
    steps.push("edited");
  }

  async function run() {
    const steps = [];
    let error = null;
    try {
      await waitFor("setup heading", () => find("h1", "أهلًا بك في Dafrel"));
      await drive(steps);
    } catch (caught) {
      error = String(caught && caught.message ? caught.message : caught);
    }
    report("products-page", { steps, error, rows: rows(), font: await fontSeen() });
  }

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", () => void run());
  else void run();
})();
