// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { LanBridge, LanStatus } from "../../boot/bridgeGlobals";
import { pairTestTill, sendTillMessage, type TillLink } from "../../backend/testing/testTill";
import { salePayload } from "../../test/postingFixture";
import type { AppShop } from "../root/appData";
import {
  bridgedShop,
  find,
  settleBridge,
  waitFor,
  type BridgedBackend,
} from "../testing/desktopBackend";
import { loadShop, shopPanels } from "../testing/shopPanel";
import { buttonByText, click, renderInDom, type Rendered } from "../ui/testing/renderInDom";
import { formatDateTime } from "../format/format";
import { CashierDevicesPanel } from "./CashierDevicesPanel";

let rendered: Rendered | null = null;
beforeEach(() => {
  // Only the panel's timers and clock; the backend's host calls keep their real timers.
  vi.useFakeTimers({ toFake: ["setInterval", "clearInterval", "Date"] });
});
afterEach(async () => {
  await settleBridge();
  await rendered?.unmount();
  rendered = null;
  delete window.dafrelLan;
  vi.useRealTimers();
});

const advance = async (ms: number) => {
  await act(async () => void vi.advanceTimersByTime(ms));
  await settleBridge();
};

function fakeLan(server: Partial<LanStatus> = {}, startFailure?: Error) {
  let state: LanStatus = { running: false, port: 8765, addresses: ["192.168.1.20"], ...server };
  const calls: string[] = [];
  const lan: LanBridge = {
    async start() {
      calls.push("start");
      if (startFailure) throw startFailure;
      state = { ...state, running: true };
      return state;
    },
    async stop() {
      calls.push("stop");
      state = { ...state, running: false };
      return null;
    },
    async info() {
      calls.push("info");
      return state;
    },
  };
  window.dafrelLan = lan;
  return calls;
}

async function openPanel(test: BridgedBackend, lanEnabled: boolean) {
  vi.setSystemTime(test.clock.now);
  if (lanEnabled) await test.call("db", { action: "upsertShop", payload: { lan_enabled: true } });
  const { page, notify } = shopPanels(await loadShop(), (inputs) => (
    <CashierDevicesPanel {...inputs} />
  ));
  rendered = await renderInDom(page);
  const scope = rendered.container;
  await waitFor(() => test.sent.some((call) => call.op === "lan.cashiers"));
  await settleBridge();
  const toasts = () => notify.mock.calls.map(([text, type]) => [text, type]);
  return { scope, toasts };
}

const post = async (test: BridgedBackend, path: string, token: string, body: string) => {
  const result = await test.invoke("lan.request", { method: "POST", path, token, body });
  if (!result.ok) throw new Error(result.message);
  return result.data as { status: number; json: unknown };
};
const pairTill = (test: BridgedBackend, code: string, name: string) =>
  pairTestTill((body) => post(test, "/lan/api/cashier/pair", "", JSON.stringify(body)), code, name);
const shownCode = (scope: HTMLElement) => scope.querySelector(".lan-code");
const pairButton = (scope: HTMLElement) => find(scope, "button", "ربط جهاز كاشير")!;
const switchBox = (scope: HTMLElement) =>
  find(scope, "label", "شغّل شبكة المحل")!.querySelector("input")!;

describe("the cashier devices panel", () => {
  it("counts a code made at 09:00 down to 9:59 a second later and drops it at 09:10 without a toast", async () => {
    const test = await bridgedShop();
    fakeLan({ running: true });
    const { scope, toasts } = await openPanel(test, true);
    await click(pairButton(scope));
    const box = await waitFor(() => shownCode(scope));
    expect(box.textContent).toContain("رمز الربط. اكتبه مع العنوان على الجهاز الجديد");
    expect(box.textContent).toContain("ينتهي بعد 10 دقائق");
    await advance(1_000);
    expect(box.textContent).toContain("ينتهي بعد 9 دقائق و59 ثانية");
    await advance(598_000);
    expect(shownCode(scope)?.textContent).toContain("ينتهي بعد ثانية");
    await advance(1_000);
    expect(shownCode(scope)).toBeNull();
    expect(toasts()).toEqual([]);
  });

  it.each([
    [8765, "192.168.1.20"],
    [9000, "192.168.1.20:9000"],
  ])("shows a server on port %i at %s", async (port, shown) => {
    const test = await bridgedShop();
    fakeLan({ running: true, port });
    const { scope } = await openPanel(test, true);
    const line = await waitFor(() => scope.querySelector(".lan-address b"));
    expect(line.textContent).toBe(shown);
    expect(line.getAttribute("dir")).toBe("ltr");
  });

  it("says so when the running server found no address, and names its port for the firewall", async () => {
    const test = await bridgedShop();
    fakeLan({ running: true, port: 9000, addresses: [] });
    const { scope } = await openPanel(test, true);
    await waitFor(() => find(scope, "p", "لم أجد عنوان هذا الكمبيوتر على الشبكة"));
    expect(find(scope, "p", "جدار حماية")?.textContent).toContain("TCP 9000");
    expect(scope.textContent).not.toContain("ويندوز");
    // Only computers run this program: the panel offers no phone or tablet as a till.
    expect(find(scope, "p", "كل واحد على جهازه")?.textContent).toContain(
      "كل واحد على جهازه: كمبيوتر آخر يعمل عليه Dafrel على شبكة المحل نفسها.",
    );
    expect(scope.textContent).not.toMatch(/أندرويد|جوال|تابلت/);
  });

  it("switches the network on and off through the page's save, the server and their toasts", async () => {
    const test = await bridgedShop();
    const calls = fakeLan();
    const { scope, toasts } = await openPanel(test, false);
    expect(scope.textContent).not.toContain("ربط جهاز كاشير");
    await click(switchBox(scope));
    await waitFor(() => toasts().length === 1);
    expect(toasts()[0]).toEqual(["شبكة المحل تعمل", "ok"]);
    expect(switchBox(scope).checked).toBe(true);
    const stored = await test.query<{ value_json: string }>(
      "SELECT value_json FROM settings WHERE key = 'shop'",
    );
    expect(JSON.parse(stored[0]!.value_json)).toMatchObject({ lan_enabled: true });
    await waitFor(() => scope.querySelector(".lan-address"));

    await click(pairButton(scope));
    await waitFor(() => shownCode(scope));
    await click(switchBox(scope));
    await waitFor(() => toasts().length === 2);
    expect(toasts()[1]).toEqual(["أُوقفت شبكة المحل. أجهزة الكاشير تبيع وحدها حتى تعود", "ok"]);
    expect(shownCode(scope)).toBeNull();
    expect(scope.querySelector(".lan-address")).toBeNull();
    expect(calls).toEqual(["info", "start", "stop", "info"]);
  });

  it.each([
    ["its message", new Error("المنفذ 8765 مشغول"), "المنفذ 8765 مشغول"],
    ["a fallback", new Error(""), "تعذّر التشغيل"],
  ])(
    "puts the switch back when the server fails to start, with %s",
    async (_what, failure, text) => {
      const test = await bridgedShop();
      fakeLan({}, failure);
      const { scope, toasts } = await openPanel(test, false);
      await click(switchBox(scope));
      await waitFor(() => toasts().length === 1);
      expect(toasts()).toEqual([[text, "err"]]);
      expect(switchBox(scope).checked).toBe(false);
      expect(switchBox(scope).disabled).toBe(false);
    },
  );

  it("drops the code with a toast once a till pairs with it, lists the till, and revokes it after asking", async () => {
    const test = await bridgedShop();
    fakeLan({ running: true });
    const { scope, toasts } = await openPanel(test, true);
    await click(pairButton(scope));
    const code = (await waitFor(() => shownCode(scope)?.querySelector("b")))?.textContent ?? "";
    await pairTill(test, code, "كاشير الباب");
    await advance(2_000);
    await waitFor(() => toasts().length === 1);
    expect(toasts()).toEqual([["رُبط كاشير الباب", "ok"]]);
    expect(shownCode(scope)).toBeNull();
    const row = await waitFor(() => find(scope, ".lan-device", "كاشير الباب"));
    expect(row.textContent).toContain("الجهاز 2 · لم يتصل بعد");

    await click(buttonByText(row, "إلغاء الربط"));
    const dialog = await waitFor(() => document.querySelector("[role=alertdialog]"));
    expect(dialog.textContent).toContain("إلغاء ربط «كاشير الباب»؟");
    expect(dialog.textContent).toContain("ما باعه ولم يصل يبقى عليه ويصل بعد إعادة الربط.");
    await click(buttonByText(dialog, "إلغاء الربط"));
    await waitFor(() => toasts().length === 2);
    expect(toasts()[1]).toEqual(["أُلغي ربط كاشير الباب", "ok"]);
    await waitFor(() => scope.querySelector(".lan-devices") === null);
  });

  it("shows a till's last contact and queued sales, and the sales the main till refused", async () => {
    const test = await bridgedShop();
    await test.call("db", { action: "upsertShop", payload: { lan_enabled: true } });
    const { code } = await test.call("lan.pairStart", { role: "cashier" });
    const till: TillLink = await pairTill(test, code, "كاشير 2");
    const send = (message: Record<string, unknown>) =>
      sendTillMessage(
        (token, body) => post(test, "/lan/api/cashier", token, body),
        till,
        message,
        test.clock.now,
      );
    const created_at = "2026-03-01T08:30:00.000Z";
    const bad = {
      id: "INV-B1",
      action: "completeSaleFast",
      user_id: test.ownerId,
      created_at,
      payload: salePayload("INV-B1", [{ name: "شاي", qty: 1, price: 25 }], {
        number: 20_001_001,
        created_at,
        payment: "bitcoin",
        total: 25,
      }),
    };
    await send({ op: "push", ops: [bad] });
    // The till found two of its acknowledged sales missing here and sends them again.
    await send({ op: "held", ids: ["INV-GONE-1", "INV-GONE-2"], last: true, before: 0 });
    // After the push, which zeroes the count the till reported before it.
    await send({ op: "ping", queued: 3, version: "1", protocol: 1 });
    fakeLan({ running: true });
    const { scope } = await openPanel(test, true);
    const row = await waitFor(() => find(scope, ".lan-device", "كاشير 2"));
    expect(row.textContent).toContain("الجهاز 2 · آخر اتصال: ");
    expect(row.textContent).not.toContain("لم يتصل بعد");
    expect(row.textContent).toContain(" · 3 بيعات تنتظر الوصول");
    const alert = await waitFor(() => scope.querySelector("[role=alert]"));
    expect(alert.textContent).toContain("بيعات لم تُقبل من أجهزة الكاشير.");
    expect(alert.querySelector("li")?.textContent).toMatch(
      /^INV-B1 · الجهاز 2 · 25.* · طريقة الدفع غير مدعومة في نسخة الجهاز$/,
    );
    const resent = find(scope, "[role=status]", "فأرسلها كل جهاز من جديد");
    expect(resent?.querySelector("li")?.textContent).toBe(
      `الجهاز 2 · بيعتان · ${formatDateTime(new Date(test.clock.now).toISOString())}`,
    );
  });

  it("reads the lists every 10 s and keeps them when a read fails", async () => {
    const test = await bridgedShop();
    await test.call("db", { action: "upsertShop", payload: { lan_enabled: true } });
    fakeLan({ running: true });
    const { scope } = await openPanel(test, true);
    const { code } = await test.call("lan.pairStart", { role: "cashier" });
    await pairTill(test, code, "كاشير 2");
    await advance(9_000);
    expect(find(scope, ".lan-device", "كاشير 2")).toBeNull();
    await advance(1_000);
    await waitFor(() => find(scope, ".lan-device", "كاشير 2"));

    test.editAnswers((op, _payload, result) =>
      op === "lan.cashiers" ? { ok: false, code: "INTERNAL", message: "القرص ممتلئ" } : result,
    );
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const asked = test.sent.length;
    await advance(10_000);
    expect(test.sent.length).toBeGreaterThan(asked);
    expect(find(scope, ".lan-device", "كاشير 2")).not.toBeNull();
    expect(warn).toHaveBeenCalled();
    warn.mockRestore();
  });

  it("shows only the note without the shop network's bridge", async () => {
    rendered = await renderInDom(
      <CashierDevicesPanel
        shop={{ lan_enabled: true } as AppShop}
        notify={() => undefined}
        saveShop={async () => ({}) as AppShop}
      />,
    );
    expect(rendered.container.textContent).toBe(
      "ربط أجهزة الكاشير من برنامج Dafrel على الكمبيوتر: الجهاز الرئيسي وكل جهاز كاشير إضافي كمبيوتر يعمل عليه Dafrel.",
    );
  });
});
