// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { bridgedShop, find, inputLabelled, settleBridge, waitFor } from "../testing/desktopBackend";
import { DialogHost } from "../ui/dialogs/DialogHost";
import {
  buttonByText,
  click,
  renderInDom,
  type Rendered,
  typeInto,
} from "../ui/testing/renderInDom";
import { DevicePanel } from "../settings/DevicePanel";

let rendered: Rendered | null = null;
afterEach(async () => {
  await settleBridge();
  await rendered?.unmount();
  rendered = null;
});

async function showUsers() {
  const toasts: Array<[string, string]> = [];
  rendered = await renderInDom(
    <>
      <DevicePanel notify={(text, type = "ok") => toasts.push([text, type])} reload={() => {}} />
      <DialogHost />
    </>,
  );
  const container = rendered.container;
  await waitFor(() => container.querySelector(".mini-row"));
  return { container, toasts };
}

const rows = (scope: ParentNode) =>
  [...scope.querySelectorAll(".mini-row")].map((row) => row.querySelector("strong")?.textContent);

describe("the users section of the device panel", () => {
  it("adds a cashier, empties the form and lists them", async () => {
    const test = await bridgedShop();
    const { container, toasts } = await showUsers();
    await typeInto(inputLabelled(container, "اسم الكاشير"), "رنا");
    await typeInto(inputLabelled(container, "رمز الدخول"), "43a21");
    await click(buttonByText(container, "إضافة كاشير"));
    await waitFor(() => rows(container).length === 2);
    expect(rows(container)).toEqual(["سامر", "رنا"]);
    expect(toasts).toEqual([["تمت إضافة الكاشير", "ok"]]);
    expect(inputLabelled(container, "اسم الكاشير").value).toBe("");
    const cashiers = await test.query<{ name: string; role: string }>(
      "SELECT name, role FROM users WHERE role = 'cashier'",
    );
    expect(cashiers).toEqual([{ name: "رنا", role: "cashier" }]);
  });

  it("changes a PIN through the prompt, does nothing when cancelled, and shows a refused PIN", async () => {
    const test = await bridgedShop();
    const { container, toasts } = await showUsers();
    const answerPrompt = async (text: string | null) => {
      await click(find(container, "button", "تغيير الرمز")!);
      const layer = await waitFor(() => document.querySelector<HTMLElement>(".modal-layer"));
      expect(layer.textContent).toContain("الرمز الجديد لـسامر (4–6 أرقام)");
      if (text === null) await click(buttonByText(layer, "إلغاء"));
      else {
        await typeInto(layer.querySelector("input")!, text);
        await click(buttonByText(layer, "موافق"));
      }
      await act(async () => undefined);
    };

    await answerPrompt(null);
    expect(toasts).toEqual([]);
    await answerPrompt(" 12 ");
    await waitFor(() => toasts.length === 1);
    expect(toasts[0][1]).toBe("err");
    await answerPrompt(" 9876 ");
    await waitFor(() => toasts.length === 2);
    expect(toasts[1]).toEqual(["تغيّر رمز سامر", "ok"]);
    await test.call("auth.logout", {});
    await expect(
      test.call("auth.login", { user_id: test.ownerId, pin: "9876" }),
    ).resolves.toMatchObject({ name: "سامر" });
  });
});
