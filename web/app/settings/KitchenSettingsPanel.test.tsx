// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from "vitest";
import { bridgedShop, find, settleBridge, waitFor } from "../testing/desktopBackend";
import { loadShop, shopPanels } from "../testing/shopPanel";
import { buttonByText, click, renderInDom, type Rendered } from "../ui/testing/renderInDom";
import { KitchenSettingsPanel } from "./KitchenSettingsPanel";

let rendered: Rendered | null = null;
afterEach(async () => {
  await settleBridge();
  await rendered?.unmount();
  rendered = null;
  delete window.dafrelKitchen;
});

async function openPanel(open?: (auto?: boolean) => Promise<string>) {
  const test = await bridgedShop({ business_type: "restaurant" });
  if (open) window.dafrelKitchen = { open: vi.fn(open) };
  const { page, notify } = shopPanels(await loadShop(), (inputs) => (
    <KitchenSettingsPanel {...inputs} />
  ));
  rendered = await renderInDom(page);
  return { test, container: rendered.container, notify };
}

const checkbox = (scope: ParentNode) =>
  find(scope, "label", "شغّل شاشة المطبخ")!.querySelector("input")! as HTMLInputElement;
const storedKitchen = async (test: Awaited<ReturnType<typeof bridgedShop>>) =>
  ((await test.call("db", { action: "getShop" })) as { kitchen_screen?: boolean }).kitchen_screen;

describe("the kitchen screen panel", () => {
  it.each([
    ["opened", "فُتحت شاشة المطبخ في نافذة: اسحبها إلى شاشة المطبخ ثم اضغط زر ملء الشاشة فيها"],
    ["second_screen", "فُتحت شاشة المطبخ على الشاشة الثانية"],
  ])("switched on, saves and opens the kitchen window, which answers %s", async (answer, toast) => {
    const { test, container, notify } = await openPanel(async () => answer);
    await click(checkbox(container));
    await waitFor(() => notify.mock.calls.length > 0);
    expect(notify).toHaveBeenCalledWith(toast, "ok");
    expect(window.dafrelKitchen!.open).toHaveBeenCalledWith(false);
    expect(await storedKitchen(test)).toBe(true);

    await click(buttonByText(container, "افتح شاشة المطبخ"));
    await waitFor(() => notify.mock.calls.length > 1);
    expect(window.dafrelKitchen!.open).toHaveBeenCalledTimes(2);
  });

  it("without the kitchen window says the screen runs, warns, and says when it stops", async () => {
    const { test, container, notify } = await openPanel();
    await click(checkbox(container));
    await waitFor(() => notify.mock.calls.length === 1);
    expect(notify).toHaveBeenCalledWith("شاشة المطبخ تعمل: كل طلب جديد يظهر في المطبخ", "ok");
    expect(container.textContent).toContain("فتح شاشة المطبخ يحتاج النسخة الحالية من Dafrel");

    await waitFor(() => !checkbox(container).disabled);
    await click(checkbox(container));
    await waitFor(() => notify.mock.calls.length === 2);
    expect(notify).toHaveBeenLastCalledWith("أُوقفت شاشة المطبخ", "ok");
    expect(await storedKitchen(test)).toBe(false);
  });

  it("keeps the screen on when the window fails to open, and says why", async () => {
    const { test, container, notify } = await openPanel(async () => {
      throw new Error("لا شاشة");
    });
    await click(checkbox(container));
    await waitFor(() => notify.mock.calls.length > 0);
    expect(notify).toHaveBeenCalledWith("تعذّر فتح شاشة المطبخ: لا شاشة", "err");
    expect(checkbox(container).checked).toBe(true);
    expect(await storedKitchen(test)).toBe(true);
  });

  it("shows the old state again when the save is refused", async () => {
    const { test, container, notify } = await openPanel(async () => "opened");
    test.editAnswers((op, payload, answer) =>
      op === "db" && JSON.stringify(payload).includes("upsertShop")
        ? { ok: false, code: "INTERNAL", message: "القرص ممتلئ" }
        : answer,
    );
    await click(checkbox(container));
    await waitFor(() => notify.mock.calls.length > 0);
    expect(notify).toHaveBeenCalledWith("القرص ممتلئ", "err");
    expect(checkbox(container).checked).toBe(false);
    expect(window.dafrelKitchen!.open).not.toHaveBeenCalled();
  });
});
