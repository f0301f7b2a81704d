// Every action the backend writes to the audit log has words in the audit view: the writers are
// read from the sources, so a new action without a label fails here.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { AUDIT_ACTION_LABELS } from "./auditLabels";

const BACKEND = join(__dirname, "../../backend");
// Writers whose action is a variable: the values it can hold.
const VARIABLE_ACTIONS: Record<string, string[]> = {
  "clients/clientActions.ts": ["debt", "payment"],
};

function sourceFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

function writtenActions(): { actions: Set<string>; unread: string[] } {
  const actions = new Set<string>();
  const unread: string[] = [];
  for (const path of sourceFiles(BACKEND)) {
    const relative = path.slice(BACKEND.length + 1);
    const text = readFileSync(path, "utf8");
    for (const call of text.matchAll(/writeAudit\(\s*[^,]+,\s*([^,]+),/g)) {
      const argument = call[1].trim();
      if (argument.startsWith("action:")) continue; // the writer's own signature
      const literals = [...argument.matchAll(/"([a-z_]+)"/g)].map((match) => match[1]);
      const variable = VARIABLE_ACTIONS[relative];
      if (literals.length > 0 && /^[\w\s"?:=.]+$/.test(argument)) {
        // A literal, or a choice between literals (the first literal of `a ? "x" : "y"` is x).
        for (const literal of argument.includes("?") ? literals.slice(-2) : literals)
          actions.add(literal);
      } else if (variable) {
        variable.forEach((action) => actions.add(action));
      } else {
        unread.push(`${relative}: ${argument}`);
      }
    }
  }
  return { actions, unread };
}

describe("the audit view's labels", () => {
  it("cover every action the backend writes", () => {
    const { actions, unread } = writtenActions();
    expect(unread).toEqual([]);
    expect(actions.size).toBeGreaterThan(30);
    expect([...actions].filter((action) => !Object.hasOwn(AUDIT_ACTION_LABELS, action))).toEqual(
      [],
    );
  });
});
