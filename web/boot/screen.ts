export type Screen = "kitchen" | "waiter" | "main";

/** The window's screen: the host's preset (the kitchen window), else the `screen` query parameter. */
export function pickScreen(preset: unknown, search: string): Screen {
  const chosen =
    typeof preset === "string" && preset !== ""
      ? preset
      : new URLSearchParams(search).get("screen");
  return chosen === "kitchen" || chosen === "waiter" ? chosen : "main";
}

export const KITCHEN_TITLE = "Dafrel — المطبخ";
export const WAITER_TITLE = "Dafrel — الويتر";
