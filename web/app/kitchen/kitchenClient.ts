// What the kitchen display is fed by: the kitchen window's events or a tablet's polls.
import type { KitchenTicket } from "../../backend/kitchen/kitchenRows";

export type KitchenMessage =
  | { ok: true; tickets: KitchenTicket[] }
  | { ok: false; code: string; message: string };

export type KitchenMark = "new" | "ready";

export interface KitchenClient {
  subscribe(listener: (message: KitchenMessage) => void): () => void;
  pull(): void;
  setStatus(key: string, status: KitchenMark): Promise<unknown>;
  fullscreen?: { get(): Promise<boolean>; set(on: boolean): Promise<unknown> };
}
