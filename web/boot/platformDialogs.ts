import type { HostClient } from "./platform.types";

// The shell's file dialogs answer the chosen path as text, or null when cancelled.
function chosenPath(answer: unknown): string | null {
  return typeof answer === "string" ? answer : null;
}

export function fileDialogs(host: HostClient) {
  return {
    open: async (options: Record<string, unknown>) =>
      chosenPath(await host.shell("dialog.open", { options: Object.freeze(options) })),
    save: async (options: Record<string, unknown>) =>
      chosenPath(await host.shell("dialog.save", { options: Object.freeze(options) })),
  };
}
