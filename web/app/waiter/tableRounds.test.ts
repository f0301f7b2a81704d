// @vitest-environment happy-dom
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import {
  changeDraft,
  draftsReady,
  readDraft,
  sendTable,
  subscribeTableRounds,
  tableRound,
} from "./tableRounds";
import {
  addProduct,
  DRAFT_KEY_PREFIX,
  draftText,
  parseDraft,
  type MenuProduct,
} from "./waiterDraft";
import { eventually } from "../../test/eventually";

const juice: MenuProduct = { id: "P4", name: "عصير", price: 400, unit: "قطعة" };
const fattoush: MenuProduct = { id: "P5", name: "فتوش", price: 700, unit: "قطعة" };
const answered = () => Response.json({ order: null, round: 1, duplicate: false });

let release: (response: Response) => void = () => undefined;
beforeEach(() => {
  localStorage.clear();
  vi.stubGlobal(
    "fetch",
    vi.fn(() => new Promise<Response>((resolve) => (release = resolve))),
  );
});
afterEach(() => vi.unstubAllGlobals());

// Another tab of the phone writes the same storage; this page hears of it by a storage event.
async function otherTabChanges(tableNo: number, change: (text: string | null) => string | null) {
  const key = DRAFT_KEY_PREFIX + tableNo;
  const text = change(localStorage.getItem(key));
  if (text === null) localStorage.removeItem(key);
  else localStorage.setItem(key, text);
  window.dispatchEvent(new StorageEvent("storage", { key }));
  await eventually(() => expect(draftText(readDraft(tableNo))).toBe(draftText(parseDraft(text))));
}

it("keeps what another tab added to the table while its send was out, and shows the change", async () => {
  const heard = vi.fn();
  const stop = subscribeTableRounds(heard);
  await draftsReady();
  await changeDraft(6, (draft) => addProduct(addProduct(draft, juice, []), juice, []));
  const sending = sendTable(6);
  await eventually(() => expect(fetch).toHaveBeenCalled());
  expect(tableRound(6)).toMatchObject({ sending: true, draft: { lines: [] } });
  expect(tableRound(6).draft.unsent?.lines.map((line) => line.qty)).toEqual([2]);

  await otherTabChanges(6, (text) => draftText(addProduct(parseDraft(text), fattoush, [])));
  expect(heard).toHaveBeenCalled();
  expect(tableRound(6).draft.lines.map((line) => line.name)).toEqual(["فتوش"]);

  release(answered());
  expect(await sending).toMatchObject({ kind: "sent", tableNo: 6, draftLeft: true });
  const left = readDraft(6);
  expect(left.unsent).toBeUndefined();
  expect(left.lines.map((line) => [line.name, line.qty])).toEqual([["فتوش", 1]]);
  expect(tableRound(6)).toMatchObject({ sending: false, failed: false });
  stop();
});

it("takes a second press of a table whose send is out as nothing", async () => {
  await changeDraft(7, (draft) => addProduct(draft, juice, []));
  const first = sendTable(7);
  expect(await sendTable(7)).toEqual({ kind: "failed" });
  await eventually(() => expect(fetch).toHaveBeenCalledTimes(1));
  release(answered());
  expect((await first).kind).toBe("sent");
});

it("a round another tab sent meanwhile is not sent again, and a screen's state is one object until it changes", async () => {
  await changeDraft(8, (draft) => addProduct(draft, juice, []));
  const seen = tableRound(8);
  expect(tableRound(8)).toBe(seen);
  await otherTabChanges(8, () => null);
  expect(tableRound(8)).not.toBe(seen);
  expect(tableRound(8).draft.lines).toEqual([]);
  expect(await sendTable(8)).toEqual({ kind: "failed" });
  expect(fetch).not.toHaveBeenCalled();
});
