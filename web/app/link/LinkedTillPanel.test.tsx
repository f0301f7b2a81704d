// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { OpResult } from "../../backend/envelope";
import {
  bridgedShop,
  find,
  inputLabelled,
  settleBridge,
  waitFor,
  type BridgedBackend,
} from "../testing/desktopBackend";
import { DialogHost } from "../ui/dialogs/DialogHost";
import {
  buttonByText,
  click,
  renderInDom,
  typeInto,
  type Rendered,
} from "../ui/testing/renderInDom";
import { formatDateTime } from "../format/format";
import { LinkedTillPanel } from "./LinkedTillPanel";
import { LINK_CHANGED_EVENT, LINK_STATUS_EVERY_MS } from "./useLinkStatus";

import { linkStatus, LINK_START as START } from "../testing/linkStatusFixture";

let rendered: Rendered | null = null;
beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setInterval", "clearInterval", "Date"] });
  vi.setSystemTime(START);
});
afterEach(async () => {
  await settleBridge();
  await rendered?.unmount();
  rendered = null;
  vi.useRealTimers();
});

const advance = (ms: number) => act(async () => void vi.advanceTimersByTime(ms));
const ok = (data: unknown): OpResult => ({ ok: true, data }) as OpResult;

/** The link's operations answered by the test; everything else by the real backend. */
function answerLink(
  test: BridgedBackend,
  answers: Record<string, (payload: unknown) => OpResult | Promise<OpResult>>,
) {
  test.editAnswers((op, payload, result) => answers[op]?.(payload) ?? result);
}

async function openPanel(test: BridgedBackend) {
  const toasts: Array<[string, string | undefined]> = [];
  const reload = vi.fn();
  rendered = await renderInDom(
    <>
      <LinkedTillPanel notify={(text, type) => toasts.push([text, type])} reload={reload} />
      <DialogHost />
    </>,
  );
  const scope = rendered.container;
  await waitFor(() => find(scope, "h2", "هذا جهاز كاشير"));
  return {
    scope,
    toasts,
    reload,
    sent: (op: string) => test.sent.filter((call) => call.op === op),
  };
}

const fact = (scope: ParentNode, label: string) => find(scope, "li.device-fact", label);

describe("the linked till's panel", () => {
  it("shows nothing before the first status, then the link's facts, warnings and refused sales", async () => {
    const test = await bridgedShop();
    let answer: (data: OpResult) => void = () => undefined;
    answerLink(test, { "link.status": () => new Promise((resolve) => (answer = resolve)) });
    const { scope } = await (async () => {
      rendered = await renderInDom(<LinkedTillPanel notify={() => undefined} />);
      return { scope: rendered.container };
    })();
    await waitFor(() => test.sent.some((call) => call.op === "link.status"));
    expect(scope.innerHTML).toBe("");
    await act(async () =>
      answer(
        ok(
          linkStatus({
            online: false,
            away_ms: 150_000,
            pending: 2,
            problem: "لم أصل إلى الجهاز الرئيسي",
            clock_warning: true,
            rejected: 1,
            rejected_list: [{ id: "INV-9", error: "طريقة الدفع غير مدعومة", created_at: "x" }],
          }),
        ),
      ),
    );
    await waitFor(() => fact(scope, "الاتصال"));
    expect(fact(scope, "الجهاز الرئيسي")?.textContent).toBe("الجهاز الرئيسي: بقالة الأمل");
    expect(fact(scope, "هذا الجهاز")?.textContent).toBe("هذا الجهاز: كاشير الباب · الجهاز 3");
    expect(fact(scope, "الاتصال")?.textContent).toBe("الاتصال: غير متصل، آخر اتصال: منذ 2 د");
    expect(fact(scope, "الاتصال")?.className).toContain("warn");
    expect(fact(scope, "بانتظار الإرسال")?.textContent).toBe("بانتظار الإرسال: بيعتان");
    expect(fact(scope, "بانتظار الإرسال")?.className).toContain("warn");
    expect(find(scope, "p", "لم أصل إلى الجهاز الرئيسي")?.className).toContain("warn");
    expect(find(scope, "p", "ساعة هذا الجهاز تختلف")?.textContent).toContain("صحّح الساعة.");
    expect(scope.querySelector("[role=alert] li")?.textContent).toBe(
      "INV-9: طريقة الدفع غير مدعومة",
    );
  });

  it("says how many acknowledged sales the main till no longer held and this till sent again", async () => {
    const test = await bridgedShop();
    answerLink(test, { "link.status": () => ok(linkStatus({ resent: { count: 30, at: START } })) });
    const { scope } = await openPanel(test);
    const line = await waitFor(() => find(scope, "p", "لم يجد الجهاز الرئيسي"));
    expect(line.textContent).toBe(
      "لم يجد الجهاز الرئيسي 30 بيعة كان قد استلمها (رجع إلى نسخة احتياطية أقدم)، " +
        `فأرسلها هذا الجهاز من جديد، كل واحدة مرة · ${formatDateTime(new Date(START).toISOString())}`,
    );
  });

  it.each([
    ["online", linkStatus(), "الاتصال: متصل", "بانتظار الإرسال: لا شيء"],
    [
      "never reached",
      linkStatus({ online: false, last_contact: 0, main_name: "" }),
      "الاتصال: غير متصل",
      "بانتظار الإرسال: لا شيء",
    ],
  ])("reads %s", async (_name, status, connection, pending) => {
    const test = await bridgedShop();
    answerLink(test, { "link.status": () => ok(status) });
    const { scope } = await openPanel(test);
    expect(fact(scope, "الاتصال")?.textContent).toBe(connection);
    expect(fact(scope, "بانتظار الإرسال")?.textContent).toBe(pending);
    expect(fact(scope, "الجهاز الرئيسي")?.textContent).toBe(
      `الجهاز الرئيسي: ${status.main_name || "—"}`,
    );
  });

  it("asks for the status at once, every 5 s and on every link change, keeping the last one when an ask fails", async () => {
    const test = await bridgedShop();
    let current: OpResult = ok(linkStatus({ pending: 1 }));
    answerLink(test, { "link.status": () => current });
    const { scope, sent } = await openPanel(test);
    expect(sent("link.status")).toHaveLength(1);
    current = ok(linkStatus({ pending: 4 }));
    await advance(LINK_STATUS_EVERY_MS);
    await waitFor(() => fact(scope, "بانتظار الإرسال")?.textContent?.includes("4 بيعات"));
    current = ok(linkStatus({ pending: 11 }));
    await act(async () => void window.dispatchEvent(new Event(LINK_CHANGED_EVENT)));
    await waitFor(() => fact(scope, "بانتظار الإرسال")?.textContent?.includes("11 بيعة"));
    expect(sent("link.status")).toHaveLength(3);

    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    current = { ok: false, code: "INTERNAL", message: "x" } as OpResult;
    await advance(LINK_STATUS_EVERY_MS);
    await waitFor(() => sent("link.status").length === 4);
    await settleBridge();
    expect(fact(scope, "بانتظار الإرسال")?.textContent).toContain("11 بيعة");
    expect(warn).toHaveBeenCalled();
    warn.mockRestore();
  });

  it("fills the address once, keeps only six digits of a code and re-links only with six digits and an address", async () => {
    const test = await bridgedShop();
    let host = "192.168.1.20";
    const joins: unknown[] = [];
    answerLink(test, {
      "link.status": () => ok(linkStatus({ host })),
      "link.join": (payload) => {
        joins.push(payload);
        return ok({ device_no: 3, main_name: "بقالة الأمل" });
      },
    });
    const { scope, toasts } = await openPanel(test);
    const address = inputLabelled(scope, "العنوان");
    const code = inputLabelled(scope, "رمز الربط");
    const relink = buttonByText(scope, "ربط من جديد");
    await waitFor(() => address.value === "192.168.1.20:9000");
    expect(address.getAttribute("dir")).toBe("ltr");

    host = "192.168.1.77";
    await typeInto(address, "10.0.0.5");
    await advance(LINK_STATUS_EVERY_MS);
    await settleBridge();
    expect(address.value).toBe("10.0.0.5");

    await typeInto(code, "12a3b");
    expect(code.value).toBe("123");
    await typeInto(code, "12345");
    expect(relink.disabled).toBe(true);
    await typeInto(code, "١٢٣٤٥٦٧");
    expect(code.value).toBe("123456");
    expect(relink.disabled).toBe(false);
    await typeInto(address, "  ");
    expect(relink.disabled).toBe(true);
    expect(buttonByText(scope, "حفظ العنوان").disabled).toBe(true);
    await typeInto(address, "10.0.0.5");

    await click(relink);
    await waitFor(() => toasts.length === 1);
    expect(joins).toEqual([{ address: "10.0.0.5", code: "123456" }]);
    expect(toasts).toEqual([["رُبط الجهاز من جديد", "ok"]]);
    expect(code.value).toBe("");
  });

  it("saves the address, contacts the main till at once, and keeps every button off while one runs", async () => {
    const test = await bridgedShop();
    let release: () => void = () => undefined;
    const calls: Array<[string, unknown]> = [];
    answerLink(test, {
      "link.status": () => ok(linkStatus()),
      "link.setAddress": (payload) => {
        calls.push(["link.setAddress", payload]);
        return ok(linkStatus({ host: "10.0.0.5", port: 8765 }));
      },
      "link.sync": (payload) => {
        calls.push(["link.sync", payload]);
        return new Promise((resolve) => (release = () => resolve(ok(linkStatus({ pending: 2 })))));
      },
    });
    const { scope, toasts } = await openPanel(test);
    await typeInto(inputLabelled(scope, "العنوان"), " 10.0.0.5 ");
    await click(buttonByText(scope, "حفظ العنوان"));
    await waitFor(() => toasts.length === 1);
    expect(toasts).toEqual([["حُفظ العنوان", "ok"]]);

    await click(find(scope, "button", "اتصل الآن")!);
    await waitFor(() => calls.length === 2);
    const buttons = () =>
      ["اتصل الآن", "حفظ العنوان", "فك ربط هذا الجهاز"].map(
        (text) => find<HTMLButtonElement>(scope, "button", text)!.disabled,
      );
    expect(buttons()).toEqual([true, true, true]);
    await act(async () => release());
    await waitFor(() => fact(scope, "بانتظار الإرسال")?.textContent?.includes("بيعتان"));
    expect(buttons()).toEqual([false, false, false]);
    expect(calls).toEqual([
      ["link.setAddress", { address: "10.0.0.5" }],
      ["link.sync", {}],
    ]);
  });

  it("shows a failure's own words", async () => {
    const test = await bridgedShop();
    answerLink(test, {
      "link.status": () => ok(linkStatus()),
      "link.setAddress": () =>
        ({ ok: false, code: "INVALID_ADDRESS", message: "العنوان غير صالح" }) as OpResult,
    });
    const { scope, toasts } = await openPanel(test);
    await click(buttonByText(scope, "حفظ العنوان"));
    await waitFor(() => toasts.length === 1);
    expect(toasts).toEqual([["العنوان غير صالح", "err"]]);
    expect(buttonByText(scope, "حفظ العنوان").disabled).toBe(false);
  });

  it("forgets the link with pending sales only when told, and asks again when a sale arrived in between", async () => {
    const test = await bridgedShop();
    const forgets: unknown[] = [];
    answerLink(test, {
      "link.status": () => ok(linkStatus({ pending: 2 })),
      "link.forget": (payload) => {
        forgets.push(payload);
        return {
          ok: false,
          code: "QUEUE_NOT_EMPTY",
          message: "بقيت 3 بيعات لم تصل إلى الجهاز الرئيسي",
        } as OpResult;
      },
    });
    const { scope, toasts, reload } = await openPanel(test);
    await waitFor(() => fact(scope, "بانتظار الإرسال")?.textContent?.includes("بيعتان"));
    await click(buttonByText(scope, "فك ربط هذا الجهاز"));
    const dialog = await waitFor(() => document.querySelector("[role=alertdialog]"));
    expect(dialog.textContent).toContain(
      "بقيت بيعتان لم تصل إلى الجهاز الرئيسي، وفك الربط يتركها في ملف جانبي لا يصل. متابعة؟",
    );
    await click(buttonByText(dialog, "فك الربط"));
    await waitFor(() => toasts.length === 1);
    expect(forgets).toEqual([{ force: true }]);
    expect(toasts).toEqual([["وصلت بيعة جديدة الآن. أعد المحاولة", "err"]]);
    expect(reload).not.toHaveBeenCalled();
  });

  it.each([
    {
      name: "warns that forgetting drops the words on lost answers, and then forgets when told",
      outcomes: [{ request_id: "INV-4", action: "completeSaleFast", at: 0, table_no: 4 }],
      question: "في شريط الاتصال ما انقطع جوابه من الجهاز الرئيسي (عملية واحدة)، وفك الربط يمحوه",
      force: true,
    },
    {
      name: "forgets a link with nothing pending after its own question, and reloads the page",
      outcomes: [],
      question: "فك ربط هذا الجهاز؟ يعود كأنه جديد، وتبقى قاعدته في ملف جانبي.",
      force: false,
    },
  ])("$name", async ({ outcomes, question, force }) => {
    const test = await bridgedShop();
    const forgets: unknown[] = [];
    answerLink(test, {
      "link.status": () => ok(linkStatus({ outcomes })),
      "link.forget": (payload) => {
        forgets.push(payload);
        return ok({ forgotten: true, kept: "/data/dafrel-linked-1.db" });
      },
    });
    const { scope, reload } = await openPanel(test);
    await click(buttonByText(scope, "فك ربط هذا الجهاز"));
    const dialog = await waitFor(() => document.querySelector("[role=alertdialog]"));
    expect(dialog.textContent).toContain(question);
    await click(buttonByText(dialog, "فك الربط"));
    await waitFor(() => reload.mock.calls.length === 1);
    expect(forgets).toEqual([{ force }]);
  });

  it("opens the usage policy", async () => {
    const test = await bridgedShop();
    answerLink(test, { "link.status": () => ok(linkStatus()) });
    const { scope } = await openPanel(test);
    await click(buttonByText(scope, "سياسة الاستخدام"));
    const dialog = await waitFor(() => document.querySelector("[role=dialog]"));
    expect(dialog.textContent).toContain("ما هو البرنامج");
  });
});
