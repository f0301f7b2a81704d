// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from "vitest";
import { bridgedShop, find, settleBridge, waitFor } from "../testing/desktopBackend";
import { DialogHost } from "../ui/dialogs/DialogHost";
import { buttonByText, click, renderInDom, type Rendered } from "../ui/testing/renderInDom";
import { AppRoot } from "./AppRoot";

// The offers page stands in for any page that throws while drawing.
const offersPage = vi.hoisted(() => ({ failing: true }));
vi.mock("../offers/OffersScreen", () => ({
  OffersScreen: () => {
    if (offersPage.failing) throw new Error("كمية غير صحيحة");
    return <section className="offers-page">العروض</section>;
  },
}));

let rendered: Rendered | null = null;
afterEach(async () => {
  await settleBridge();
  await rendered?.unmount();
  rendered = null;
  vi.restoreAllMocks();
});

describe("a page that fails while drawing", () => {
  it("shows its error in place of the page, and the navigation and the retry still work", async () => {
    await bridgedShop();
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    offersPage.failing = true;
    rendered = await renderInDom(
      <>
        <AppRoot boot={{ kind: "running" }} />
        <DialogHost />
      </>,
    );
    const container = rendered.container;
    await waitFor(() => container.querySelector(".pos"));

    await click(find(container, ".nav-list button", "العروض")!);
    const failure = await waitFor(() => container.querySelector<HTMLElement>(".page-failure"));
    expect(failure.getAttribute("role")).toBe("alert");
    expect(failure.querySelector("h2")?.textContent).toBe("تعذّر عرض هذه الصفحة");
    expect(failure.querySelector(".error-box")?.textContent).toBe("كمية غير صحيحة");
    expect(container.querySelector(".app-shell .nav-list")).not.toBeNull();
    expect(logged).toHaveBeenCalled();

    await click(find(container, ".nav-list button", "العملاء")!);
    await waitFor(() => find(container, ".page-content .clients-page h2", "العملاء والموردين"));
    expect(container.querySelector(".page-failure")).toBeNull();

    // Coming back draws the page afresh; once it draws, the retry shows it.
    await click(find(container, ".nav-list button", "العروض")!);
    await waitFor(() => container.querySelector(".page-failure"));
    offersPage.failing = false;
    await click(buttonByText(container, "أعد المحاولة"));
    await waitFor(() => container.querySelector(".page-content .offers-page"));
  });
});
