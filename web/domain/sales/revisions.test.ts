import { describe, expect, it } from "vitest";
import { nextRevision } from "./revisions";

describe("nextRevision", () => {
  it.each<
    [string, string, Record<string, unknown>, { root: string; revision: number; id: string }]
  >([
    [
      "a first version",
      "INV-1001-K3Z",
      {},
      { root: "INV-1001-K3Z", revision: 2, id: "INV-1001-K3Z-2" },
    ],
    [
      "a second version",
      "INV-1001-K3Z-2",
      { amend_root: "INV-1001-K3Z", revision: 2 },
      { root: "INV-1001-K3Z", revision: 3, id: "INV-1001-K3Z-3" },
    ],
    [
      "a version with a broken revision key",
      "INV-7-2",
      { amend_root: "INV-7", revision: "2" },
      { root: "INV-7", revision: 2, id: "INV-7-2" },
    ],
    [
      "a version with an empty root",
      "INV-9",
      { amend_root: "", revision: 0 },
      { root: "INV-9", revision: 2, id: "INV-9-2" },
    ],
  ])("numbers the revision of %s", (_case, id, extra, expected) => {
    expect(nextRevision(id, extra)).toEqual(expected);
  });
});
