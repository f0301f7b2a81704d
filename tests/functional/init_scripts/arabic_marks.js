// Sets Arabic words whose marks WebKitGTK has drawn raised, each beside the same word without its
// marks, in every weight of the interface font, over the real page; and asks the real receipt
// renderer for both sets on paper. Says "[probe] arabic-marks <json>" with the words' boxes, the
// receipts' pictures and, per receipt item, where its name's baseline lies against its amount.
(() => {
  const { report, sleep, waitFor, pixelsOf } = window.pageDriver;
  const WORDS = ["أهلًا", "جداً", "يُحضّر", "شكرًا"];
  const bare = (word) => word.replace(/[\u064B-\u0652]/g, "");
  const WEIGHTS = [400, 500, 600, 700];

  async function call(op, payload) {
    const answer = await window.dafrelDesktop.invoke(op, payload);
    if (!answer.ok) throw new Error(`${op}: ${answer.message}`);
    return answer.data;
  }
  const db = (action, payload) => call("db", { action, payload });

  async function receipt(id, names) {
    const items = names.map((name) => ({ product_id: "w1", name, qty: 1, price: 1000 }));
    await db("completeSaleFast", { invoice: { id, payment: "cash" }, items });
    return (await call("print.preview", { invoice_id: id })).png_base64;
  }

  const rowHasInk = (picture, y, fromX, toX) => {
    for (let x = fromX; x < toX; x++) if (picture.ink(x, y)) return true;
    return false;
  };

  // Items' rows found by their amounts (digits on the left, one band each); for each, how far the
  // name's baseline (its row of most ink: the joining stroke) lies from the amount's lowest ink.
  function nameBaselines(picture, count) {
    const amountTo = Math.round(picture.width * 0.3);
    const nameFrom = Math.round(picture.width * 0.5);
    const bands = [];
    let top = -1;
    for (let y = 0; y < picture.height; y++) {
      const ink = rowHasInk(picture, y, 0, amountTo);
      if (ink && top < 0) top = y;
      if (!ink && top >= 0) {
        bands.push([top, y - 1]);
        top = -1;
      }
    }
    // The item amounts follow the column heads' band; the sum and the total come after them.
    return bands.slice(1, 1 + count).map(([bandTop, bandBottom]) => {
      let best = -1;
      let most = 0;
      for (let y = bandTop - 12; y <= bandBottom + 6; y++) {
        let ink = 0;
        for (let x = nameFrom; x < picture.width - 4; x++) if (picture.ink(x, y)) ink++;
        if (ink > most) [best, most] = [y, ink];
      }
      return best - bandBottom;
    });
  }

  function specimen() {
    const sheet = document.createElement("div");
    sheet.style.cssText =
      "position:fixed;inset:0;z-index:2147483647;background:#fff;color:#000;direction:rtl;padding:40px 30px;font-size:40px;line-height:1.9";
    const marker = document.createElement("div");
    marker.style.cssText = "position:absolute;left:0;top:0;width:12px;height:12px;background:#f00";
    sheet.appendChild(marker);
    const lines = WEIGHTS.map((weight) => {
      const line = document.createElement("div");
      line.style.fontWeight = String(weight);
      for (const word of WORDS) {
        for (const text of [word, bare(word)]) {
          const span = document.createElement("span");
          span.textContent = text;
          line.append(span, " ");
        }
      }
      sheet.appendChild(line);
      return line;
    });
    document.body.appendChild(sheet);
    return lines;
  }

  async function run() {
    await waitFor("the backend's bridge", () => window.dafrelDesktop);
    await waitFor("the setup screen", () => document.querySelector("h1"));
    await call("auth.setup", { shop_name: "أهلًا جداً", name: "المالك", pin: "2580" });
    await db("insertProduct", { id: "w1", code: "w1", name: "كلمة", sell: 1000, qty: 100, unit: "قطعة" });
    const marked = await receipt("INV-1", WORDS);
    const plain = await receipt("INV-2", WORDS.map(bare));

    const lines = specimen();
    await document.fonts.ready;
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    await sleep(300);
    const words = lines.map((line, index) => ({
      weight: WEIGHTS[index],
      boxes: [...line.querySelectorAll("span")].map((span) => {
        const box = span.getBoundingClientRect();
        return { text: span.textContent, left: box.left, top: box.top, right: box.right, bottom: box.bottom };
      }),
    }));
    const family = getComputedStyle(lines[0]).fontFamily;
    const loaded = document.fonts.check('40px "IBM Plex Sans Arabic"', WORDS.join(" "));
    report("arabic-marks", {
      family,
      loaded,
      words,
      receipts: {
        marked: { png: marked, baselines: nameBaselines(await pixelsOf(marked), WORDS.length) },
        plain: { png: plain, baselines: nameBaselines(await pixelsOf(plain), WORDS.length) },
      },
    });
  }

  window.addEventListener("load", () => run().catch((error) => report("arabic-marks", { error: String(error && error.message ? error.message : error) })));
})();
