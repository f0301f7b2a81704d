// The accounts screen of a shop: first setup on its screen, then a manual journal entry written in
// its form (its date field's calendar opened, a day after today refused, a day typed day first), the balance
// sheet read, the entry reversed through the program's dialog and the trial balance read. Says
// "[probe] accounts-page <json>" and waits for "shot-accounts-page.done" in the data folder.
(() => {
  const { report, sleep, waitFor, find, field, type, click, frames, hostInvoke, pauseForPhoto, setUpShop } = window.pageDriver;

  function choose(select, value) {
    Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, value);
    select.dispatchEvent(new Event("change", { bubbles: true }));
  }
  const tab = (name) => click(`tab ${name}`, () => find('[aria-label="الحسابات"] button', name));
  const texts = (selector) => [...document.querySelectorAll(selector)].map((element) => element.textContent.trim());

  // What the program's own date field shows and reads in the engine: its calendar opened from its
  // button and closed with Escape, a day after today refused, and the first of this month typed day
  // first with Arabic-Indic digits.
  async function dateFieldAnswers(input) {
    const label = input.closest("label");
    const note = () => {
      const refusal = label.querySelector(".field-refusal");
      return refusal ? refusal.textContent : null;
    };
    const leave = async () => {
      input.focus();
      input.blur();
      await frames();
    };
    const answers = { type: input.type, dir: getComputedStyle(input).direction, initial: input.value };

    await click("calendar button", () => label.querySelector(".day-field-open"));
    const sheet = await waitFor("calendar", () => document.querySelector(".day-calendar"));
    await frames();
    const box = sheet.getBoundingClientRect();
    answers.calendar = {
      title: sheet.querySelector(".day-calendar-head strong").textContent,
      weekdays: [...sheet.querySelectorAll("th")].map((cell) => cell.textContent),
      today: sheet.querySelector(".day-calendar-day[aria-current=date]").getAttribute("aria-label"),
      focused: document.activeElement === sheet.querySelector(".day-calendar-day[aria-current=date]"),
      inside_window: box.left >= 0 && box.top >= 0 && box.right <= innerWidth && box.bottom <= innerHeight,
    };
    document.activeElement.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
    await frames();
    answers.calendar.closed = !document.querySelector(".day-calendar");

    type(input, "2099/01/01");
    await frames();
    answers.future_day_note = note();
    await leave();
    answers.after_future_day = input.value;
    const [year, month] = answers.initial.split("/");
    const arabic = (text) => text.replace(/\d/g, (digit) => String.fromCharCode(0x0660 + Number(digit)));
    type(input, arabic(`1/${month}/${year}`));
    await frames();
    await leave();
    answers.after_other_text = input.value;
    return answers;
  }

  async function run() {
    await setUpShop("بقالة التجربة");

    await click("accounts tab", () => find(".nav-list button", "الحسابات"));
    await waitFor("accounts page", () => document.querySelector(".accounts-tree"));
    await tab("القيود");
    await click("manual entry button", () => find(".accounts-tab button", "قيد يدوي"));
    const form = await waitFor("entry form", () => document.querySelector(".journal-form"));
    await waitFor("accounts offered", () => form.querySelector("select").options.length > 1);
    const dateField = await dateFieldAnswers(field("التاريخ"));

    type(field("البيان"), "إيداع رأس المال في البنك");
    choose(form.querySelector('[aria-label="حساب السطر 1"]'), "12");
    type(form.querySelector('[aria-label="مدين السطر 1"]'), "500000");
    choose(form.querySelector('[aria-label="حساب السطر 2"]'), "31");
    type(form.querySelector('[aria-label="دائن السطر 2"]'), "500000");
    await frames();
    // Notes the day the page sends with the entry.
    const bridge = window.dafrelDesktop;
    const invoke = bridge.invoke;
    bridge.invoke = (op, payload) => {
      if (op === "db" && payload && payload.action === "postJournalEntry") dateField.sent_day = payload.payload.day;
      return invoke.call(bridge, op, payload);
    };
    const save = find(".journal-form button", "احفظ القيد");
    if (save.disabled) throw new Error("the balanced entry cannot be saved");
    save.click();
    await waitFor("the posted entry", () => find(".journal-entry.manual", "إيداع رأس المال في البنك"));
    bridge.invoke = invoke;

    await tab("الميزانية");
    const before = await waitFor("balance sheet", () => document.querySelector(".sheet-status"));
    const sheetBefore = [before.className, before.textContent.trim()];

    await tab("القيود");
    await click("reverse button", () => find(".journal-entry.manual button", "عكس"));
    const ask = await waitFor("reason dialog", () => document.querySelector(".ask-panel"));
    type(ask.querySelector("input"), "أُدخل في الحساب الخطأ");
    await sleep(50);
    ask.querySelector("button[type=submit]").click();
    await waitFor("the reversed mark", () => find(".journal-entry.manual", " · عُكس"));
    await waitFor("two manual entries", () => document.querySelectorAll(".journal-entry.manual").length === 2);
    const entries = texts(".journal-entry");
    const reverseButtons = document.querySelectorAll(".journal-entry button").length;

    await tab("ميزان المراجعة");
    await click("whole period", () => find('[aria-label="الفترة"] button', "كل المدة"));
    // Without a start day the table has no opening column: five cells in its footer.
    await waitFor("trial balance of the whole period", () => document.querySelectorAll(".trial-balance tfoot td").length === 5);
    const trialFooter = texts(".trial-balance tfoot td");

    await tab("الميزانية");
    const after = await waitFor("balance sheet again", () => document.querySelector(".sheet-status"));
    const sheetAfter = [after.className, after.textContent.trim()];

    await tab("القيود");
    await waitFor("journal again", () => document.querySelectorAll(".journal-entry.manual").length === 2);
    await pauseForPhoto("accounts-page", {
      date_field: dateField,
      sheet_before: sheetBefore,
      entries,
      reverse_buttons: reverseButtons,
      trial_footer: trialFooter,
      sheet_after: sheetAfter,
    });
  }

  const start = () => run().catch((error) => report("accounts-page", { error: String(error && error.message ? error.message : error) }));
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
