// A second till joining the walked shop as its owner would: the first screen's "extra till" form
// with the address and code the main till showed (left by the harness in "join.json" of the data
// folder), the owner's PIN once the main till's copy arrived, then the sales screen and the till's
// own settings panel. Each stop says "[probe] linked-<n> {photo, problems}" and waits for
// "shot-linked-<n>.done"; the last says `end`.
(() => {
  const { report, sleep, waitFor, find, field, type, click, frames, hostInvoke, problemsOf, untilLoaded, enterPin } = window.pageDriver;

  let stop = 0;
  let dataDir = "";
  // A stop waits for its page's content; one still loading after that is a problem.
  async function photo(name, { problems = [] } = {}) {
    stop += 1;
    const loading = (await untilLoaded()).map((text) => `still loading: ${text}`);
    await frames();
    await sleep(250);
    report(`linked-${stop}`, { photo: name, problems: [...loading, ...problems] });
    while (!(await hostInvoke("fs_exists", { path: `${dataDir}/shot-linked-${stop}.done` }))) await sleep(100);
  }
  async function showPanel(element) {
    window.scrollTo(0, element.getBoundingClientRect().top + window.scrollY - 80);
    await frames();
  }

  async function run() {
    dataDir = (await hostInvoke("app_info", {})).data_dir;
    const join = JSON.parse(await hostInvoke("fs_read_text", { path: `${dataDir}/join.json` }));
    await click("extra till", () => find(".pin-links button", "هذا جهاز كاشير إضافي"));
    type(await waitFor("address field", () => field("عنوان الجهاز الرئيسي")), join.address);
    type(await waitFor("code field", () => field("رمز الربط")), join.code);
    type(await waitFor("name field", () => field("اسم هذا الجهاز")), "كاشير الباب");
    await photo("linked-join");
    await click("join", () => {
      const button = find("button", "اربط هذا الجهاز");
      return button && !button.disabled ? button : null;
    });
    // The main till's copy brings the users; then the owner types the same PIN as there.
    const deadline = Date.now() + 60000;
    while (!find(".pin-note", "أدخل رمز الدخول") && !document.querySelector(".pin-user")) {
      if (Date.now() > deadline) throw new Error(`no PIN pad after joining: ${document.body.innerText.slice(0, 300)}`);
      await sleep(200);
    }
    const chooser = document.querySelector(".pin-user");
    if (chooser) chooser.click();
    await enterPin("2580");
    await waitFor("sales screen", () => document.querySelector(".pos .pos-pay"));
    await waitFor("the link's strip", () => document.querySelector(".link-online, .link-offline"));
    await photo("linked-sales", {
      problems: ["دفع نقدي", "آجل", "محفظة"].flatMap((label) => problemsOf(label, find(".pos-pay button", label))),
    });

    await click("settings tab", () => find(".nav-list button", "الإعدادات"));
    const panel = await waitFor("the till's panel", () => document.querySelector(".linked-till-panel"));
    window.scrollTo(0, 0);
    await photo("linked-settings", {
      problems: problemsOf("اتصل الآن", find(".linked-till-panel button", "اتصل الآن")),
    });
    await showPanel(panel.querySelector(".link-address"));
    await photo("linked-settings-address");
    const forget = find(".linked-till-panel button", "فك ربط هذا الجهاز");
    forget.scrollIntoView({ block: "end" });
    await frames();
    await photo("linked-settings-forget", { problems: problemsOf("فك ربط هذا الجهاز", forget) });
  }

  const start = () =>
    run()
      .then(() => {
        stop += 1;
        report(`linked-${stop}`, { end: true, problems: [] });
      })
      .catch((error) => {
        stop += 1;
        report(`linked-${stop}`, { end: true, error: String(error && error.message ? error.message : error) });
      });
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
