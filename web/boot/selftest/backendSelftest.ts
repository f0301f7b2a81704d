// The backend self test: drives the operations through the bridge as the screens would, on a
// fresh data folder, with a harness listening on the given port as a network receipt printer.
// It writes what passed into the data folder and closes the program.
import { plainObject } from "../../domain/json";
import type { OpResult } from "../../backend/envelope";
import type { OperationRunner } from "../bridgeGlobals";
import { pageSelftestHost, writeResultAndClose, type SelftestHost } from "./selftestResult";

const RESULT_FILE = "selftest.json";
const OWNER_PIN = "2468";
const CASHIER_PIN = "1357";
const NO_SUCH_PRINTER = "Dafrel selftest: no such printer";
const OPEN_FAILED = "تعذّر فتح الطابعة";
const SHAWARMA = "شاورما عربي";

export interface SelftestResult {
  ok: boolean;
  steps: string[];
  error?: string;
  preview_png?: string;
}

export type { SelftestHost };

class StepFailure extends Error {}

type Data = Record<string, unknown>;

function dataOf(result: OpResult): Data {
  return result.ok ? plainObject<Data>(result.data) : {};
}

function listOf(result: OpResult): Data[] {
  return result.ok && Array.isArray(result.data) ? (result.data as Data[]) : [];
}

const codeOf = (result: OpResult): string | null => (result.ok ? null : result.code);
const messageOf = (result: OpResult): string => (result.ok ? "" : result.message);

/** Runs the steps in order; the first failed check stops the run. */
class StepRunner {
  readonly steps: string[] = [];
  previewPng: string | null = null;

  constructor(
    private readonly invoke: OperationRunner,
    private readonly port: number,
  ) {}

  op(name: string, payload: unknown = {}): Promise<OpResult> {
    return this.invoke(name, payload);
  }

  db(action: string, payload: unknown = {}): Promise<OpResult> {
    return this.invoke("db", { action, payload });
  }

  check(label: string, passed: boolean): void {
    if (!passed) throw new StepFailure(`FAILED: ${label}`);
    this.steps.push(label);
  }

  async productQty(id: string): Promise<unknown> {
    const products = listOf(await this.db("getProducts"));
    return products.find((product) => product.id === id)?.qty;
  }

  async run(): Promise<void> {
    this.check("no data before sign-in", codeOf(await this.db("getProducts")) === "NOT_SIGNED_IN");

    const owner = dataOf(
      await this.op("auth.setup", { shop_name: "مطعم الياسمين", name: "المالك", pin: OWNER_PIN }),
    );
    this.check("owner setup", owner.role === "owner");

    const product = { id: "p1", code: "p1", name: SHAWARMA, sell: 35000, qty: 10, unit: "قطعة" };
    this.check("product added", (await this.db("insertProduct", product)).ok);

    const sale = {
      invoice: { id: "INV-1", payment: "cash" },
      items: [{ product_id: "p1", name: SHAWARMA, qty: 2, price: 35000 }],
    };
    this.check("sale saved", (await this.db("completeSaleFast", sale)).ok);
    this.check(
      "double submit is one invoice",
      dataOf(await this.db("completeSaleFast", sale)).duplicate === true,
    );
    const firstProduct = listOf(await this.db("getProducts"))[0];
    this.check("stock deducted once", firstProduct?.qty === 8);

    const voidWithoutReason = await this.db("mutateInvoice", {
      id: "INV-1",
      action: "void",
      upd: {},
    });
    this.check("void needs a reason", codeOf(voidWithoutReason) === "REASON_REQUIRED");

    const backup = dataOf(await this.op("backupNow"));
    const backupPath = (backup.internal as Data | undefined)?.path;
    this.check("verified backup written", typeof backupPath === "string" && backupPath !== "");

    const secondSale = {
      invoice: { id: "INV-2", payment: "cash" },
      items: [{ product_id: "p1", name: SHAWARMA, qty: 1, price: 35000 }],
    };
    this.check("second sale", (await this.db("completeSaleFast", secondSale)).ok);
    this.check("restore from backup", (await this.op("restoreBackup", { path: backupPath })).ok);
    this.check("restore signs out", codeOf(await this.db("getInvoices")) === "NOT_SIGNED_IN");
    this.check(
      "sign in after restore",
      (await this.op("auth.login", { user_id: owner.id, pin: OWNER_PIN })).ok,
    );
    this.check("state equals snapshot", listOf(await this.db("getInvoices")).length === 1);

    await this.printing();
    await this.heldCarts();
    await this.dollarPrices();
    await this.amendment();
    await this.cashier();
  }

  private async printing(): Promise<void> {
    const network = { mode: "network", host: "127.0.0.1", port: this.port, paper: 80 };
    this.check("printer configured", (await this.op("print.setConfig", network)).ok);

    const preview = dataOf(await this.op("print.preview", { invoice_id: "INV-1" }));
    const height = typeof preview.height === "number" ? preview.height : 0;
    this.check("receipt rendered at 80mm", preview.width === 576 && height > 300);
    this.previewPng = typeof preview.png_base64 === "string" ? preview.png_base64 : null;

    const printed = await this.op("print.invoice", { invoice_id: "INV-1" });
    this.check(`printed to network printer ${answerText(printed)}`, printed.ok);

    const printers = await this.op("print.listPrinters");
    this.check("lists CUPS printers", printers.ok && Array.isArray(printers.data));

    const driver = { mode: "driver", device_name: NO_SUCH_PRINTER, drawer: true };
    this.check(
      "drawer configured on a CUPS printer",
      (await this.op("print.setConfig", driver)).ok,
    );
    const drawer = await this.op("print.openDrawer");
    this.check(
      `drawer command goes to CUPS as RAW (${messageOf(drawer)})`,
      codeOf(drawer) === "DRAWER_FAILED" && messageOf(drawer).includes(OPEN_FAILED),
    );
    this.check(
      "printer back to network",
      (await this.op("print.setConfig", { mode: "network", drawer: false })).ok,
    );
  }

  private async heldCarts(): Promise<void> {
    const cart = { items: [{ product_id: "p1", name: SHAWARMA, qty: 1, price: 35000 }] };
    const held = await this.db("holdCart", { label: "طاولة 3", cart });
    const listed = listOf(await this.db("getHeldCarts"));
    this.check("order held", held.ok && listed[0]?.total === 35000);

    const resumed = dataOf(await this.db("resumeHeldCart", { id: listed[0].id }));
    const items = (resumed.cart as Data | undefined)?.items;
    const left = await this.db("getHeldCarts");
    this.check(
      "held order resumed once",
      Array.isArray(items) && items.length === 1 && left.ok && listOf(left).length === 0,
    );
  }

  private async dollarPrices(): Promise<void> {
    this.check(
      "exchange rate set",
      (await this.db("upsertShop", { exchange_rate: 14000, price_rounding_step: 500 })).ok,
    );
    const imported = { id: "usd", code: "usd", name: "زيت مستورد", dollar_price: 5, qty: 5 };
    this.check("dollar product added", (await this.db("insertProduct", imported)).ok);

    const shop = listOf(await this.db("upsertShop", { exchange_rate: 14550 }));
    const products = listOf(await this.db("getProducts"));
    const usd = products.find((item) => item.id === "usd");
    this.check(
      "new exchange rate re-prices dollar items (72,750 → 73,000)",
      shop[0]?.repriced === 1 && usd?.sell === 73000,
    );
  }

  private async amendment(): Promise<void> {
    const before = await this.productQty("p1");
    const amended = dataOf(
      await this.db("amendInvoice", {
        id: "INV-1",
        items: [{ product_id: "p1", name: SHAWARMA, qty: 3, price: 35000 }],
      }),
    );
    const invoice = amended.invoice as Data | undefined;
    this.check(
      "invoice edited into INV-1-2, difference 35,000",
      invoice?.id === "INV-1-2" && amended.difference === 35000,
    );
    const after = await this.productQty("p1");
    this.check(
      "edit moved stock by the difference only",
      typeof before === "number" && typeof after === "number" && after === before - 1,
    );
    const original = dataOf(await this.db("getInvoice", { id: "INV-1" }));
    this.check("original kept on record as amended", original.amended_by === "INV-1-2");
  }

  private async cashier(): Promise<void> {
    const cashier = dataOf(await this.op("auth.addCashier", { name: "ريم", pin: CASHIER_PIN }));
    await this.op("auth.logout");
    const signedIn = await this.op("auth.login", { user_id: cashier.id, pin: CASHIER_PIN });
    this.check("cashier sign in", typeof cashier.id === "string" && signedIn.ok);

    const voided = await this.db("mutateInvoice", {
      id: "INV-1",
      action: "void",
      upd: { void_reason: "x" },
    });
    this.check("cashier cannot void", codeOf(voided) === "FORBIDDEN");
  }
}

/** A printed answer carries no text of its own; its data stands in for it in the label. */
function answerText(result: OpResult): string {
  if (!result.ok) return result.message;
  const message = dataOf(result).message;
  return typeof message === "string" ? message : JSON.stringify(result.data);
}

/** Runs every step, writes the result file and closes the main window, whatever happened. */
export async function runSelftest(
  invoke: OperationRunner,
  dataDir: string,
  port: number,
  host: SelftestHost = pageSelftestHost,
): Promise<void> {
  const runner = new StepRunner(invoke, port);
  let result: SelftestResult;
  try {
    await runner.run();
    result = {
      ok: true,
      steps: runner.steps,
      ...(runner.previewPng ? { preview_png: runner.previewPng } : {}),
    };
  } catch (error) {
    const message = error instanceof Error ? error.message : String(error);
    result = { ok: false, steps: runner.steps, error: message };
  }
  await writeResultAndClose(host, dataDir, RESULT_FILE, result);
}
