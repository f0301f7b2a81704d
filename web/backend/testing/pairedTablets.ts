// A waiter's or kitchen tablet as the tests drive it: paired with a code from the owner's panel,
// then sending its requests through the router with its token.
import type { TestBackend } from "./backendHarness";

export type TabletRole = "waiter" | "kitchen";

/** Pairs a tablet of this role and answers its token. */
export async function pairTestTablet(shop: TestBackend, role: TabletRole): Promise<string> {
  const { code } = await shop.call("lan.pairStart", { role });
  const answer = await shop.call("lan.request", {
    method: "POST",
    path: "/lan/api/pair",
    body: JSON.stringify({ code }),
  });
  return (answer as { json: { token: string } }).json.token;
}

/** The JSON of a tablet's request answered 200; any other answer fails with its body. */
export async function tabletRequest<T>(
  shop: TestBackend,
  token: string,
  method: string,
  path: string,
  query = "",
  body?: unknown,
): Promise<T> {
  const answer = (await shop.call("lan.request", {
    method,
    path,
    query,
    token,
    body: body === undefined ? "" : JSON.stringify(body),
  })) as { status: number; json: T };
  if (answer.status !== 200) throw new Error(`${path}: ${JSON.stringify(answer.json)}`);
  return answer.json;
}
