// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { renderInDom, type Rendered } from "./testing/renderInDom";
import { Toast } from "./Toast";
import { type ToastType, useToast } from "./useToast";

let notify: (text: string, type?: ToastType) => void = () => {};
function ToastProbe() {
  const toasts = useToast();
  notify = toasts.notify;
  return <Toast toast={toasts.toast} />;
}

let rendered: Rendered | null = null;
beforeEach(async () => {
  vi.useFakeTimers();
  rendered = await renderInDom(<ToastProbe />);
});
afterEach(async () => {
  await rendered?.unmount();
  vi.useRealTimers();
});

const shown = () => document.querySelector(".toast");
const wait = (ms: number) => act(async () => void vi.advanceTimersByTime(ms));
const say = (text: string, type?: ToastType) => act(async () => notify(text, type));

describe("toasts", () => {
  it.each<[ToastType, string, number]>([
    ["ok", "status", 3200],
    ["err", "alert", 5000],
  ])("a %s toast is announced as %s and stays %d ms", async (type, role, ms) => {
    const region = document.querySelector(`[role="${role}"]`);
    await say("تم", type);
    expect(shown()!.className).toBe(`toast ${type}`);
    // Said inside the region that was in the page before it, which stays after it.
    expect(shown()!.parentElement).toBe(region);
    await wait(ms - 1);
    expect(shown()).not.toBeNull();
    await wait(1);
    expect(shown()).toBeNull();
    expect(region!.isConnected).toBe(true);
  });

  it("replaces the older toast, which then cannot cut the newer one short", async () => {
    await say("الأول");
    await wait(2000);
    await say("الثاني");
    expect(document.querySelectorAll(".toast")).toHaveLength(1);
    expect(shown()!.textContent).toBe("الثاني");
    await wait(1200);
    expect(shown()!.textContent).toBe("الثاني");
    await wait(1999);
    expect(shown()).not.toBeNull();
    await wait(1);
    expect(shown()).toBeNull();
  });

  it("defaults to an ok toast", async () => {
    await say("حُفظ");
    expect(shown()!.className).toBe("toast ok");
  });
});
