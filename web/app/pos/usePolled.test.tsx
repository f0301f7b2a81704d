// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, expect, it } from "vitest";
import { renderInDom, type Rendered } from "../ui/testing/renderInDom";
import { usePolled } from "./usePolled";

const EVERY_MS = 60_000;

// Loads the test answers by hand, in the order they were started.
function fixture() {
  const answers: ((value: string[]) => void)[] = [];
  const load = () => new Promise<string[]>((resolve) => answers.push(resolve));
  const seen = { draws: 0, reload: () => undefined as void };
  function Probe() {
    const [value, reload] = usePolled(load, EVERY_MS, ["none"]);
    seen.draws += 1;
    seen.reload = reload;
    return <output>{value.join(",")}</output>;
  }
  const shown = () => document.querySelector("output")!.textContent;
  const answer = (at: number, value: string[]) => act(async () => answers[at]!(value));
  return { answers, seen, Probe, shown, answer };
}

let rendered: Rendered | null = null;
afterEach(async () => {
  await rendered?.unmount();
  rendered = null;
});

it("a burst of reloads while a load is out makes one more, started after the last, and shows it", async () => {
  const f = fixture();
  rendered = await renderInDom(<f.Probe />);
  expect(f.answers).toHaveLength(1);
  await act(async () => {
    f.seen.reload();
    f.seen.reload();
    f.seen.reload();
  });
  expect(f.answers).toHaveLength(1);
  await f.answer(0, ["table 1"]);
  expect(f.shown()).toBe("table 1");
  // The changes asked for meanwhile are read once, after the first answer.
  expect(f.answers).toHaveLength(2);
  await f.answer(1, ["table 1", "table 2"]);
  expect(f.shown()).toBe("table 1,table 2");
  expect(f.answers).toHaveLength(2);
});

it("an answer that reads as the one shown does not draw the screen again", async () => {
  const f = fixture();
  rendered = await renderInDom(<f.Probe />);
  await f.answer(0, ["table 1"]);
  const draws = f.seen.draws;
  await act(async () => f.seen.reload());
  await f.answer(1, ["table 1"]);
  expect(f.seen.draws).toBe(draws);
  await act(async () => f.seen.reload());
  await f.answer(2, ["table 2"]);
  expect(f.shown()).toBe("table 2");
});
