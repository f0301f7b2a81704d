// Numbers broken by spaces inside Arabic lines of a shop: a client's phone in the clients list, the
// shop's phone, address and hours on the invoice view. Each number's groups are found where the
// engine drew them (a range around each group), and the same is done for a bare Arabic sentence
// holding a phone, which the bidirectional algorithm reverses, so the reading is known to see a
// reversal. On the canvas, on which statements and receipts are drawn, an isolate is drawn as if
// absent and an embedding is kept (by pixels against the phone drawn left to right), and the
// receipt's shop phone is read from its picture.
// Says "[probe] number-order <json>" and waits for "shot-number-order.done".
(() => {
  const { waitFor, find, field, type, click, sleep, frames, pauseForPhoto, setUpShop, drawnOrder, pixelsOf } =
    window.pageDriver;

  async function db(action, payload) {
    const answer = await window.dafrelDesktop.invoke("db", { action, payload });
    if (!answer.ok) throw new Error(`${action}: ${answer.message}`);
    return answer.data;
  }

  // Whether `text` drawn right to left on a canvas puts down the same pixels as `digits` drawn
  // left to right.
  function canvasKeepsOrder(text, digits) {
    const draw = (value, direction) => {
      const canvas = document.createElement("canvas");
      canvas.width = 400;
      canvas.height = 40;
      const context = canvas.getContext("2d");
      context.font = '24px "IBM Plex Sans Arabic"';
      context.direction = direction;
      context.textAlign = "left";
      context.fillText(value, 4, 30);
      return context.getImageData(0, 0, canvas.width, canvas.height).data.join(",");
    };
    return draw(text, "rtl") === draw(digits, "ltr");
  }

  // The receipt's second line of text is the shop's phone "1 22222": the widths of its two inked
  // groups from left to right, the one digit first when the phone reads as written.
  function phoneGroups(picture) {
    const rows = [];
    for (let y = 0; y < picture.height; y++) {
      let ink = false;
      for (let x = 0; x < picture.width && !ink; x++) ink = picture.ink(x, y);
      rows.push(ink);
    }
    const bands = [];
    for (let y = 0; y < rows.length; y++) {
      if (rows[y] && (y === 0 || !rows[y - 1])) bands.push([y, y]);
      if (rows[y]) bands[bands.length - 1][1] = y;
    }
    const [top, bottom] = bands[1];
    const groups = [];
    let gap = Infinity;
    for (let x = 0; x < picture.width; x++) {
      let ink = false;
      for (let y = top; y <= bottom && !ink; y++) ink = picture.ink(x, y);
      if (ink && gap > 6) groups.push([x, x]);
      if (ink) groups[groups.length - 1][1] = x;
      gap = ink ? 0 : gap + 1;
    }
    return groups.map(([from, to]) => to - from + 1);
  }

  function bareSentence() {
    const line = document.createElement("p");
    line.dir = "rtl";
    line.style.cssText = "position:fixed;bottom:0;right:0;margin:0;font-size:20px;background:#fff";
    line.textContent = "للطلبات اتصل على 0944 123 456 شكرًا";
    document.body.appendChild(line);
    return line;
  }

  async function run() {
    await setUpShop("بقالة الأرقام");
    await db("upsertShop", {
      phone: "011 222 3333",
      address: "دمشق، هاتف المستودع 0933 000 111",
      working_hours_start: "09:00",
      working_hours_end: "23:00",
    });
    await db("insertProduct", { id: "n1", code: "n1", name: "ماء", sell: 1500, qty: 50, unit: "قطعة" });
    await db("completeSaleFast", {
      invoice: { id: "INV-N1", payment: "cash" },
      items: [{ product_id: "n1", name: "ماء", qty: 1, price: 1500 }],
    });

    await click("clients tab", () => find(".nav-list button", "العملاء"));
    await waitFor("clients page", () => document.querySelector(".clients-page"));
    type(await waitFor("name field", () => field("الاسم")), "أبو سمير");
    type(await waitFor("phone field", () => field("الهاتف")), "0944 123 456");
    await sleep(50);
    await click("add button", () => find(".add-party button", "إضافة"));
    const row = await waitFor("the client's row", () => find(".party-row", "أبو سمير"));
    await frames();
    const groups = ["0944", "123", "456"];
    const clients = drawnOrder(row.querySelector("small"), groups);
    const bare = drawnOrder(bareSentence(), groups);

    await click("invoices tab", () => find(".nav-list button", "الفواتير"));
    await click("view", () => find(".invoice-row button", "عرض"));
    const shop = await waitFor("invoice view", () => document.querySelector(".invoice-view .invoice-shop"));
    await frames();
    const lines = [...shop.querySelectorAll("small")];
    const line = (text) => lines.find((element) => element.textContent.includes(text));
    const invoice = {
      phone: drawnOrder(line("222"), ["011", "222", "3333"]),
      address: drawnOrder(line("دمشق"), ["0933", "000", "111"]),
      hours: drawnOrder(line("09:00"), ["09:00", "23:00"]),
    };

    await document.fonts.ready;
    await db("upsertShop", { name: "محل", phone: "1 22222", address: "" });
    const receipt = phoneGroups(await pixelsOf((await window.dafrelDesktop.invoke("print.preview", { invoice_id: "INV-N1" })).data.png_base64));
    const canvas = {
      isolated: canvasKeepsOrder("\u2066" + "0944 123 456" + "\u2069", "0944 123 456"),
      bare: canvasKeepsOrder("0944 123 456", "0944 123 456"),
      embedded: canvasKeepsOrder("\u202A" + "0944 123 456" + "\u202C", "0944 123 456"),
    };
    await pauseForPhoto("number-order", { clients, bare, invoice, canvas, receipt });
  }

  window.addEventListener("load", () =>
    run().catch((error) => window.pageDriver.report("number-order", { error: String(error && error.message ? error.message : error) })),
  );
})();
