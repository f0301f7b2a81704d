// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from "vitest";
import { ApiError } from "./callErrors";
import { readApiJson, webGet, webLogin, webSend } from "./webApi";

afterEach(() => {
  vi.unstubAllGlobals();
  delete window.dafrelDesktop;
});

describe("readApiJson", () => {
  it.each([
    ["a failure with the service's text", 403, '{"error":"ممنوع"}', new ApiError("ممنوع", 403)],
    [
      "a failure whose body is not JSON",
      502,
      "<html>bad gateway</html>",
      new ApiError("حدث خطأ في الطلب", 502),
    ],
    ["a failure with an empty error", 500, '{"error":""}', new ApiError("حدث خطأ في الطلب", 500)],
    ["a failure whose body is JSON null", 500, "null", new ApiError("حدث خطأ في الطلب", 500)],
  ])("throws ApiError for %s", async (_case, status, body, expected) => {
    const failure = await readApiJson(new Response(body, { status })).catch((error) => error);
    expect(failure).toEqual(expected);
    expect(failure.status).toBe(status);
  });

  it("reads a success body, and an unreadable one as an empty object", async () => {
    await expect(readApiJson(new Response('{"data":[1]}', { status: 200 }))).resolves.toEqual({
      data: [1],
    });
    await expect(readApiJson(new Response("", { status: 204 }))).resolves.toEqual({});
  });
});

describe("web helpers", () => {
  it.each([
    ["webLogin", () => webLogin("a@b.c", "x"), "سجّل الدخول من شاشة الرمز", 400],
    [
      "webGet",
      () => webGet("/api/alerts", "t"),
      "هذه الميزة تحتاج اتصالًا بالخادم وغير متاحة في نسخة الجهاز",
      404,
    ],
    [
      "webSend",
      () => webSend("PUT", "/api/x", {}, "t"),
      "هذه الميزة تحتاج اتصالًا بالخادم وغير متاحة في نسخة الجهاز",
      404,
    ],
  ])("%s refuses on the desktop without a request", async (_name, call, message, status) => {
    const fetch = vi.fn();
    vi.stubGlobal("fetch", fetch);
    window.dafrelDesktop = { invoke: async () => ({ ok: true, data: null }) };
    await expect(call()).rejects.toEqual(new ApiError(message, status));
    expect(fetch).not.toHaveBeenCalled();
  });

  it("sends the browser build's requests with the bearer token and answers their data", async () => {
    const fetch = vi.fn(async () => new Response('{"data":{"id":7},"token":"s"}', { status: 200 }));
    vi.stubGlobal("fetch", fetch);

    await expect(webLogin("a@b.c", "pw")).resolves.toEqual({ data: { id: 7 }, token: "s" });
    await expect(webGet("/api/alerts", "t1")).resolves.toEqual({ id: 7 });
    await expect(webGet("/api/public")).resolves.toEqual({ id: 7 });
    await expect(webSend("PATCH", "/api/orders/1", { status: "done" }, "t2")).resolves.toEqual({
      id: 7,
    });
    expect(fetch.mock.calls).toEqual([
      [
        "/api/auth",
        {
          method: "POST",
          headers: { "Content-Type": "application/json" },
          body: JSON.stringify({ email: "a@b.c", username: "a@b.c", pass: "pw" }),
        },
      ],
      ["/api/alerts", { method: "GET", headers: { Authorization: "Bearer t1" } }],
      ["/api/public", { method: "GET", headers: {} }],
      [
        "/api/orders/1",
        {
          method: "PATCH",
          headers: { "Content-Type": "application/json", Authorization: "Bearer t2" },
          body: JSON.stringify({ status: "done" }),
        },
      ],
    ]);
  });
});
