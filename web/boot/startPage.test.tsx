// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import "../app/ui/testing/renderInDom";
import type { BootOutcome } from "./bootDesktop";
import { pickScreen } from "./screen";
import { startPage } from "./startPage";
import { eventually } from "../test/eventually";

describe("pickScreen", () => {
  it.each([
    [undefined, "", "main"],
    [undefined, "?screen=waiter", "waiter"],
    [undefined, "?screen=kitchen&x=1", "kitchen"],
    [undefined, "?screen=admin", "main"],
    ["kitchen", "?screen=waiter", "kitchen"],
    ["", "?screen=waiter", "waiter"],
    [42, "?screen=kitchen", "kitchen"],
    ["sales", "?screen=kitchen", "main"],
  ])("preset %j with %j shows %s", (preset, search, screen) => {
    expect(pickScreen(preset, search)).toBe(screen);
  });
});

const shownState = () =>
  document.querySelector("[data-boot-state]")?.getAttribute("data-boot-state");

async function start(
  search: string,
  boot = vi.fn<() => Promise<BootOutcome>>(),
  cleanUp = vi.fn(async () => undefined),
) {
  await act(async () => {
    await startPage({ preset: undefined, search, boot, cleanUp });
  });
  return { boot, cleanUp };
}

beforeEach(() => {
  document.body.innerHTML = '<div id="root"></div>';
  document.body.className = "";
  document.title = "Dafrel";
});

afterEach(() => {
  delete window.webkit;
  delete window.dafrelDesktop;
});

describe("startPage", () => {
  it("shows the waiter app's pairing without booting a backend", async () => {
    localStorage.clear();
    const { boot } = await start("?screen=waiter");
    expect(document.title).toBe("Dafrel — الويتر");
    expect(document.querySelector(".wtr-pair h1")?.textContent).toBe("اربط جهاز الويتر بالكاشير");
    expect(boot).not.toHaveBeenCalled();
  });

  it("shows a tablet's kitchen pairing outside the desktop shell and the kitchen window inside it", async () => {
    const { boot } = await start("?screen=kitchen");
    expect(document.title).toBe("Dafrel — المطبخ");
    expect(document.body.classList.contains("kds-body")).toBe(true);
    expect(document.querySelector(".wtr-pair h1")?.textContent).toBe("اربط تابلت المطبخ بالكاشير");

    window.webkit = {
      messageHandlers: { dafrelHost: { postMessage: () => Promise.reject("no main window") } },
    };
    await start("?screen=kitchen", boot);
    expect(document.querySelector(".kds-bar h1")?.textContent).toBe("المطبخ");
    expect(boot).not.toHaveBeenCalled();
  });

  it("shows the boot's error with its reason and data folder, and skips the clean-up", async () => {
    const boot = vi.fn(
      async (): Promise<BootOutcome> => ({
        kind: "failed",
        reason: "database is locked",
        dataDir: "/home/shop/.local/share/com.dafrel.pos",
      }),
    );
    const { cleanUp } = await start("", boot);
    const root = document.getElementById("root")!;
    expect(shownState()).toBe("failed");
    expect(root.textContent).toContain("تعذّر فتح بيانات البرنامج");
    expect(root.textContent).toContain("database is locked");
    expect(root.textContent).toContain("/home/shop/.local/share/com.dafrel.pos");
    expect(root.querySelector("input, form")).toBeNull();
    expect(cleanUp).not.toHaveBeenCalled();
  });

  it.each([
    [{ kind: "running" } as const, true],
    [{ kind: "running", bootError: "self test failed" } as const, false],
  ])("runs the clean-up only after a complete boot (%j)", async (outcome, cleaned) => {
    window.dafrelDesktop = {
      invoke: async () => ({
        ok: true,
        data: { setup_done: true, user: null, users: [], linked: null, install_kind: null },
      }),
    };
    const { cleanUp } = await start(
      "",
      vi.fn(async () => outcome),
    );
    expect(cleanUp).toHaveBeenCalledTimes(cleaned ? 1 : 0);
    await eventually(() => expect(document.querySelector(".pin-screen")).not.toBeNull());
  });

  it("shows the booting state until the boot ends", async () => {
    let finish!: (outcome: BootOutcome) => void;
    const boot = () => new Promise<BootOutcome>((resolve) => (finish = resolve));
    let started!: Promise<unknown>;
    await act(async () => {
      started = startPage({ preset: undefined, search: "", boot, cleanUp: async () => undefined });
    });
    expect(shownState()).toBe("booting");
    await act(async () => {
      finish({ kind: "outside" });
      await started;
    });
    expect(shownState()).toBe("outside");
  });
});
