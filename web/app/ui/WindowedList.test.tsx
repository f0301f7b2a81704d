// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { renderInDom, type Rendered } from "./testing/renderInDom";
import { WindowedList } from "./WindowedList";

interface Item {
  id: string;
  name: string;
}

const ITEMS: Item[] = Array.from({ length: 50_000 }, (_, k) => ({
  id: `P${k}`,
  name: `صنف ${k}`,
}));
const ROW_PX = 50;
// The page has no layout here: the box counts as 600 px tall and every row as ROW_PX.
const VIEW_ROWS = 600 / ROW_PX;

let rendered: Rendered | null = null;
afterEach(async () => {
  await rendered?.unmount();
  rendered = null;
});

function list(
  items: readonly Item[],
  extra: { table?: boolean; startKey?: string; resetKey?: string } = {},
) {
  return (
    <WindowedList
      items={items}
      itemKey={(item) => item.id}
      rowHeight={ROW_PX}
      label="الأصناف"
      rowClassName="row"
      startKey={extra.startKey}
      resetKey={extra.resetKey}
      table={
        extra.table
          ? {
              columns: 2,
              head: (
                <tr>
                  <th>الاسم</th>
                  <th />
                </tr>
              ),
            }
          : undefined
      }
      renderRow={(item) =>
        extra.table ? (
          <>
            <td>{item.name}</td>
            <td>
              <button type="button">{`تعديل ${item.name}`}</button>
            </td>
          </>
        ) : (
          <button type="button">{`تعديل ${item.name}`}</button>
        )
      }
    />
  );
}

const drawn = (page: HTMLElement) =>
  [...page.querySelectorAll<HTMLElement>(".row")].map((row) => row.dataset.rowKey);
const gaps = (page: HTMLElement) =>
  [...page.querySelectorAll<HTMLElement>(".windowed-gap")].map((gap) =>
    parseFloat((gap.firstElementChild as HTMLElement | null)?.style.height || gap.style.height),
  );

async function scrollTo(page: HTMLElement, top: number) {
  const box = page.querySelector<HTMLElement>(".windowed-list")!;
  await act(async () => {
    box.scrollTop = top;
    box.dispatchEvent(new Event("scroll"));
  });
}

const keys = (from: number, to: number) =>
  Array.from({ length: to - from }, (_, k) => `P${from + k}`);

describe("the windowed list", () => {
  it.each([
    ["a list", false],
    ["a table", true],
  ])(
    "as %s draws the rows in view and a few around them, and the right ones after a scroll",
    async (_kind, table) => {
      rendered = await renderInDom(list(ITEMS, { table }));
      const page = rendered.container;
      // The view's rows, the one cut by its edge and 8 beyond it; a gap for the rest.
      expect(drawn(page)).toEqual(keys(0, VIEW_ROWS + 1 + 8));
      expect(gaps(page)).toEqual([(50_000 - VIEW_ROWS - 9) * ROW_PX]);

      await scrollTo(page, 31_234 * ROW_PX);
      expect(drawn(page)).toEqual(keys(31_234 - 8, 31_234 + VIEW_ROWS + 1 + 8));
      expect(gaps(page)).toEqual([
        (31_234 - 8) * ROW_PX,
        (50_000 - 31_234 - VIEW_ROWS - 9) * ROW_PX,
      ]);
      const row = page.querySelector<HTMLElement>('[data-row-key="P31234"]')!;
      expect(row.textContent).toContain("تعديل صنف 31234");
      if (table) expect(row.getAttribute("aria-rowindex")).toBe("31236");
      else expect(row.getAttribute("aria-posinset")).toBe("31235");

      await scrollTo(page, 60_000 * ROW_PX);
      expect(drawn(page).at(-1)).toBe("P49999");
    },
  );

  it("keeps the focused row drawn while it is scrolled away, then lets it go once the focus leaves", async () => {
    rendered = await renderInDom(list(ITEMS));
    const page = rendered.container;
    const button = page.querySelector<HTMLElement>('[data-row-key="P3"] button')!;
    await act(async () => button.focus());
    await scrollTo(page, 20_000 * ROW_PX);
    expect(drawn(page)).toEqual(["P3", ...keys(20_000 - 8, 20_000 + VIEW_ROWS + 1 + 8)]);
    expect(document.activeElement).toBe(button);
    expect(gaps(page)).toEqual([
      3 * ROW_PX,
      (20_000 - 8 - 4) * ROW_PX,
      (50_000 - 20_000 - VIEW_ROWS - 9) * ROW_PX,
    ]);

    await act(async () => button.blur());
    expect(drawn(page)).toEqual(keys(20_000 - 8, 20_000 + VIEW_ROWS + 1 + 8));
  });

  it("opens scrolled to the row asked for, and starts again from the top for a new list", async () => {
    rendered = await renderInDom(list(ITEMS, { startKey: "P45000" }));
    const page = rendered.container;
    expect(drawn(page)).toContain("P45000");
    expect(drawn(page)).not.toContain("P0");

    const few = ITEMS.filter((item) => item.name.endsWith("7777"));
    await rendered.rerender(list(few, { startKey: "P45000", resetKey: "7777" }));
    expect(drawn(page)).toEqual(few.map((item) => item.id));
    expect(gaps(page)).toEqual([]);
  });
});
