// @vitest-environment happy-dom
// The camera overlay and the scanner hook together, with the reader replaced by a lens that
// reports the code in view every 220 ms, as the real reader does between successes.
import { act, useRef, useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ProductRecord } from "../../backend/products/productRecords";
import { renderInDom, type Rendered } from "../ui/testing/renderInDom";
import { CameraScanner } from "./CameraScanner";
import { type CameraMemory, useScanner } from "./useScanner";

const lens = vi.hoisted(() => ({
  inView: null as string | null,
  giveUp: (_error: unknown) => {},
}));
vi.mock("./barcodeReader", async (original) => ({
  ...(await original<typeof import("./barcodeReader")>()),
  startBarcodeReader: async (
    _video: HTMLVideoElement,
    onText: (text: string) => void,
    onGiveUp: (error: unknown) => void,
  ) => {
    lens.giveUp = onGiveUp;
    const timer = setInterval(() => {
      if (lens.inView) onText(lens.inView);
    }, 220);
    return { stop: () => clearInterval(timer) };
  },
}));

const TEA = { id: "t", code: "622300000017", name: "شاي", unit: "قطعة" } as ProductRecord;

function Counter({ added, failures = [] }: { added: ProductRecord[]; failures?: string[] }) {
  const memory = useRef<CameraMemory>(new Map());
  const [status, setStatus] = useState("");
  const scanner = useScanner({
    products: [TEA],
    notify: () => undefined,
    addProduct: (product) => added.push(product),
    adding: () => null,
    setSearch: () => undefined,
    openByCode: () => undefined,
    camera: { memory: memory.current, setStatus, close: () => undefined },
    cameraOpen: true,
  });
  return (
    <CameraScanner
      status={status}
      onCode={(text) => scanner.handleCode(text, true)}
      onReady={() => undefined}
      onFailure={(text) => failures.push(text)}
      onClose={() => undefined}
    />
  );
}

let rendered: Rendered | null = null;
beforeEach(() => vi.useFakeTimers());
afterEach(async () => {
  await rendered?.unmount();
  rendered = null;
  lens.inView = null;
  vi.useRealTimers();
});

const pass = (ms: number) => act(async () => vi.advanceTimersByTimeAsync(ms));

describe("a code held in front of the camera overlay", () => {
  it("is added once while in view, again after 1.5 s away, not after 1 s away", async () => {
    const added: ProductRecord[] = [];
    rendered = await renderInDom(<Counter added={added} />);
    const status = () => rendered!.container.querySelector(".pos-camera-status")?.textContent;

    lens.inView = TEA.code;
    await pass(5000);
    expect(added).toHaveLength(1);
    expect(status()).toBe("تمت إضافة شاي");

    lens.inView = null;
    await pass(1000);
    lens.inView = TEA.code;
    await pass(1000);
    expect(added).toHaveLength(1);

    lens.inView = null;
    await pass(1600);
    lens.inView = TEA.code;
    await pass(1000);
    expect(added).toHaveLength(2);
    expect(status()).toBe("تمت إضافة شاي (2)");
  });

  it("words a reader that stopped on its own, so the overlay does not stand there dead", async () => {
    const failures: string[] = [];
    rendered = await renderInDom(<Counter added={[]} failures={failures} />);
    await pass(300);
    await act(async () => lens.giveUp(new Error("the decoder broke")));
    expect(failures).toEqual(["تعذر تشغيل الكاميرا"]);
  });
});
