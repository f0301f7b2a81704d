import { defineOperations } from "../operations/operationEnv";

export type SetupPayload = {
  shop_name?: string;
  name: string;
  pin: string;
  business_type?: "restaurant" | "retail";
  table_count?: number;
};

export const authOperations = defineOperations({
  async "auth.status"(_payload: Record<string, never>, env) {
    return {
      ...(await env.session.status()),
      linked: await env.linkStatus(),
      install_kind: env.platform.installKind,
    };
  },
  "auth.setup": (payload: SetupPayload, env) => env.session.setup(payload),
  "auth.login": (payload: { user_id: string; pin: string }, env) => env.session.login(payload),
  "auth.logout": async (_payload: Record<string, never>, env) => env.session.logout(),
  "auth.addCashier": (payload: { name: string; pin: string }, env) =>
    env.session.addCashier(payload),
  "auth.changePin": (payload: { user_id: string; pin: string }, env) =>
    env.session.changePin(payload),
});
