// A date field reads year, month, day from left to right, as the lists write dates
// ("2026/12/13"): the right-to-left page would turn the engine's own order around, and the
// month and the day could then be read either way.
export const DAY_FIELD = { dir: "ltr", lang: "en-CA" } as const;
