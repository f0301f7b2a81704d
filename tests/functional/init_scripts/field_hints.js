// The hints of an empty time field (settings, "بداية العمل") and an empty day field (a new product's
// expiry) as the engine draws them, beside two rows drawn like them: the hint's words in the order
// their values are written ("ساعة:دقيقة" as "04:00", "سنة/شهر/يوم" as "2026/12/13") and the other
// way round. Each word of a row is its own box, so the rows' order is certain. A red square marks
// the page's corner on the screen. Says "[probe] field-hints-<n> {field, written, reversed}" with
// the boxes where the words go, and waits for "shot-field-hints-<n>.done".
(() => {
  const { waitFor, find, field, click, frames, pauseForPhoto, setUpShop } = window.pageDriver;

  function marker() {
    const square = document.createElement("div");
    square.style.cssText = "position:fixed;left:0;top:0;width:6px;height:6px;background:#f00;z-index:2147483647";
    document.body.appendChild(square);
  }

  // The box inside the field's border and padding, where its hint is written.
  function textBox(input) {
    const style = getComputedStyle(input);
    const box = input.getBoundingClientRect();
    const left = box.left + parseFloat(style.borderLeftWidth) + parseFloat(style.paddingLeft);
    const right = box.right - parseFloat(style.borderRightWidth) - parseFloat(style.paddingRight);
    return { left: Math.round(left), right: Math.round(right), top: Math.round(box.top + 2), bottom: Math.round(box.bottom - 2) };
  }

  // A row of word boxes at the right of a white strip as wide as the field's text, in its font
  // and hint colour.
  function row(input, words, top) {
    const style = getComputedStyle(input);
    const box = textBox(input);
    const strip = document.createElement("div");
    strip.className = "hint-reference";
    strip.style.cssText =
      `position:fixed;z-index:2147483646;left:20px;top:${top}px;width:${box.right - box.left}px;` +
      `height:${box.bottom - box.top}px;display:flex;direction:ltr !important;justify-content:flex-end;align-items:center;` +
      `background:#fff;font-family:${style.fontFamily};font-size:${style.fontSize};font-weight:${style.fontWeight};` +
      `color:${getComputedStyle(input, "::placeholder").color}`;
    for (const word of words) {
      const piece = document.createElement("span");
      piece.textContent = word;
      strip.appendChild(piece);
    }
    document.body.appendChild(strip);
    const placed = strip.getBoundingClientRect();
    const order = [...strip.children].sort((a, b) => a.getBoundingClientRect().left - b.getBoundingClientRect().left).map((piece) => piece.textContent);
    return { left: Math.round(placed.left), right: Math.round(placed.right), top: Math.round(placed.top), bottom: Math.round(placed.bottom), order };
  }

  async function check(name, input, words) {
    input.scrollIntoView({ block: "center" });
    await frames();
    const written = row(input, words, 20);
    const reversed = row(input, [...words].reverse(), 80);
    await frames();
    await pauseForPhoto(name, { field: textBox(input), written, reversed, hint: input.placeholder, value: input.value });
    for (const strip of document.querySelectorAll(".hint-reference")) strip.remove();
  }

  async function run() {
    await setUpShop("بقالة التجربة");
    marker();
    await click("settings tab", () => find(".nav-list button", "الإعدادات"));
    const time = await waitFor("start of hours", () => field("بداية العمل"));
    await check("field-hints-1", time, ["ساعة", ":", "دقيقة"]);

    await click("products tab", () => find(".nav-list button", "المنتجات"));
    await click("add tab", () => find(".ptab2 button", "إضافة"));
    const day = await waitFor("expiry field", () => field("تاريخ انتهاء الصلاحية"));
    await check("field-hints-2", day, ["سنة", "/", "شهر", "/", "يوم"]);
  }

  window.addEventListener("load", () =>
    run().catch((error) => window.pageDriver.report("field-hints-1", { error: String(error && error.message ? error.message : error) })),
  );
})();
