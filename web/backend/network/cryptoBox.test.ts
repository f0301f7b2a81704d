import { describe, expect, it } from "vitest";
import { base64ToBytes, bytesToBase64, bytesToHex, constantTimeEqual, utf8Bytes } from "./bytes";
import { openBox, sealBox } from "./cryptoBox";
import {
  exportPublicKey,
  hmacBase64,
  newEcdhKeyPair,
  newTillSecret,
  sha256Hex,
  sharedKey,
} from "./cryptoKeys";

const value = { op: "ping", queued: 3, name: "كاشير ٢", list: [1, null, true] };

describe("the box", () => {
  it("opens what it sealed, with the IV in front and the 16-byte tag behind", async () => {
    const key = newTillSecret();
    const iv = Uint8Array.from({ length: 12 }, (_, i) => i + 1);
    const box = await sealBox(key, value, (n) => iv.slice(0, n));
    const bytes = base64ToBytes(box);
    expect(bytes.length).toBe(12 + utf8Bytes(JSON.stringify(value)).length + 16);
    expect([...bytes.subarray(0, 12)]).toEqual([...iv]);
    expect(await openBox(key, box)).toEqual(value);
  });

  it("draws a fresh IV for every box", async () => {
    const key = newTillSecret();
    const [a, b] = [await sealBox(key, value), await sealBox(key, value)];
    expect(base64ToBytes(a).subarray(0, 12)).not.toEqual(base64ToBytes(b).subarray(0, 12));
  });

  const flipLast = (box: string) => {
    const bytes = base64ToBytes(box);
    bytes[bytes.length - 1] ^= 1;
    return bytesToBase64(bytes);
  };

  it.each([
    ["another key", (_key: string, box: string) => [newTillSecret(), box]],
    ["a flipped last byte", (key: string, box: string) => [key, flipLast(box)]],
    ["text that is not base64", (key: string) => [key, "not base64!"]],
    ["a box shorter than its IV", (key: string) => [key, bytesToBase64(new Uint8Array(5))]],
  ])("refuses %s", async (_name, change) => {
    const key = newTillSecret();
    const [openKey, box] = change(key, await sealBox(key, value));
    await expect(openBox(openKey, box)).rejects.toThrow();
  });

  it("refuses a box whose contents are not JSON", async () => {
    const key = newTillSecret();
    const sealed = await globalThis.crypto.subtle.encrypt(
      { name: "AES-GCM", iv: new Uint8Array(12) },
      await globalThis.crypto.subtle.importKey("raw", base64ToBytes(key), "AES-GCM", false, [
        "encrypt",
      ]),
      utf8Bytes("{not json"),
    );
    const box = bytesToBase64(new Uint8Array([...new Uint8Array(12), ...new Uint8Array(sealed)]));
    await expect(openBox(key, box)).rejects.toThrow(SyntaxError);
  });
});

describe("keys and proofs", () => {
  it("hashes and signs the UTF-8 bytes of texts", async () => {
    expect(await sha256Hex("abc")).toBe(
      "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
    );
    // The HMAC-SHA-256 vector with the key "Jefe".
    const mac = await hmacBase64("Jefe", "what do ya want for nothing?");
    expect(bytesToHex(base64ToBytes(mac))).toBe(
      "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843",
    );
    expect(await sha256Hex("ربط")).toBe(await sha256Hex("ربط"));
    expect(await sha256Hex("ربط")).not.toBe(await sha256Hex("ربطا"));
  });

  it("gives both sides of a key agreement the same 32-byte key, and others another", async () => {
    const [main, till, stranger] = await Promise.all([
      newEcdhKeyPair(),
      newEcdhKeyPair(),
      newEcdhKeyPair(),
    ]);
    const [mainPub, tillPub] = [await exportPublicKey(main), await exportPublicKey(till)];
    expect(mainPub).toHaveLength(88);
    expect(base64ToBytes(mainPub)[0]).toBe(4);
    const key = await sharedKey(main, tillPub);
    expect(await sharedKey(till, mainPub)).toBe(key);
    expect(base64ToBytes(key)).toHaveLength(32);
    expect(await sharedKey(stranger, mainPub)).not.toBe(key);
  });

  it("refuses a peer key that is not a P-256 point", async () => {
    const own = await newEcdhKeyPair();
    await expect(sharedKey(own, bytesToBase64(new Uint8Array(65).fill(4)))).rejects.toThrow();
    await expect(sharedKey(own, "xyz")).rejects.toThrow();
  });

  it.each([0, 1, 2, 3, 0x8000, 0x8000 + 1, 100_000])(
    "writes %i bytes as base64 and reads them back",
    (length) => {
      const bytes = new Uint8Array(length).map((_, i) => (i * 37 + 11) & 255);
      const text = bytesToBase64(bytes);
      expect(text).toBe(Buffer.from(bytes).toString("base64"));
      expect(base64ToBytes(text)).toEqual(bytes);
    },
  );

  it("makes till secrets of 32 bytes", () => {
    expect(base64ToBytes(newTillSecret())).toHaveLength(32);
    expect(newTillSecret()).toHaveLength(44);
  });

  it.each([
    ["123456", "123456", true],
    ["123456", "123457", false],
    ["12345", "123456", false],
    ["", "", true],
  ])("compares %j with %j as %s", (a, b, equal) => {
    expect(constantTimeEqual(a, b)).toBe(equal);
  });
});
