// The box every exchange with a linked till travels in: AES-256-GCM under a base64 key, the
// 12-byte IV in front of the ciphertext and its 16-byte tag, all as one base64 text.
import { base64ToBytes, bytesToBase64, randomBytes, utf8Bytes, type RandomSource } from "./bytes";

const IV_BYTES = 12;

function importBoxKey(key: string): Promise<CryptoKey> {
  return globalThis.crypto.subtle.importKey("raw", base64ToBytes(key), "AES-GCM", false, [
    "encrypt",
    "decrypt",
  ]);
}

/** Seals the JSON text of a value under the key. */
export async function sealBox(
  key: string,
  value: unknown,
  random: RandomSource = randomBytes,
): Promise<string> {
  const iv = random(IV_BYTES);
  const sealed = await globalThis.crypto.subtle.encrypt(
    { name: "AES-GCM", iv, tagLength: 128 },
    await importBoxKey(key),
    utf8Bytes(JSON.stringify(value)),
  );
  const box = new Uint8Array(IV_BYTES + sealed.byteLength);
  box.set(iv, 0);
  box.set(new Uint8Array(sealed), IV_BYTES);
  return bytesToBase64(box);
}

/** The value in a box; rejects on bad base64, another key, altered bytes or bad JSON. */
export async function openBox(key: string, box: string): Promise<unknown> {
  const bytes = base64ToBytes(box);
  if (bytes.length < IV_BYTES) throw new Error("box too short");
  const opened = await globalThis.crypto.subtle.decrypt(
    { name: "AES-GCM", iv: bytes.subarray(0, IV_BYTES), tagLength: 128 },
    await importBoxKey(key),
    bytes.subarray(IV_BYTES),
  );
  return JSON.parse(new TextDecoder("utf-8", { fatal: true }).decode(opened));
}
