import { describe, expect, it } from "vitest";
import { costChangesAuditDetail } from "./costChanges";

const change = (n: number) => ({
  id: `D${n}`,
  name: `طبق ${n}`,
  old_cost_minor: n * 100,
  new_cost_minor: n * 100 + 5,
});

describe("costChangesAuditDetail", () => {
  it.each<[number, string]>([
    [1, "سعر صرف جديد: طبق 1"],
    [6, "سعر صرف جديد: طبق 1، طبق 2، طبق 3، طبق 4، طبق 5، طبق 6"],
    [8, "سعر صرف جديد: طبق 1، طبق 2، طبق 3، طبق 4، طبق 5، طبق 6 و2 غيرها"],
  ])("names at most six of %i changes and lists them all", (count, reason) => {
    const changes = Array.from({ length: count }, (_, i) => change(i + 1));
    const detail = costChangesAuditDetail(changes, "سعر صرف جديد");
    expect(detail.reason).toBe(reason);
    expect(detail.changes).toEqual(
      changes.map(({ id, old_cost_minor, new_cost_minor }) => ({
        id,
        old_cost_minor,
        new_cost_minor,
      })),
    );
  });
});
