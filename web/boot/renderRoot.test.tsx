// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { renderRoot } from "./renderRoot";

afterEach(() => {
  vi.restoreAllMocks();
});

function Broken(): never {
  throw new Error("رقم أكبر من أن يُحسب");
}

describe("renderRoot", () => {
  it("shows a notice in place of a window that fails while drawing, never a blank one", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const root = document.createElement("div");
    root.id = "root";
    document.body.append(root);
    await act(async () => renderRoot(<Broken />));
    const notice = root.querySelector<HTMLElement>('[data-boot-state="window-failed"]');
    expect(notice?.querySelector("h1")?.textContent).toBe("تعذّر عرض البرنامج");
    expect(notice?.querySelector(".path")?.textContent).toBe("رقم أكبر من أن يُحسب");
    expect(notice?.querySelector('[role="alert"] button')?.textContent).toBe("أعد فتح الشاشة");

    // A later render replaces the notice.
    await act(async () => renderRoot(<p className="fine">جاهز</p>));
    expect(root.querySelector(".fine")?.textContent).toBe("جاهز");
    root.remove();
  });
});
