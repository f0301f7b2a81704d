// Asks the real receipt renderer for receipts whose every text is long (a word of 35 letters, a
// long line, Arabic mixed with Latin, emoji, a pasted code, 10,000 letters) at 58 and 80 mm, and reads each
// picture: ink in the side margins is text run off the paper; ink in the items' rows between the
// quantity and the name's column is a name over the quantity or the amount. Says
// "[probe] receipt-paper <json>" with the counts, and writes four pictures into the data folder.
(() => {
  const { report, waitFor, pixelsOf, call, hostInvoke } = window.pageDriver;
  const NAMES = {
    word: "شاورماعربيدجاجمعبطاطاوثوممخللحارجدا",
    line: "وجبة عائلية كبيرة فيها شاورما دجاج وبطاطا مقلية وسلطة ومشروب غازي بارد",
    mixed: "Coca-Cola كوكا كولا ZERO-SUGAR-330ML-CAN علبة",
    emoji: "🍕🍔🌯🥙".repeat(8) + " بيتزا",
    code: "6291041500213629104150021362910415",
    tenThousand: "وجبة عائلية كبيرة فيها شاورما دجاج ".repeat(300).slice(0, 10000),
  };
  const GEOMETRY = { 58: { margin: 6 }, 80: { margin: 10 } };
  // Antialiased edges of the frames and glyphs that end at the margin.
  const EDGE = 3;

  const db = (action, payload) => call("db", { action, payload });

  function read(picture, paper) {
    const W = picture.width;
    const m = GEOMETRY[paper].margin;
    const inner = W - 2 * m;
    const inkIn = (y, from, to) => {
      let count = 0;
      for (let x = from; x <= to; x++) if (picture.ink(x, y)) count++;
      return count;
    };
    // A solid rule inks its row from margin to margin; text never does without a gap.
    const solid = (y) => inkIn(y, m + 1, W - m - 2) === inner - 2;
    // A dashed rule: 6 on and 4 off from the left margin.
    const dashed = (y) => {
      for (let k = 0; k < Math.floor(inner / 10) - 1; k++) {
        if (!picture.ink(m + 10 * k + 3, y) || picture.ink(m + 10 * k + 8, y)) return false;
      }
      return true;
    };
    let offPaper = 0;
    for (let y = 0; y < picture.height; y++) offPaper += inkIn(y, 0, m - EDGE) + inkIn(y, W - m + EDGE - 1, W - 1);

    const solids = [];
    for (let y = 0; y < picture.height; y++) if (solid(y) && !solid(y - 1)) solids.push(y);
    const [heads, total] = solids;
    const qtyX = m + 0.375 * inner;
    const nameLeft = W - m - 0.55 * inner;
    let overColumns = 0;
    let nameRows = 0;
    for (let y = heads + 3; y < total; y++) {
      if (dashed(y)) continue;
      overColumns += inkIn(y, Math.ceil(qtyX + 12), Math.floor(nameLeft) - 2);
      if (inkIn(y, Math.ceil(nameLeft), W - m - 1) > 0) nameRows++;
    }
    return { width: W, offPaper, overColumns, nameRows, solids: solids.length };
  }

  async function run() {
    await waitFor("the backend's bridge", () => window.dafrelDesktop);
    await waitFor("the setup screen", () => document.querySelector("h1"));
    await call("auth.setup", { shop_name: "محل", name: NAMES.line, pin: "2580" });
    await db("insertProduct", { id: "p1", code: "p1", name: "صنف", sell: 1000, qty: 1000, unit: "قطعة" });
    for (const [kind, name] of Object.entries(NAMES)) {
      await db("completeSaleFast", {
        invoice: { id: `INV-${kind}`, payment: "cash", client_name: name, notes: name },
        items: [
          { product_id: "p1", name, qty: 2, price: 1000, modifiers: [{ id: "m1", name, price: 0 }] },
          { product_id: "p1", name: "خبز", qty: 1, price: 1000 },
        ],
      });
    }
    await document.fonts.ready;
    const { data_dir: dataDir } = await hostInvoke("app_info", {});
    const receipts = [];
    const pictures = [];
    for (const paper of [58, 80]) {
      await call("print.setConfig", { paper });
      for (const [kind, name] of Object.entries(NAMES)) {
        await db("upsertShop", { name, address: name, footer: name });
        const { png_base64 } = await call("print.preview", { invoice_id: `INV-${kind}` });
        receipts.push({ paper, kind, ...read(await pixelsOf(png_base64), paper) });
        const file = { word: `receipt-long-names-${paper}mm.png`, tenThousand: `receipt-ten-thousand-letters-${paper}mm.png` }[kind];
        if (!file) continue;
        await hostInvoke("fs_write_bytes", { path: `${dataDir}/${file}`, bytes: png_base64 });
        pictures.push(file);
      }
    }
    report("receipt-paper", { receipts, pictures });
  }

  window.addEventListener("load", () =>
    run().catch((error) => report("receipt-paper", { error: String(error && error.message ? error.message : error) })),
  );
})();
