// The clients and reports pages of a shop: first setup on its screen, a customer added through the
// form, charged and paid through the program's dialogs, the statement opened, WhatsApp pressed for
// two customers, then the reports page. Says "[probe] clients-page <json>" and
// "[probe] reports-page <json>", each followed by a wait for "shot-<name>.done" in the data folder.
(() => {
  const { report, sleep, waitFor, find, field, type, click, frames, hostInvoke, pauseForPhoto, setUpShop } = window.pageDriver;

  const row = (name) => find(".party-row", name);
  const rowButton = (name, text) => {
    const found = row(name);
    return found ? [...found.querySelectorAll("button")].find((button) => button.textContent.trim() === text) : null;
  };
  // Answers the program's own text dialog whose title is `question`.
  async function answer(question, text) {
    const ask = await waitFor(`dialog ${question}`, () => find(".ask-panel", question));
    const input = ask.querySelector("input");
    const preset = input.value;
    if (text !== null) type(input, text);
    await sleep(50);
    ask.querySelector("button[type=submit]").click();
    await waitFor(`dialog ${question} closed`, () => !document.body.contains(ask));
    return preset;
  }
  async function addCustomer(name, phone) {
    type(await waitFor("name field", () => field("الاسم")), name);
    type(await waitFor("phone field", () => field("الهاتف")), phone);
    await sleep(50);
    await click("add button", () => find(".add-party button", "إضافة"));
    await waitFor(`row of ${name}`, () => row(name));
  }

  async function run() {
    await setUpShop("بقالة التجربة");

    await click("clients tab", () => find(".nav-list button", "العملاء"));
    await waitFor("clients page", () => document.querySelector(".clients-page"));
    await addCustomer("أبو سمير", "0944 123 456");
    await addCustomer("ليلى", "00963 955 111 222");

    await click("debt button", () => rowButton("أبو سمير", "دين"));
    await answer("قيمة الدين", "10000");
    const duePreset = await answer("تاريخ استحقاق الدين (اختياري)", null);
    await waitFor("the debt in the row", () => row("أبو سمير").textContent.includes("الرصيد 10,000 ل.س"));
    await click("payment button", () => rowButton("أبو سمير", "دفعة"));
    await answer("قيمة الدفعة", "4000");
    await waitFor("the payment in the row", () => row("أبو سمير").textContent.includes("الرصيد 6,000 ل.س"));

    await click("statement button", () => rowButton("أبو سمير", "كشف حساب"));
    const dialog = await waitFor("statement dialog", () => document.querySelector(".modal-panel"));
    await waitFor("statement table", () => dialog.querySelector(".statement-table"));
    const statement = {
      title: dialog.querySelector(".modal-head strong").textContent.trim(),
      summary: dialog.querySelector(".statement-summary")?.textContent.trim() ?? null,
    };
    dialog.querySelector('[aria-label="إغلاق"]').click();
    await waitFor("statement closed", () => !document.querySelector(".modal-panel"));

    await click("WhatsApp of أبو سمير", () => rowButton("أبو سمير", "واتساب"));
    await click("WhatsApp of ليلى", () => rowButton("ليلى", "واتساب"));
    await sleep(300);
    await click("owing view", () => find('[aria-label="عرض"] button', "عليهم ديون"));
    await waitFor("one owing customer", () => document.querySelectorAll(".party-row").length === 1);
    await pauseForPhoto("clients-page", {
      due_preset: duePreset,
      owing: [...document.querySelectorAll(".party-row")].map((element) => element.textContent.trim()),
      statement,
    });

    await click("reports tab", () => find(".nav-list button", "التقارير"));
    await waitFor("the payment in the audit log", () => find(".audit-panel tbody tr", "دفعة من زبون"));
    await waitFor("drawer", () => document.querySelector(".cash-drawer .drawer-head"));
    await pauseForPhoto("reports-page", {
      title: document.querySelector(".reports-page h2").textContent.trim(),
      audit: [...document.querySelectorAll(".audit-panel tbody tr")].map((tr) =>
        [...tr.querySelectorAll("td")].slice(0, 4).map((td) => td.textContent.trim()),
      ),
    });
  }

  const start = () => run().catch((error) => report("clients-page", { error: String(error && error.message ? error.message : error) }));
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
