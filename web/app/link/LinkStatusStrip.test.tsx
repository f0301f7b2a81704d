// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from "vitest";
import type { AwaitedOutcome } from "../../backend/link/linkStatus";
import { PosFooter } from "../pos/PosFooter";
import { waitFor } from "../testing/desktopBackend";
import { linkStatus } from "../testing/linkStatusFixture";
import { buttonByText, click, renderInDom, type Rendered } from "../ui/testing/renderInDom";

let rendered: Rendered | null = null;
afterEach(async () => {
  await rendered?.unmount();
  rendered = null;
  vi.unstubAllGlobals();
});

const revoked = linkStatus({ online: false, revoked: true, pending: 2 });

describe("the link strip in a linked till's footer", () => {
  it.each([
    ["online", linkStatus(), [["متصل بالجهاز الرئيسي", false]]],
    [
      "online with pending",
      linkStatus({ pending: 1 }),
      [["متصل بالجهاز الرئيسي · بيعة واحدة تصل الآن", false]],
    ],
    ["offline", linkStatus({ online: false }), [["غير متصل بالجهاز الرئيسي · البيع يعمل", true]]],
    [
      "offline with pending",
      linkStatus({ online: false, pending: 12 }),
      [["غير متصل بالجهاز الرئيسي · البيع يعمل · 12 بيعة محفوظة هنا وتصل حين يعود", true]],
    ],
    ["revoked", revoked, [["أُلغي ربط هذا الجهاز", true]]],
    [
      "with refused sales and a wrong clock",
      linkStatus({ rejected: 3, clock_warning: true }),
      [
        ["متصل بالجهاز الرئيسي", false],
        ["3 بيعات لم تُقبل. اطلب صاحب المحل", true],
        ["ساعة هذا الجهاز تختلف عن الجهاز الرئيسي", true],
      ],
    ],
  ])("reads %s", async (_name, status, lines) => {
    rendered = await renderInDom(
      <PosFooter
        mainTill={false}
        link={status}
        todayCount={0}
        backup={null}
        onShortcuts={() => undefined}
        onPreviousInvoice={() => undefined}
      />,
    );
    const spans = [...rendered.container.querySelectorAll("footer > span")].filter(
      (span) => !span.textContent?.startsWith("فواتير اليوم"),
    );
    expect(
      spans.map((span) => [span.textContent?.trim(), span.classList.contains("pos-foot-warn")]),
    ).toEqual(lines);
    expect(rendered.container.querySelector(".link-offline") !== null).toBe(
      !status.online && !status.revoked,
    );
  });

  it("is not on the main till", async () => {
    rendered = await renderInDom(
      <PosFooter
        mainTill
        link={linkStatus()}
        todayCount={0}
        backup={null}
        onShortcuts={() => undefined}
        onPreviousInvoice={() => undefined}
      />,
    );
    expect(rendered.container.textContent).not.toContain("الجهاز الرئيسي");
  });
});

describe("changes whose answer was lost, in the strip", () => {
  const paid = { ok: true, duplicate: true, invoice: { id: "INV-9", number: 1005, total: 12000 } };
  const awaited = (fields: Partial<AwaitedOutcome>): AwaitedOutcome => ({
    request_id: "R",
    action: "completeSaleFast",
    at: 0,
    ...fields,
  });

  it.each<[string, AwaitedOutcome, string, string[]]>([
    [
      "a table's payment not known yet",
      awaited({ table_no: 4 }),
      "طاولة 4: لا نعرف بعد هل دُفعت. تظهر النتيجة هنا حين يعود الاتصال",
      [],
    ],
    [
      "a table's payment the main till stored",
      awaited({ table_no: 4, result: { done: true, data: paid } }),
      "طاولة 4 دُفعت على الجهاز الرئيسي: فاتورة 1005 · 12,000 ل.س",
      ["اطبع الإيصال", "حسنًا"],
    ],
    [
      "a payment whose table the main till's invoice names",
      awaited({ result: { done: true, data: { invoice: { ...paid.invoice, table_no: 6 } } } }),
      "طاولة 6 دُفعت على الجهاز الرئيسي: فاتورة 1005 · 12,000 ل.س",
      ["اطبع الإيصال", "حسنًا"],
    ],
    [
      "a table's payment never made",
      awaited({ table_no: 4, result: { done: false } }),
      "طاولة 4 لم تُدفع: لم يصل الدفع إلى الجهاز الرئيسي. ادفعها من جديد",
      ["حسنًا"],
    ],
    [
      "an amendment with money back",
      awaited({
        action: "amendInvoice",
        result: {
          done: true,
          data: { invoice: { id: "INV-8-2", number: 1009, total: 40 }, difference: -80 },
        },
      }),
      "عُدّلت الفاتورة 1009 على الجهاز الرئيسي: يُردّ للزبون 80 ل.س",
      ["اطبع الإيصال", "حسنًا"],
    ],
    [
      "an amendment the customer pays for",
      awaited({
        action: "amendInvoice",
        result: {
          done: true,
          data: { invoice: { id: "X", number: 7, total: 90 }, difference: 30 },
        },
      }),
      "عُدّلت الفاتورة 7 على الجهاز الرئيسي: يدفع الزبون 30 ل.س",
      ["اطبع الإيصال", "حسنًا"],
    ],
    [
      "a payment that never came to a table another invoice paid",
      awaited({
        table_no: 4,
        result: {
          done: false,
          held: { table: { status: "paid", invoice: { id: "INV-B", number: 1001, total: 80 } } },
        },
      }),
      "طاولة 4 دُفعت بفاتورة أخرى: فاتورة 1001 · 80 ل.س. دفعك هذا لم يصل، فلا تدفعها من جديد",
      ["حسنًا"],
    ],
    [
      "a payment that never came to a table cancelled since",
      awaited({ table_no: 4, result: { done: false, held: { table: { status: "cancelled" } } } }),
      "طاولة 4 لم تُدفع: أُلغي طلبها على الجهاز الرئيسي، ودفعك لم يصل",
      ["حسنًا"],
    ],
    [
      "an amendment that never came to an invoice changed since",
      awaited({
        action: "amendInvoice",
        result: { done: false, held: { invoice: { status: "void", number: 1009 } } },
      }),
      "لم يُحفظ تعديلك: الفاتورة 1009 عُدّلت أو أُلغيت من قبل على الجهاز الرئيسي. انظرها هناك",
      ["حسنًا"],
    ],
    [
      "a payment an older main till cannot tell about",
      awaited({ table_no: 4, result: { done: false, cannot_tell: true } }),
      "طاولة 4: الجهاز الرئيسي لا يجيب هل دُفعت. انظر الطاولة وفواتيره عليه قبل أن تدفعها من جديد",
      ["حسنًا"],
    ],
    [
      "an amendment an older main till cannot tell about",
      awaited({ action: "amendInvoice", result: { done: false, cannot_tell: true } }),
      "تعديل الفاتورة: الجهاز الرئيسي لا يجيب هل حُفظ. انظر الفاتورة في فواتيره قبل أن تعدّلها من جديد",
      ["حسنًا"],
    ],
  ])("reads %s", async (_name, outcome, text, buttons) => {
    rendered = await renderInDom(
      <PosFooter
        mainTill={false}
        link={linkStatus({ outcomes: [outcome] })}
        todayCount={0}
        backup={null}
        onShortcuts={() => undefined}
        onPreviousInvoice={() => undefined}
      />,
    );
    const shown = rendered.container.querySelector(".link-outcome")!;
    const labels = [...shown.querySelectorAll("button")].map((button) => button.textContent);
    expect(labels).toEqual(buttons);
    expect(shown.textContent).toBe(text + buttons.join(""));
  });

  it("prints the receipt and puts the line away through the operations", async () => {
    const invoke = vi.fn(async () => ({ ok: true, data: null }));
    vi.stubGlobal("dafrelDesktop", { invoke });
    rendered = await renderInDom(
      <PosFooter
        mainTill={false}
        link={linkStatus({
          outcomes: [awaited({ request_id: "INV-9", result: { done: true, data: paid } })],
        })}
        todayCount={0}
        backup={null}
        onShortcuts={() => undefined}
        onPreviousInvoice={() => undefined}
      />,
    );
    await click(buttonByText(rendered.container, "اطبع الإيصال"));
    await click(buttonByText(rendered.container, "حسنًا"));
    expect(invoke.mock.calls).toEqual([
      ["print.invoice", { invoice_id: "INV-9" }],
      ["link.dismissOutcome", { request_id: "INV-9" }],
    ]);

    invoke.mockResolvedValueOnce({ ok: false, code: "NO_PRINTER", message: "لا طابعة" } as never);
    await click(buttonByText(rendered.container, "اطبع الإيصال"));
    await waitFor(() => rendered!.container.querySelector(".link-outcome-failure"));
    expect(rendered.container.querySelector(".link-outcome-failure")?.textContent).toBe("لا طابعة");
  });
});
