// Drives the real pages to every file and printout of the documents: shelf labels to the receipt
// printer and as an A4 PDF, a customer's statement as a PDF, on WhatsApp and (clicked by the test
// as a person would) copied as a picture, and the month's report printed, sent and exported as
// CSV. The printer's port comes from window.__documentsPrinterPort (an earlier init script).
// Reports "[probe] documents-<step> <json>"; "[probe] documents-error <text>" when a step fails.
(() => {
  const { report, sleep, waitFor, find, field, type, click, setUpShop } = window.pageDriver;
  // The toast shows the path inside a left-to-right isolate.
  const savedPath = (toast, saying) => toast.slice(saying.length).replace(/[\u2066-\u2069]/g, "");
  const invoke = async (op, payload) => {
    const result = await window.dafrelDesktop.invoke(op, payload);
    if (!result.ok) throw new Error(`${op}: ${result.message}`);
    return result.data;
  };
  const db = (action, payload) => invoke("db", { action, payload });
  const toastText = () => (document.querySelector(".toast") || { textContent: "" }).textContent.trim();
  async function toastStarting(what, start) {
    return waitFor(what, () => {
      const text = toastText();
      if (text && !text.startsWith(start) && document.querySelector(".toast.err")) throw new Error(`${what}: ${text}`);
      return text.startsWith(start) ? text : null;
    });
  }
  const buttonWith = (scope, text) =>
    [...scope.querySelectorAll("button")].find((button) => button.textContent.trim().includes(text)) || null;

  async function setUp() {
    await setUpShop("بقالية الخير");

    await db("insertProduct", { id: "P1", code: "6291041500213", name: "رز بسمتي", sell: 1250.5, unit: "كيلو" });
    await db("insertProduct", { id: "P2", code: "12345678", name: "شاي أخضر", sell: 800, unit: "قطعة" });
    await db("insertClient", { id: "CL1", name: "أبو علي", phone: "0944111222" });
    for (let i = 0; i < 60; i++)
      await db("insertDebtTxn", { client_id: "CL1", type: i % 3 === 2 ? "payment" : "debt", amount: 1000 + i });
    await db("completeSaleFast", {
      invoice: { id: "INV-1001-AAA", payment: "cash", merchant_id: "", total: 1250.5, profit: 1, status: "paid", created_at: new Date().toISOString() },
      items: [{ product_id: "P1", name: "رز بسمتي", qty: 1, price: 1250.5, buy: 1, base_price: 1250.5 }],
      stock_updates: [],
      client: null,
      loyalty_client_upd: null,
      debt_txn: null,
    });
    await invoke("print.setConfig", { mode: "network", host: "127.0.0.1", port: window.__documentsPrinterPort });
    report("documents-set-up", true);
  }

  async function labels() {
    await click("products tab", () => find(".nav-list button", "المنتجات"));
    // The rows were written past the screens: the page reads the data again.
    await click("refresh button", () => find(".product-page button", "تحديث"));
    await waitFor("the products", () => find(".product-row", "شاي أخضر"));
    await click("labels tab", () => find(".product-page button", "الملصقات"));
    await click("all products chip", () => find(".labels-screen button", "كل الأصناف"));
    type(await waitFor("count of rice", () => document.querySelector('[aria-label="عدد ملصقات رز بسمتي"]')), "13");
    type(await waitFor("count of tea", () => document.querySelector('[aria-label="عدد ملصقات شاي أخضر"]')), "12");
    const thermal = await waitFor("thermal button", () => {
      const button = buttonWith(document, "على طابعة الفواتير");
      return button && !button.disabled ? button : null;
    });
    thermal.click();
    report("documents-labels-printed", await toastStarting("labels printed", "أُرسل 25"));
    (await waitFor("pdf button", () => buttonWith(document, "ورقة A4 (PDF) · صفحتان"))).click();
    const saved = await toastStarting("labels saved", "حُفظت الملصقات: ");
    report("documents-labels-pdf", savedPath(saved, "حُفظت الملصقات: "));
  }

  async function statement() {
    await click("clients tab", () => find(".nav-list button", "العملاء"));
    const row = await waitFor("the customer's row", () => find("li", "أبو علي"));
    await click("statement button", () => buttonWith(row, "كشف حساب"));
    await waitFor("the statement", () => document.querySelector(".statement-summary"));
    (await waitFor("pdf button", () => buttonWith(document, "حفظ PDF"))).click();
    const saved = await toastStarting("statement saved", "حُفظ الكشف: ");
    report("documents-statement-pdf", savedPath(saved, "حُفظ الكشف: "));
    await sleep(3400);
    (await waitFor("whatsapp button", () => buttonWith(document.querySelector(".statement-panel"), "واتساب"))).click();
    // Without a person's click the engine may refuse the picture; either way WhatsApp opens.
    report(
      "documents-statement-whatsapp",
      await waitFor("whatsapp opened", () => (/^(فُتح واتساب|نُسخ الكشف)/.test(toastText()) ? toastText() : null)),
    );
    await sleep(5200);
    const copy = await waitFor("copy button", () => buttonWith(document.querySelector(".statement-panel"), "نسخ صورة"));
    const box = copy.getBoundingClientRect();
    // The window stands at its screen position with the page at its top left (no decorations).
    report("documents-copy-button", {
      x: Math.round(window.screenX + box.left + box.width / 2),
      y: Math.round(window.screenY + box.top + box.height / 2),
    });
    // The test clicks once it has checked the label sheets, which takes a while on a busy machine.
    const deadline = Date.now() + 240000;
    while (!toastText().startsWith("نُسخ الكشف صورة")) {
      if (Date.now() > deadline) throw new Error(`timeout: copied (${toastText()})`);
      await sleep(100);
    }
    report("documents-copied", toastText());
    await click("close", () => document.querySelector('.modal-panel [aria-label="إغلاق"]'));
  }

  async function salesReport() {
    await click("reports tab", () => find(".nav-list button", "التقارير"));
    await waitFor("the report", () => document.querySelector(".sales-report .metric-grid"));
    await sleep(500);
    buttonWith(document.querySelector(".sales-report"), "طباعة").click();
    report("documents-report-printed", await toastStarting("report printed", "أُرسل التقرير"));
    buttonWith(document.querySelector(".sales-report"), "واتساب").click();
    await click("month chip", () => find(".sales-report button", "شهري"));
    await waitFor("the month", () => find(".report-when", "هذا الشهر"));
    buttonWith(document.querySelector(".sales-report"), "CSV").click();
    report("documents-csv", true);
  }

  async function run() {
    try {
      await waitFor("setup heading", () => find("h1", "أهلًا بك في Dafrel"));
      await setUp();
      await labels();
      await statement();
      await salesReport();
    } catch (caught) {
      report("documents-error", String(caught && caught.message ? caught.message : caught));
    }
  }

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", () => void run());
  else void run();
})();
