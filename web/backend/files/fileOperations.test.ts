import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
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
    // A file name holds 255 bytes: 62 four-byte characters and 83 three-byte ones, with ".pdf".
    [
      "120 four-byte characters cut to the bytes a file name holds",
      { kind: "pdf", name: "\u{1F600}".repeat(120) },
      `${"\u{1F600}".repeat(62)}.pdf`,
    ],
    [
      "120 three-byte characters cut to the bytes a file name holds",
      { kind: "pdf", name: "漢".repeat(120) },
      `${"漢".repeat(83)}.pdf`,
    ],
    [
      "a cut that never splits a character",
      { kind: "csv", name: "ab" + "\u{1F600}".repeat(70) },
      `ab${"\u{1F600}".repeat(62)}.csv`,
    ],
    [
      "a direction control left out, so the date and extension read in order",
      { kind: "pdf", name: "كشف حساب سامر \u202E0001 ل.س 2026-12-14" },
      "كشف حساب سامر 0001 ل.س 2026-12-14.pdf",
    ],
    [
      "every direction control left out",
      { kind: "png", name: "\u202Aa\u202Bb\u202Cc\u202Dd\u202Ee\u2066f\u2067g\u2068h\u2069" },
      "abcdefgh.png",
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

describe("a write the host fails", () => {
  const root = mkdtempSync(join(tmpdir(), "dafrel-save-"));
  afterAll(() => rmSync(root, { recursive: true, force: true }));
  writeFileSync(join(root, "a-file"), "");

  it.each([
    ["a save folder that is gone", "gone", "الملف أو المجلد غير موجود (os error 2)"],
    ["a save folder that is a file", "a-file", "Not a directory (os error 20)"],
  ])("answers %s with the host's text", async (_case, folder, hostText) => {
    const saveDir = join(root, folder);
    const test = await startSetUpBackend(
      {},
      { driver: startHostDriver({ env: { DAFREL_SAVE_DIR: saveDir } }) },
    );
    await expect(
      test.invoke("files.save", { kind: "pdf", name: "كشف", base64: base64Of(PDF_BYTES) }),
    ).resolves.toEqual({ ok: false, code: "SAVE_FAILED", message: hostText });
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
