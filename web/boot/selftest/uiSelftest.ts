// The interface self test: drives the real screens by clicking and typing, across one page
// reload, and writes what passed into the data folder before closing the program.
import type { OpResult } from "../../backend/envelope";
import * as pageHost from "../host";
import { writeResultAndClose, type SelftestHost } from "./selftestResult";

const STAGE_KEY = "dafrel-selftest-ui-stage";
const STEPS_KEY = "dafrel-selftest-ui-steps";
const RESULT_FILE = "selftest-ui.json";
const POLL_MS = 100;
const WAIT_MS = 15_000;
const OWNER_PIN = "2580";

export interface UiSelftestResult {
  ok: boolean;
  steps: string[];
  error?: string;
  errors: string[];
}

/** What the test needs of the page; the real page by default, a fake in tests. */
export interface UiSelftestHost extends SelftestHost {
  reload(): void;
}

const defaultHost: UiSelftestHost = {
  invoke: (cmd, args) => pageHost.invoke(cmd, args),
  shell: (cmd) => pageHost.shell(cmd),
  reload: () => window.location.reload(),
};

// Every page error and unhandled rejection from the moment this module loads.
const pageErrors: string[] = [];
window.addEventListener("error", (event) => pageErrors.push(event.message || String(event.error)));
window.addEventListener("unhandledrejection", (event) => {
  const reason = event.reason;
  pageErrors.push(reason instanceof Error ? reason.message : String(reason));
});

class StepFailure extends Error {}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

async function waitFor<T>(what: string, probe: () => T | null | undefined | false): Promise<T> {
  const deadline = Date.now() + WAIT_MS;
  for (;;) {
    const found = probe();
    if (found) return found;
    if (Date.now() >= deadline) throw new StepFailure(`timeout: ${what}`);
    await sleep(POLL_MS);
  }
}

function find(selector: string, text: string): HTMLElement | null {
  const all = [...document.querySelectorAll<HTMLElement>(selector)];
  return all.find((element) => (element.textContent ?? "").trim().includes(text)) ?? null;
}

function inputLabelled(text: string): HTMLInputElement | null {
  return find("label", text)?.querySelector("input") ?? null;
}

/** Sets the value as a person's typing would, so the screen's own handlers see it. */
function typeInto(input: HTMLInputElement, text: string): void {
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set;
  if (!setValue) throw new Error("no value setter on inputs");
  setValue.call(input, text);
  input.dispatchEvent(new Event("input", { bubbles: true }));
}

async function click(what: string, probe: () => HTMLElement | null): Promise<void> {
  (await waitFor(what, probe)).click();
}

function check(label: string, passed: boolean): void {
  if (!passed) throw new StepFailure(`FAILED: ${label}`);
}

async function bridgeCall(op: string, payload: unknown): Promise<OpResult> {
  const bridge = window.dafrelDesktop;
  if (!bridge) throw new Error("the backend's bridge is missing");
  return bridge.invoke(op, payload);
}

async function stageOne(steps: string[], host: UiSelftestHost): Promise<void> {
  await waitFor("setup heading", () => find("h1", "أهلًا بك في Dafrel"));
  steps.push("setup screen shown");

  await click("shop kind button", () => find("button", "محل أو بقالة"));
  typeInto(await waitFor("shop name field", () => inputLabelled("اسم المحل")), "مقهى التجربة");
  typeInto(await waitFor("owner name field", () => inputLabelled("اسمك")), "المالك");
  typeInto(await waitFor("PIN field", () => inputLabelled("رمز الدخول")), OWNER_PIN);
  typeInto(await waitFor("repeated PIN field", () => inputLabelled("أعد كتابة الرمز")), OWNER_PIN);
  await sleep(50);
  await click("start button", () => find("button", "ابدأ"));
  const sales = await waitFor("sales screen", () => document.querySelector<HTMLElement>(".pos"));
  steps.push("setup via screen → sale screen");

  const family = getComputedStyle(sales).fontFamily;
  if (!family.includes("IBM Plex Sans Arabic")) throw new StepFailure(`font: ${family}`);
  steps.push("bundled Arabic font applied");

  const added = await bridgeCall("db", {
    action: "insertProduct",
    payload: {
      id: "t1",
      code: "t1",
      name: "شاي",
      sell: 3000,
      qty: 50,
      unit: "قطعة",
      category: "مشروبات",
    },
  });
  check("product added; reloading", added.ok);
  steps.push("product added; reloading");
  sessionStorage.setItem(STAGE_KEY, "pin");
  sessionStorage.setItem(STEPS_KEY, JSON.stringify(steps));
  host.reload();
}

async function stageTwo(steps: string[]): Promise<void> {
  const pad = await waitFor("PIN pad", () => document.querySelector<HTMLElement>(".pin-pad"));
  steps.push("PIN screen after reload (session not kept in page)");

  for (const digit of OWNER_PIN) {
    const key = [...pad.querySelectorAll("button")].find(
      (button) => button.textContent?.trim() === digit,
    );
    if (!key) throw new StepFailure(`timeout: PIN key ${digit}`);
    key.click();
    await sleep(60);
  }
  const enter = await waitFor("enabled sign-in button", () => {
    const button = find(".pin-pad button", "دخول") as HTMLButtonElement | null;
    return button && !button.disabled ? button : null;
  });
  enter.click();
  await waitFor("sales screen", () => document.querySelector(".pos"));
  steps.push("signed in with PIN");

  const tile = await waitFor("tea tile", () => find(".pos-tile", "شاي"));
  tile.click();
  tile.click();
  await waitFor("tea cart line", () => find(".pos-ln", "شاي"));
  await click("cash button", () => find(".pos-pay button", "دفع نقدي"));
  await waitFor("saved toast", () => find(".toast", "تم حفظ الفاتورة"));
  steps.push("sale from the screen: saved toast");

  const answer = await bridgeCall("db", { action: "getInvoices", payload: {} });
  const invoices =
    answer.ok && Array.isArray(answer.data) ? (answer.data as Array<{ total?: unknown }>) : null;
  if (!invoices || invoices.length !== 1 || invoices[0].total !== 6000) {
    throw new StepFailure(`invoice: ${JSON.stringify(answer)}`);
  }
  steps.push("invoice in database: 6,000");

  await waitFor("on-device footer", () => find(".pos-foot", "محفوظة على هذا الجهاز"));
  steps.push("footer shows on-device save");
}

async function finish(
  dataDir: string,
  result: UiSelftestResult,
  host: UiSelftestHost,
): Promise<void> {
  sessionStorage.removeItem(STAGE_KEY);
  sessionStorage.removeItem(STEPS_KEY);
  await writeResultAndClose(host, dataDir, RESULT_FILE, result);
}

function storedSteps(): string[] {
  try {
    const steps: unknown = JSON.parse(sessionStorage.getItem(STEPS_KEY) ?? "[]");
    return Array.isArray(steps) ? steps.map(String) : [];
  } catch {
    return [];
  }
}

/** Runs the stage this page load is at; the first stage ends by reloading the page. */
export async function runUiSelftest(
  dataDir: string,
  host: UiSelftestHost = defaultHost,
): Promise<void> {
  const steps = storedSteps();
  try {
    if (sessionStorage.getItem(STAGE_KEY) !== "pin") {
      await stageOne(steps, host);
      return;
    }
    await stageTwo(steps);
  } catch (error) {
    const message = error instanceof Error ? error.message : String(error);
    await finish(dataDir, { ok: false, steps, error: message, errors: [...pageErrors] }, host);
    return;
  }
  const clean = pageErrors.length === 0;
  await finish(
    dataDir,
    { ok: clean, steps, ...(clean ? {} : { error: "page errors" }), errors: [...pageErrors] },
    host,
  );
}
