// Why the data file did not open, in the owner's words, from the system's text.

export type FailureKind = "read-only" | "no-permission" | "disk-full" | "not-data" | "damaged";

export interface FailureReason {
  kind: FailureKind | null;
  words: string;
}

const REASONS: ReadonlyArray<{ kind: FailureKind; pattern: RegExp; words: string }> = [
  {
    kind: "read-only",
    pattern: /readonly database|Read-only file system|\(os error 30\)/,
    words: "مجلد البيانات للقراءة فقط، فلا يستطيع البرنامج أن يحفظ فيه شيئًا.",
  },
  {
    kind: "no-permission",
    pattern: /Permission denied|Operation not permitted|\(os error 1\)|\(os error 13\)/,
    words: "لا يملك البرنامج إذنًا بالكتابة في مجلد البيانات أو في ملفاته؛ ربما يملكها مستخدم آخر.",
  },
  {
    kind: "disk-full",
    pattern: /database or disk is full|No space left on device|\(os error 28\)/,
    words: "القرص ممتلئ، فلا يستطيع البرنامج أن يكتب بياناته.",
  },
  {
    kind: "not-data",
    pattern: /file is not a database|no such table|not a whole database|IncompleteSchema/,
    words: "ملف dafrel.db ليس ملف بيانات لهذا البرنامج.",
  },
  {
    kind: "damaged",
    pattern: /database disk image is malformed|malformed database schema/,
    words: "ملف dafrel.db تالف.",
  },
];

const UNKNOWN_WORDS = "تعذّر فتح ملف البيانات dafrel.db.";

/** Below this the disk counts as full: SQLite then says only that it could not write. */
export const FULL_DISK_BYTES = 1024 * 1024;

/**
 * The reason of a failed open. SQLite answers a write refused by a full disk, or a log it could
 * not make, with a bare I/O error: the free room tells the full disk from the rest.
 */
export function failureReason(text: string, freeBytes: number | null): FailureReason {
  const known = REASONS.find((reason) => reason.pattern.test(text));
  if (known) return { kind: known.kind, words: known.words };
  if (freeBytes !== null && freeBytes < FULL_DISK_BYTES) {
    const full = REASONS.find((reason) => reason.kind === "disk-full")!;
    return { kind: full.kind, words: full.words };
  }
  return { kind: null, words: UNKNOWN_WORDS };
}

/** Restoring a snapshot helps when the file itself is at fault, not the folder or the disk. */
export const restoreCanHelp = (kind: FailureKind | null): boolean =>
  kind === null || kind === "not-data" || kind === "damaged";
