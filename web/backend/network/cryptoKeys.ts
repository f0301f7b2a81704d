// Hashes, proofs and the key agreement of a till's pairing, on the platform's WebCrypto.
import {
  base64ToBytes,
  bytesToBase64,
  bytesToHex,
  randomBytes,
  utf8Bytes,
  type RandomSource,
} from "./bytes";

const subtle = () => globalThis.crypto.subtle;
const P256 = { name: "ECDH", namedCurve: "P-256" } as const;

/** Hex of the SHA-256 of the text's UTF-8 bytes. */
export async function sha256Hex(text: string): Promise<string> {
  return bytesToHex(new Uint8Array(await subtle().digest("SHA-256", utf8Bytes(text))));
}

/** HMAC-SHA-256 keyed by the key text's UTF-8 bytes, as base64. */
export async function hmacBase64(key: string, message: string): Promise<string> {
  const hmacKey = await subtle().importKey(
    "raw",
    utf8Bytes(key),
    { name: "HMAC", hash: "SHA-256" },
    false,
    ["sign"],
  );
  return bytesToBase64(new Uint8Array(await subtle().sign("HMAC", hmacKey, utf8Bytes(message))));
}

/** A till's box key: base64 of 32 random bytes. */
export function newTillSecret(random: RandomSource = randomBytes): string {
  return bytesToBase64(random(32));
}

/** The private key cannot be exported; it only derives bits. */
export function newEcdhKeyPair(): Promise<CryptoKeyPair> {
  return subtle().generateKey(P256, false, ["deriveBits"]);
}

/** The raw uncompressed public point (65 bytes) as base64. */
export async function exportPublicKey(pair: CryptoKeyPair): Promise<string> {
  return bytesToBase64(new Uint8Array(await subtle().exportKey("raw", pair.publicKey)));
}

/** The pairing box's key: SHA-256 of the 32 ECDH bytes, as base64. Rejects a peer key that is not a P-256 point. */
export async function sharedKey(own: CryptoKeyPair, peerPublic: string): Promise<string> {
  const peer = await subtle().importKey("raw", base64ToBytes(peerPublic), P256, false, []);
  const bits = await subtle().deriveBits({ name: "ECDH", public: peer }, own.privateKey, 256);
  return bytesToBase64(new Uint8Array(await subtle().digest("SHA-256", bits)));
}
