// Calls of the browser build to the online service. On the desktop these paths are closed: users
// sign in on the PIN screen, and the online-only screens have no server to talk to.
import { ApiError } from "./callErrors";
import { isDesktop } from "./environment";
import { plainObject } from "../domain/json";

const REQUEST_FAILED = "حدث خطأ في الطلب";
const DESKTOP_SIGN_IN = "سجّل الدخول من شاشة الرمز";
const NEEDS_SERVER = "هذه الميزة تحتاج اتصالًا بالخادم وغير متاحة في نسخة الجهاز";

type JsonObject = Record<string, unknown>;

/** The JSON body of a response (an unreadable body counts as {}); a failure status throws. */
export async function readApiJson(response: Response): Promise<JsonObject> {
  let body: JsonObject = {};
  try {
    const parsed: unknown = JSON.parse(await response.text());
    body = plainObject<JsonObject>(parsed);
  } catch {
    // Not JSON: read as an empty body, so the status decides.
  }
  if (!response.ok) {
    const message =
      typeof body.error === "string" && body.error !== "" ? body.error : REQUEST_FAILED;
    throw new ApiError(message, response.status);
  }
  return body;
}

function jsonHeaders(token = ""): Record<string, string> {
  const headers: Record<string, string> = { "Content-Type": "application/json" };
  if (token) headers.Authorization = `Bearer ${token}`;
  return headers;
}

export async function webLogin(email: string, password: string): Promise<JsonObject> {
  if (isDesktop()) throw new ApiError(DESKTOP_SIGN_IN, 400);
  const response = await fetch("/api/auth", {
    method: "POST",
    headers: jsonHeaders(),
    body: JSON.stringify({ email, username: email, pass: password }),
  });
  return readApiJson(response);
}

export async function webGet<T = unknown>(url: string, token = ""): Promise<T> {
  if (isDesktop()) throw new ApiError(NEEDS_SERVER, 404);
  const headers: Record<string, string> = token ? { Authorization: `Bearer ${token}` } : {};
  const response = await fetch(url, { method: "GET", headers });
  return (await readApiJson(response)).data as T;
}

export async function webSend<T = unknown>(
  method: string,
  url: string,
  body: unknown,
  token = "",
): Promise<T> {
  if (isDesktop()) throw new ApiError(NEEDS_SERVER, 404);
  const response = await fetch(url, {
    method,
    headers: jsonHeaders(token),
    body: JSON.stringify(body),
  });
  return (await readApiJson(response)).data as T;
}

/** The browser build's database action: one POST to the online service. */
export async function webDbAction(
  action: string,
  payload: unknown,
  token: string,
): Promise<unknown> {
  const response = await fetch("/api/db", {
    method: "POST",
    headers: jsonHeaders(token),
    body: JSON.stringify({ action, payload, authToken: token }),
  });
  return (await readApiJson(response)).data;
}
