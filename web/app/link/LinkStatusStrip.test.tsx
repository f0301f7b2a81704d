// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from "vitest";
import { PosFooter } from "../pos/PosFooter";
import { linkStatus } from "../testing/linkStatusFixture";
import { renderInDom, type Rendered } from "../ui/testing/renderInDom";

let rendered: Rendered | null = null;
afterEach(async () => {
  await rendered?.unmount();
  rendered = null;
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
