// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { LanBridge, LanStatus } from "../../boot/bridgeGlobals";
import { pairTestTill } from "../../backend/testing/testTill";
import { bridgedShop, find, settleBridge, waitFor } from "../testing/desktopBackend";
import { loadShop, shopPanels } from "../testing/shopPanel";
import {
  buttonByText,
  click,
  renderInDom,
  type Rendered,
  typeInto,
} from "../ui/testing/renderInDom";
import { CODE_SPENT } from "./usePairingCode";
import { TablesAndTabletsPanel } from "./TablesAndTabletsPanel";

const STOPPED: LanStatus = { running: false, port: 0, addresses: [] };

function fakeLan(started: LanStatus) {
  let state = STOPPED;
  const calls: string[] = [];
  const lan: LanBridge = {
    start: vi.fn(async () => (calls.push("start"), (state = started))),
    stop: vi.fn(async () => (calls.push("stop"), (state = STOPPED), null)),
    info: vi.fn(async () => (calls.push("info"), state)),
  };
  window.dafrelLan = lan;
  return { lan, calls };
}

let rendered: Rendered | null = null;
beforeEach(() => {
  // Only the panel's clock and its 2-second poll are faked; the backend's calls run for real.
  vi.useFakeTimers({ toFake: ["setInterval", "clearInterval", "Date"] });
});
afterEach(async () => {
  await settleBridge();
  await rendered?.unmount();
  rendered = null;
  delete window.dafrelLan;
  vi.useRealTimers();
});

async function openPanel(
  panels = 1,
  started: LanStatus = { running: true, port: 8765, addresses: ["192.168.1.20"] },
) {
  const test = await bridgedShop({ business_type: "restaurant" });
  vi.setSystemTime(test.clock.now);
  const lan = fakeLan(started);
  const { page, notify } = shopPanels(await loadShop(), (inputs) =>
    Array.from({ length: panels }, (_, index) => <TablesAndTabletsPanel key={index} {...inputs} />),
  );
  rendered = await renderInDom(page);
  const container = rendered.container;
  await waitFor(() => lan.calls.includes("info"));
  return { test, container, notify, lan };
}

const toasts = (notify: ReturnType<typeof vi.fn>) => notify.mock.calls.map(([text]) => text);
const switchBox = (scope: ParentNode) =>
  find(scope, "label", "شغّل الأجهزة")!.querySelector("input")! as HTMLInputElement;
const advance = async (ms: number) => {
  await act(async () => vi.advanceTimersByTime(ms));
  await settleBridge();
  await act(async () => undefined);
};

async function switchNetwork(container: HTMLElement, on: boolean) {
  await click(switchBox(container));
  await waitFor(() => switchBox(container).checked === on && !switchBox(container).disabled);
  // The QR code is drawn a moment later; waiting for it keeps its update inside the test's act.
  if (on) await waitFor(() => container.querySelector(".lan-qr"));
}

async function pairTablet(
  test: Awaited<ReturnType<typeof bridgedShop>>,
  code: string,
  name: string,
) {
  const answer = await test.call("lan.request", {
    method: "POST",
    path: "/lan/api/pair",
    token: "",
    body: JSON.stringify({ code, name }),
  });
  expect(answer).toMatchObject({ status: 200 });
}

const shownCode = (container: HTMLElement) => container.querySelector(".lan-code");

describe("the tables and tablets panel", () => {
  it.each([
    ["350", 200, "عدد الطاولات: 200"],
    ["", 0, "لا طاولات"],
    ["12.6", 12, "عدد الطاولات: 12"],
  ])("saving %j tables stores %i", async (typed, stored, toast) => {
    const { test, container, notify } = await openPanel();
    const field = find(container, "label", "عدد الطاولات")!.querySelector("input")!;
    await typeInto(field, typed);
    const said = field.parentElement!.querySelector(".field-refusal")?.textContent ?? null;
    expect(said).toBe(typed === "350" ? "أكبر من المسموح: 200 على الأكثر" : null);
    await click(buttonByText(container, "حفظ"));
    await waitFor(() => toasts(notify).includes(toast));
    expect(
      ((await test.call("db", { action: "getShop" })) as { table_count: number }).table_count,
    ).toBe(stored);
    expect(field.value).toBe(String(stored));
  });

  it.each([
    [["192.168.1.20"], 8765, "http://192.168.1.20:8765/"],
    [["::1"], 9000, "http://[::1]:9000/"],
  ])(
    "shows the address of %j with its QR code, and hides it all when switched off",
    async (addresses, port, address) => {
      const { test, container, notify, lan } = await openPanel(1, {
        running: true,
        port,
        addresses,
      });
      expect(container.querySelector(".lan-pair-buttons")).toBeNull();

      await switchNetwork(container, true);
      expect(lan.calls).toEqual(["info", "start"]);
      expect(toasts(notify)).toEqual(["الأجهزة على وايفاي المطعم تعمل"]);
      await waitFor(() => container.querySelector(".lan-qr"));
      expect(container.querySelector(".lan-qr")!.getAttribute("alt")).toBe(`رمز لفتح ${address}`);
      expect(container.querySelector(".lan-qr")!.getAttribute("src")).toMatch(
        /^data:image\/png;base64,/,
      );
      expect(container.querySelector(".lan-address")!.textContent).toContain(
        `${address}?screen=kitchen`,
      );
      expect(container.textContent).toContain(`TCP ${port}`);
      await click(buttonByText(container, "ربط جهاز ويتر"));
      await waitFor(() => shownCode(container));

      await switchNetwork(container, false);
      expect(lan.calls).toEqual(["info", "start", "stop", "info"]);
      expect(toasts(notify)).toContain("أُوقفت الأجهزة على وايفاي المطعم");
      expect(container.querySelector(".lan-address")).toBeNull();
      expect(container.querySelector(".lan-pair-buttons")).toBeNull();
      expect(shownCode(container)).toBeNull();
      expect(
        ((await test.call("db", { action: "getShop" })) as { lan_enabled: boolean }).lan_enabled,
      ).toBe(false);
    },
  );

  /** Refuses the saves of `lan_enabled` = `value` before the backend sees them. */
  function refuseSaving(value: boolean) {
    const bridge = window.dafrelDesktop!;
    const forward = bridge.invoke.bind(bridge);
    bridge.invoke = async (op, payload = {}) => {
      const call = payload as { action?: string; payload?: { lan_enabled?: unknown } };
      if (op === "db" && call.action === "upsertShop" && call.payload?.lan_enabled === value)
        return { ok: false, code: "INTERNAL", message: "القرص ممتلئ" };
      return forward(op, payload);
    };
  }

  it.each([
    {
      name: "the server does not start",
      from: false,
      fail: (lan: LanBridge) =>
        vi.mocked(lan.start).mockRejectedValueOnce(new Error("المنفذ مشغول")),
      refused: null,
      toast: "المنفذ مشغول",
      after: false,
    },
    {
      name: "the server does not stop",
      from: true,
      fail: (lan: LanBridge) =>
        vi.mocked(lan.stop).mockRejectedValueOnce(new Error("تعذّر الإيقاف")),
      refused: null,
      toast: "تعذّر الإيقاف",
      after: true,
    },
    {
      name: "the setting is not saved",
      from: false,
      fail: () => undefined,
      refused: true,
      toast: "القرص ممتلئ",
      after: false,
    },
    {
      // The server is off but stored on: the switch shows what the next launch will do.
      name: "the server does not start and the setting cannot be put back",
      from: false,
      fail: (lan: LanBridge) =>
        vi.mocked(lan.start).mockRejectedValueOnce(new Error("المنفذ مشغول")),
      refused: false,
      toast: "المنفذ مشغول",
      after: true,
    },
  ])(
    "when $name the switch shows what is stored: $after",
    async ({ from, fail, refused, toast, after }) => {
      const { test, container, notify, lan } = await openPanel();
      if (from) await switchNetwork(container, true);
      fail(lan.lan);
      if (refused !== null) refuseSaving(refused);
      const before = lan.calls.length;
      await click(switchBox(container));
      await waitFor(() => toasts(notify).includes(toast) && !switchBox(container).disabled);
      expect(notify).toHaveBeenLastCalledWith(toast, "err");
      expect(switchBox(container).checked).toBe(after);
      const stored = (await test.call("db", { action: "getShop" })) as { lan_enabled?: boolean };
      expect(stored.lan_enabled === true).toBe(after);
      if (refused === true) expect(lan.calls.slice(before)).toEqual([]);
    },
  );

  it("counts a code down and drops it at its end without a toast", async () => {
    const { container, notify } = await openPanel();
    await switchNetwork(container, true);
    await click(buttonByText(container, "ربط جهاز ويتر"));
    await waitFor(() => shownCode(container));
    expect(shownCode(container)!.textContent).toMatch(
      /^رمز ربط ويتر — اكتبه على الجهاز\d{6}ينتهي بعد 10 دقائق$/,
    );
    await advance(2_000);
    expect(shownCode(container)!.textContent).toContain("ينتهي بعد 9 دقائق و58 ثانية");
    await advance(596_000);
    expect(shownCode(container)!.textContent).toContain("ينتهي بعد ثانيتين");
    await advance(2_000);
    expect(shownCode(container)).toBeNull();
    expect(toasts(notify).filter((text) => text.startsWith("رُبط"))).toEqual([]);
  });

  it("drops the code once the new tablet is listed and names it; tills are never listed", async () => {
    const { test, container, notify } = await openPanel();
    await switchNetwork(container, true);
    await click(buttonByText(container, "ربط تابلت مطبخ"));
    const code = (await waitFor(() => shownCode(container)?.querySelector("b")?.textContent))!;
    expect(shownCode(container)!.textContent).toContain("رمز ربط مطبخ");

    await advance(2_000);
    expect(shownCode(container)).not.toBeNull();
    await pairTablet(test, code, "مطبخ الشواء");
    await advance(2_000);
    expect(shownCode(container)).toBeNull();
    expect(notify).toHaveBeenCalledWith("رُبط مطبخ الشواء", "ok");
    expect(find(container, ".lan-device", "مطبخ الشواء")!.textContent).toContain(
      "مطبخ · لم يتصل بعد",
    );

    const till = await test.call("lan.pairStart", { role: "cashier" });
    await pairTestTill(
      async (body) =>
        (await test.call("lan.request", {
          method: "POST",
          path: "/lan/api/cashier/pair",
          token: "",
          body: JSON.stringify(body),
        })) as { status: number; json: unknown },
      till.code,
      "بار",
    );
    await click(buttonByText(container, "ربط جهاز ويتر"));
    await advance(2_000);
    expect(notify).not.toHaveBeenCalledWith("رُبط بار", "ok");
    expect(container.querySelectorAll(".lan-device")).toHaveLength(1);
  });

  it("keeps a new code on show while the tablet of the code before it turns up", async () => {
    const { test, container, notify } = await openPanel();
    await switchNetwork(container, true);
    await click(buttonByText(container, "ربط جهاز ويتر"));
    const first = (await waitFor(() => shownCode(container)?.querySelector("b")?.textContent))!;
    // The tablet pairs with the first code, and the owner asks for the next one before the
    // panel has read the list again.
    await pairTablet(test, first, "آيباد الصالة");
    await click(buttonByText(container, "ربط جهاز ويتر"));
    const second = (await waitFor(() => shownCode(container)?.querySelector("b")?.textContent))!;
    await advance(2_000);
    await waitFor(() => find(container, ".lan-device", "آيباد الصالة"));
    await advance(2_000);
    expect(shownCode(container)?.querySelector("b")?.textContent).toBe(second);
    expect(toasts(notify).filter((text) => text.startsWith("رُبط"))).toEqual([]);

    await pairTablet(test, second, "آيباد التراس");
    await advance(2_000);
    expect(shownCode(container)).toBeNull();
    expect(toasts(notify).filter((text) => text.startsWith("رُبط"))).toEqual(["رُبط آيباد التراس"]);
  });

  it("drops a code that fifty wrong tries have spent, and says so", async () => {
    const { test, container, notify } = await openPanel();
    await switchNetwork(container, true);
    await click(buttonByText(container, "ربط جهاز ويتر"));
    const code = (await waitFor(() => shownCode(container)?.querySelector("b")?.textContent))!;
    const wrong = code === "000000" ? "111111" : "000000";
    // Five from each address, as strangers on the shop's Wi-Fi may try.
    const tryWrong = (attempt: number) =>
      test.call("lan.request", {
        method: "POST",
        path: "/lan/api/pair",
        token: "",
        body: JSON.stringify({ code: wrong, name: "" }),
        peer: `192.168.1.${100 + Math.floor(attempt / 5)}`,
      });
    for (let attempt = 0; attempt < 49; attempt++) await tryWrong(attempt);
    await advance(2_000);
    expect(shownCode(container)).not.toBeNull();
    await tryWrong(49);
    await advance(2_000);
    expect(shownCode(container)).toBeNull();
    expect(notify).toHaveBeenCalledWith(CODE_SPENT, "err");
  });

  it("drops its code when another panel makes one", async () => {
    const { test, container } = await openPanel(2);
    const [first, second] = [...container.querySelectorAll<HTMLElement>(".lan-tables")];
    await switchNetwork(first!, true);
    await click(buttonByText(first!, "ربط جهاز ويتر"));
    await waitFor(() => shownCode(first!));
    await click(buttonByText(second!, "ربط تابلت مطبخ"));
    await waitFor(() => shownCode(second!));
    expect(shownCode(first!)).toBeNull();
    const kitchenCode = shownCode(second!)!.querySelector("b")!.textContent!;
    await pairTablet(test, kitchenCode, "مطبخ");
  });

  it("revokes a tablet after the confirmation and lists it no more", async () => {
    const { test, container, notify } = await openPanel();
    await switchNetwork(container, true);
    const { code } = await test.call("lan.pairStart", { role: "waiter" });
    await pairTablet(test, code, "آيباد الصالة");
    await click(buttonByText(container, "ربط جهاز ويتر"));
    await advance(2_000);
    await waitFor(() => find(container, ".lan-device", "آيباد الصالة"));

    await click(find(container, ".lan-device button", "إلغاء الربط")!);
    const dialog = await waitFor(() => document.querySelector(".confirm-panel"));
    expect(dialog.textContent).toContain("إلغاء ربط «آيباد الصالة»؟");
    expect(dialog.textContent).toContain("لن يرسل طلبات بعدها حتى يُربط من جديد.");
    await click(dialog.querySelector(".danger-button")!);
    await waitFor(() => container.querySelector(".lan-device") === null);
    expect(notify).toHaveBeenCalledWith("أُلغي ربط آيباد الصالة", "ok");
    const [row] = await test.query<{ revoked_at: string | null }>(
      "SELECT revoked_at FROM lan_devices WHERE name = ?",
      ["آيباد الصالة"],
    );
    expect(row!.revoked_at).not.toBeNull();
  });

  it("warns while the network is on and the kitchen screen is off", async () => {
    const { test, container } = await openPanel();
    const warning = "شاشة المطبخ متوقفة: طلبات الويتر لن تظهر في المطبخ.";
    expect(container.textContent).not.toContain(warning);
    await switchNetwork(container, true);
    expect(container.textContent).toContain(warning);
    expect(
      ((await test.call("db", { action: "getShop" })) as { kitchen_screen?: boolean })
        .kitchen_screen,
    ).not.toBe(true);
  });
});
