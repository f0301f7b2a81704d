import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startHostDriver } from "../../test/hostDriver";
import { startSetUpBackend, type TestBackend } from "../testing/backendHarness";
import { MAX_SAVED_BYTES, saveRequestOf } from "./saveRequest";

const base64Of = (bytes: Uint8Array) => Buffer.from(bytes).toString("base64");
const PDF_BYTES = new Uint8Array([37, 80, 68, 70, 45]);

describe("files.save into the fixed save folder", () => {
  const saveDir = mkdtempSync(join(tmpdir(), "dafrel-save-"));
  let test: TestBackend;
  beforeAll(async () => {
    test = await startSetUpBackend(
      {},
      { driver: startHostDriver({ env: { DAFREL_SAVE_DIR: saveDir } }), forWholeFile: true },
    );
  });
  afterAll(() => rmSync(saveDir, { recursive: true, force: true }));

  const save = (payload: Record<string, unknown>) => test.invoke("files.save", payload);

  it.each([
    [
      "a slash and a colon become spaces",
      { kind: "pdf", name: "كشف/أحمد:آذار" },
      "كشف أحمد آذار.pdf",
    ],
    ["an empty name", { kind: "pdf", name: "" }, "كشف حساب.pdf"],
    ["no kind saves a PDF", { name: "ملصقات الأصناف" }, "ملصقات الأصناف.pdf"],
    ["an image", { kind: "png", name: "كشف حساب سامر" }, "كشف حساب سامر.png"],
    ["a table", { kind: "csv", name: "dafrel-invoices-2026-03" }, "dafrel-invoices-2026-03.csv"],
    ["only forbidden characters", { kind: "pdf", name: '<>|*?"\\\u0007' }, "كشف حساب.pdf"],
    [
      "a name cut to 120 characters",
      { kind: "png", name: "ب".repeat(130) },
      `${"ب".repeat(120)}.png`,
    ],
  ])("names the file: %s", async (_case, payload, fileName) => {
    const { bytes = [...PDF_BYTES], ...rest } = payload as typeof payload & { bytes?: number[] };
    const answer = await save({ ...rest, base64: base64Of(new Uint8Array(bytes)) });
    expect(answer).toEqual({ ok: true, data: { path: join(saveDir, fileName) } });
    expect([...readFileSync(join(saveDir, fileName))]).toEqual(bytes);
  });

  it("refuses an empty file, writing nothing", async () => {
    const refusal = { ok: false, code: "INVALID", message: "الملف فارغ أو كبير جدًا" };
    await expect(save({ name: "فارغ", base64: "" })).resolves.toEqual(refusal);
    await expect(save({ name: "فارغ" })).resolves.toEqual(refusal);
    expect(readdirSync(saveDir)).not.toContain("فارغ.pdf");
  });

  it.each([["%%%%"], ["JVBERi0"], ["JVB=Ri0="], ["JVBE\nRi0="]])(
    "fails the text %j, which is no base64, as an unexpected error",
    async (text) => {
      await expect(save({ name: "x", base64: text })).resolves.toMatchObject({
        ok: false,
        code: "INTERNAL",
      });
    },
  );

  it("refuses everyone before sign-in", async () => {
    await test.call("auth.logout", {});
    await expect(save({ name: "x", base64: base64Of(PDF_BYTES) })).resolves.toEqual({
      ok: false,
      code: "NOT_SIGNED_IN",
      message: "سجّل الدخول أولًا",
    });
  });
});

describe("the size limit of a saved file", () => {
  // Checked where the text is decoded; 50 MiB through the test's stdio host takes half a minute.
  it("accepts exactly 52,428,800 bytes and refuses one more", () => {
    const largest = saveRequestOf({ base64: base64Of(new Uint8Array(MAX_SAVED_BYTES).fill(7)) });
    expect(largest.bytes.length).toBe(52_428_800);
    expect(largest.bytes.every((byte) => byte === 7)).toBe(true);
    expect(() => saveRequestOf({ base64: base64Of(new Uint8Array(MAX_SAVED_BYTES + 1)) })).toThrow(
      expect.objectContaining({ code: "INVALID", message: "الملف فارغ أو كبير جدًا" }),
    );
  }, 120_000); // two 50 MiB texts: seconds on a quiet machine, much longer on a loaded one
});
