// The one way a tablet talks to the cash desk: same origin, JSON both ways, the bearer token,
// and every failure as a LanError with a code the screens can act on.
import { readLanToken } from "./lanToken";

export const OFFLINE_MESSAGE =
  "لا اتصال بكمبيوتر الكاشير. تأكد أن الجهاز على وايفاي المطعم وأن Dafrel مفتوح على الكمبيوتر";

export class LanError extends Error {
  readonly code: string;
  readonly status: number;
  constructor(code: string, message: string, status: number) {
    super(message);
    this.name = "LanError";
    this.code = code;
    this.status = status;
  }
}

export interface TabletFetchOptions {
  method?: string;
  body?: unknown;
}

export async function tabletFetch<T = unknown>(
  path: string,
  options: TabletFetchOptions = {},
): Promise<T> {
  const token = readLanToken();
  const headers: Record<string, string> = { "Content-Type": "application/json" };
  if (token) headers.Authorization = `Bearer ${token}`;
  let response: Response;
  try {
    response = await fetch(path, {
      method: options.method ?? "GET",
      headers,
      body: options.body === undefined ? undefined : JSON.stringify(options.body),
      cache: "no-store",
    });
  } catch {
    throw new LanError("OFFLINE", OFFLINE_MESSAGE, 0);
  }
  let parsed: unknown = {};
  try {
    parsed = JSON.parse(await response.text());
  } catch {
    parsed = {};
  }
  if (!response.ok) {
    const body = (parsed ?? {}) as { code?: unknown; message?: unknown };
    throw new LanError(
      typeof body.code === "string" && body.code ? body.code : "ERROR",
      typeof body.message === "string" && body.message ? body.message : "تعذّر تنفيذ الطلب",
      response.status,
    );
  }
  return parsed as T;
}

export function lanErrorOf(error: unknown): { code: string; message: string } {
  if (error instanceof LanError) return { code: error.code, message: error.message };
  return { code: "ERROR", message: "تعذّر تنفيذ الطلب" };
}
