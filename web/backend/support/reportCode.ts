// The report as one pasteable code, compressed by the engine's own raw-deflate stream.

export const REPORT_CODE_PREFIX = "DFR1.";

async function deflateRaw(bytes: Uint8Array<ArrayBuffer>): Promise<Uint8Array> {
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream("deflate-raw"));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

function base64Url(bytes: Uint8Array): string {
  let binary = "";
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

export async function encodeReport(report: unknown): Promise<string> {
  const json = new TextEncoder().encode(JSON.stringify(report));
  return REPORT_CODE_PREFIX + base64Url(await deflateRaw(json));
}
