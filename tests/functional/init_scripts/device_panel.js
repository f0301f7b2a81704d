// The device panel of a fresh retail shop: the printers CUPS lists, a test print to a chosen
// queue and to a network printer with a drawer kick, the support link, a restore from the list
// and then one from a file picked in the program's chooser, each bringing back the PIN pad. The
// bytes the page hands to the host's print commands are reported, so the test can compare what
// arrived with what was sent. Says "[probe] <step> <json>".
(() => {
  const { report, sleep, waitFor, find, field, type, click, frames, problemsOf, enterPin } = window.pageDriver;

  // A restore's word, watched from the page's first moment: the toast that says it, whether it
  // stood inside the window uncovered, and how long it stayed before the page went away. Kept in
  // the page's storage, which outlives the reload.
  const WORD_KEY = "dafrel.test.restoreWord";
  let wordSeenAt = 0;
  let restoring = "";
  const keepWord = (change) => {
    const word = { ...JSON.parse(localStorage.getItem(WORD_KEY) || "{}"), ...change };
    localStorage.setItem(WORD_KEY, JSON.stringify(word));
  };
  new MutationObserver(() => {
    const toast = document.querySelector(".toast");
    if (wordSeenAt || !toast || !toast.textContent.includes("تمت الاستعادة")) return;
    wordSeenAt = Date.now();
    frames().then(() => {
      keepWord({ text: toast.textContent.trim(), problems: problemsOf("toast", toast), shown_ms: null });
      report(`restore-word-${restoring}`, {});
    });
  }).observe(document.documentElement, { childList: true, subtree: true, characterData: true });
  window.addEventListener("pagehide", () => {
    if (wordSeenAt) keepWord({ shown_ms: Date.now() - wordSeenAt });
  });
  const takeWord = () => {
    const word = JSON.parse(localStorage.getItem(WORD_KEY) || "null");
    localStorage.removeItem(WORD_KEY);
    return word;
  };

  // Every host command the page sends, noted on the way (the page reads the handler each call).
  const sent = [];
  // The commands the host has answered: an asynchronous command has done its work only then.
  const answered = [];
  const handler = window.webkit.messageHandlers.dafrelHost;
  const post = handler.postMessage.bind(handler);
  handler.postMessage = (message) => {
    if (!message || message.kind !== "invoke") return post(message);
    sent.push(message);
    const reply = post(message);
    reply.then(() => answered.push(message.cmd), () => answered.push(message.cmd));
    return reply;
  };
  const bytesSent = (cmd) => sent.filter((message) => message.cmd === cmd).map((message) => message.args.bytes);

  async function hostInvoke(cmd, args) {
    const reply = JSON.parse(await post({ kind: "invoke", cmd, args }));
    if (!reply.ok) throw new Error(String(reply.error));
    return reply.value;
  }
  const dataFile = async (name) => `${(await hostInvoke("app_info", {})).data_dir}/${name}`;

  const selectLabelled = (label) => {
    const found = [...document.querySelectorAll("label")].find((element) => element.textContent.trim().startsWith(label));
    return found ? found.querySelector("select") : null;
  };
  function choose(select, value) {
    Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, value);
    select.dispatchEvent(new Event("change", { bubbles: true }));
  }
  // A toast of the same text replaces the last one without a change on the page, so a step
  // waits until no toast shows, then for its own.
  const toasts = [];
  async function clickForToast(what, probe, text) {
    await waitFor(`${what}: the last toast gone`, () => !document.querySelector(".toast"));
    await click(what, probe);
    const seen = (await waitFor(`${what}: toast`, () => document.querySelector(".toast"))).textContent;
    toasts.push(seen);
    if (!seen.includes(text)) throw new Error(`${what}: ${seen}`);
  }

  async function setUpAndOpenSettings() {
    await click("shop kind", () => find("button", "محل أو بقالة"));
    type(await waitFor("shop name", () => document.querySelector('input[placeholder="مثال: بقالة النور"]')), "بقالة التجربة");
    type(await waitFor("owner name", () => field("اسمك")), "المالك");
    type(await waitFor("PIN", () => field("رمز الدخول")), "2580");
    type(await waitFor("repeated PIN", () => field("أعد كتابة الرمز")), "2580");
    await sleep(50);
    await click("start", () => find("button", "ابدأ"));
    await waitFor("sales screen", () => document.querySelector(".pos"));
    await click("settings tab", () => find(".nav-list button", "الإعدادات"));
    await waitFor("device panel", () => document.querySelector(".device-panel"));
  }

  async function printThroughCups() {
    choose(await waitFor("printer kind", () => selectLabelled("نوع الطابعة")), "driver");
    const printer = await waitFor("two queues", () => {
      const select = selectLabelled("الطابعة");
      return select && select.options.length >= 3 ? select : null;
    });
    const options = [...printer.options].slice(1).map((option) => option.textContent.trim());
    choose(printer, "kitchen");
    await waitFor("kitchen chosen", () => selectLabelled("الطابعة")?.value === "kitchen" && find("button", "طباعة تجريبية") && !find("button", "طباعة تجريبية").disabled);
    await clickForToast("test print", () => find("button", "طباعة تجريبية"), "أُرسلت الطباعة التجريبية");
    document.querySelector(".device-panel").scrollIntoView({ behavior: "instant", block: "start" });
    await frames();
    await sleep(250);
    report("driver-printed", { options, bytes: bytesSent("print_driver_raw") });
    // The harness photographs the panel, then says so.
    const shot = await dataFile("shot-device-panel.done");
    while (!(await hostInvoke("fs_exists", { path: shot }))) await sleep(100);
  }

  async function storedPrinter(check) {
    const deadline = Date.now() + 30000;
    for (;;) {
      const answer = await window.dafrelDesktop.invoke("print.getConfig", {});
      if (answer.ok && check(answer.data)) return answer.data;
      if (Date.now() > deadline) throw new Error(`printer settings not stored: ${JSON.stringify(answer)}`);
      await sleep(100);
    }
  }

  async function printOverTheNetwork() {
    const port = (await hostInvoke("fs_read_text", { path: await dataFile("network-printer-port") })).trim();
    choose(selectLabelled("نوع الطابعة"), "network");
    // Each field saves when it loses the focus, as a person's next click makes it do.
    const address = await waitFor("address field", () => field("عنوان IP"));
    address.focus();
    type(address, "127.0.0.1");
    await sleep(100);
    const portField = field("المنفذ");
    portField.focus();
    // The panel shows each saved answer whole, so the port is typed once the address is stored.
    await storedPrinter((printer) => printer.host === "127.0.0.1");
    type(portField, port);
    await sleep(100);
    portField.blur();
    await storedPrinter((printer) => String(printer.port) === port);
    await waitFor("network printer chosen", () => {
      const button = find("button", "طباعة تجريبية");
      return button && !button.disabled;
    });
    await clickForToast("network test print", () => find("button", "طباعة تجريبية"), "أُرسلت الطباعة التجريبية");
    await click("drawer setting", () => find("label", "افتح درج النقود")?.querySelector("input"));
    await clickForToast("drawer test", () => find("button", "تجربة الدرج"), "أُرسل أمر فتح الدرج");
    report("network-printed", { bytes: bytesSent("print_network") });
  }

  async function sendSupportReport() {
    await click("support button", () => find("button", "أرسل تقرير الدعم على واتساب"));
    await waitFor("link opened", () => answered.includes("open_url"));
    report("support-sent", {});
  }

  async function restoreFromTheList() {
    await clickForToast("backup now", () => find("button", "نسخة الآن"), "تم أخذ نسخة احتياطية");
    await click("list", () => {
      const button = find("button", "عرض النسخ المتاحة");
      return button && !button.disabled ? button : null;
    });
    const restore = await waitFor("a snapshot", () => find(".device-backups button", "استعادة"));
    await hostInvoke("fs_write_text", { path: await dataFile("device-panel-restored"), text: "list" });
    restoring = "list";
    restore.click();
    await click("confirm", () => find(".confirm-panel button", "استعادة"));
  }

  async function signInAgain() {
    await enterPin("2580");
    await waitFor("sales screen", () => document.querySelector(".pos"));
    await click("settings tab", () => find(".nav-list button", "الإعدادات"));
    await waitFor("device panel", () => document.querySelector(".device-panel"));
  }

  // As with a backup brought on a flash drive: the harness picks the file in the chooser.
  async function restoreFromAFile() {
    const answer = await window.dafrelDesktop.invoke("listBackups", {});
    if (!answer.ok || answer.data.internal.length === 0) throw new Error(`no backup listed: ${JSON.stringify(answer)}`);
    await hostInvoke("fs_write_text", { path: await dataFile("device-panel-restored"), text: "file" });
    restoring = "file";
    await click("from a file", () => find(".device-panel button", "استعادة من ملف"));
    // The file comes first, then the question that names what it holds.
    report("file-chooser", { backup: answer.data.internal[0].path });
    await click("confirm", () => find(".confirm-panel button", "استعادة"));
  }

  // A new computer: the first screen's restore, the file picked by the harness.
  async function restoreOnTheFirstScreen() {
    await click("restore a backup", () => find(".pin-links button", "عندي نسخة احتياطية"));
    report("first-run-chooser", {});
    await click("confirm", () => find(".confirm-panel button", "استعادة"));
    const notice = await waitFor("the restore's word", () => document.querySelector(".pin-notice"));
    await frames();
    await sleep(250);
    report("first-run-restored", { text: notice.textContent.trim(), problems: problemsOf("notice", notice) });
  }

  async function run() {
    if (await hostInvoke("fs_exists", { path: await dataFile("device-panel-first-run") })) return restoreOnTheFirstScreen();
    const marker = await dataFile("device-panel-restored");
    const restored = (await hostInvoke("fs_exists", { path: marker })) ? (await hostInvoke("fs_read_text", { path: marker })).trim() : "";
    if (restored !== "") {
      await waitFor("PIN pad", () => find(".pin-note", "أدخل رمز الدخول"));
      report(`pin-pad-after-${restored}`, { users: document.querySelectorAll(".user-list button").length, word: takeWord() });
      if (restored === "list") {
        await signInAgain();
        await restoreFromAFile();
      }
      return;
    }
    await waitFor("setup", () => find("button", "محل أو بقالة") || find("h1", "أهلًا بك في Dafrel"));
    await setUpAndOpenSettings();
    await printThroughCups();
    await printOverTheNetwork();
    await sendSupportReport();
    await restoreFromTheList();
  }

  const start = () =>
    run().catch((error) =>
      report("device-panel-error", {
        error: String(error && error.message ? error.message : error),
        toasts,
      }),
    );
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
