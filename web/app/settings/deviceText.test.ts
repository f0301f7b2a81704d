import { describe, expect, it } from "vitest";
import { snapshotFileName } from "../../domain/backups/snapshotNames";
import { formatDateTime } from "../format/format";
import {
  deviceAgeText,
  fileSizeText,
  folderAgeText,
  mergedBackups,
  restoreQuestion,
  snapshotTitle,
  supportLink,
  SUPPORT_WHATSAPP_NUMBER,
} from "./deviceText";

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const YEAR = 365 * 24 * HOUR;

describe("deviceAgeText", () => {
  it.each([
    [null, "لا توجد بعد"],
    [59_000, "الآن"],
    [MINUTE, "قبل دقيقة"],
    [2 * MINUTE, "قبل دقيقتين"],
    [9 * MINUTE, "قبل 9 دقائق"],
    [10 * MINUTE, "قبل 10 دقائق"],
    [11 * MINUTE, "قبل 11 دقيقة"],
    [59 * MINUTE, "قبل 59 دقيقة"],
    [61 * MINUTE, "قبل ساعة"],
    [2 * HOUR + 59 * MINUTE, "قبل ساعتين"],
    [3 * HOUR, "قبل 3 ساعات"],
    [23 * HOUR + 59 * MINUTE, "قبل 23 ساعة"],
    [24 * HOUR, "قبل يوم"],
    [49 * HOUR, "قبل يومين"],
    [5 * 24 * HOUR, "قبل 5 أيام"],
    [11 * 24 * HOUR, "قبل 11 يومًا"],
  ])("%s ms reads %s", (ms, text) => {
    expect(deviceAgeText(ms)).toBe(text);
  });
});

/** A snapshot at `order` in the order of making, made when the clock read `made`. */
const snapshot = (order: number, folder: string, made = order) => {
  const file = snapshotFileName(order, made);
  return {
    file,
    path: `${folder}/${file}`,
    size: 20_480,
    created_at: new Date(made).toISOString(),
  };
};

describe("mergedBackups", () => {
  it("keeps a snapshot present in both folders twice, the last made first, at most 20 rows", () => {
    const times = Array.from({ length: 15 }, (_, i) => Date.UTC(2026, 2, 1, i));
    const internal = times.map((time) => snapshot(time, "/in"));
    const external = times.slice(10).map((time) => snapshot(time, "/out"));
    const merged = mergedBackups(internal, external);
    expect(merged).toHaveLength(20);
    expect(merged.slice(0, 2).map((row) => [row.file, row.place].join(" "))).toEqual([
      `${internal[14].file} هذا الجهاز`,
      `${internal[14].file} الفلاشة`,
    ]);
    const order = merged.map((row) => row.file);
    expect(order).toEqual([...order].sort().reverse());
  });

  it("orders by making, not by a clock that was once a year ahead", () => {
    const now = Date.UTC(2026, 2, 1, 9);
    const ahead = snapshot(now + YEAR, "/in");
    const madeAfter = snapshot(now + YEAR + 1, "/in", now);
    expect(mergedBackups([ahead], [madeAfter]).map((row) => row.file)).toEqual([
      madeAfter.file,
      ahead.file,
    ]);
  });
});

describe("what a restore asks", () => {
  const now = Date.UTC(2026, 2, 1, 9);
  const made = snapshot(now - HOUR, "/in");
  const ahead = snapshot(now + YEAR, "/in");
  const date = formatDateTime(made.created_at);
  const lastAt = "2026-03-01T07:55:00.000Z";
  const copy = {
    created_at: made.created_at,
    facts: { users: 2, sales: 300, last_invoice: 1300, last_invoice_at: lastAt },
  };
  const holds = ` (آخر فاتورة رقم 1300 في ${formatDateTime(lastAt)} · 300 فواتير)`;
  const after =
    "؟\nكل ما سُجّل بعد أخذها سيختفي من الشاشات (يبقى في نسخة على الجهاز تُؤخذ قبل الاستعادة).";
  it.each([
    ["a snapshot made an hour ago", made, date, "استعادة نسخة " + date + holds + after],
    [
      "one made by a clock a year ahead",
      ahead,
      "تاريخها غير معروف",
      "استعادة نسخة تاريخها غير معروف" + holds + after,
    ],
    [
      "the copy taken before a restore",
      { ...made, before_restore: true },
      "البيانات قبل استعادة " + date,
      "استعادة البيانات قبل استعادة " + date + holds + after,
    ],
    ["a file picked, named by its name's time", null, null, "استعادة نسخة " + date + holds + after],
  ])("%s", (_case, record, title, question) => {
    if (record !== null) expect(snapshotTitle(record, now)).toBe(title);
    expect(restoreQuestion(record, now, copy)).toBe(question);
  });

  it("names a file whose name tells no time, and a copy without sales", () => {
    expect(
      restoreQuestion(null, now, {
        created_at: null,
        facts: { users: 1, sales: 0, last_invoice: null, last_invoice_at: null },
      }),
    ).toBe("استعادة نسخة لا يُعرف وقتها (بلا مبيعات)" + after);
  });
});

describe("folderAgeText", () => {
  it("tells an unknown age from none", () => {
    expect(folderAgeText(null, true)).toBe("تاريخها غير معروف (تغيّرت ساعة الجهاز بعدها)");
    expect(folderAgeText(null, false)).toBe("لا توجد بعد");
    expect(folderAgeText(2 * HOUR, false)).toBe("قبل ساعتين");
  });
});

describe("fileSizeText", () => {
  it.each([
    [0, "0 كيلوبايت"],
    [51_200, "50 كيلوبايت"],
    [368_640, "360 كيلوبايت"],
    [1_048_575, "1,024 كيلوبايت"],
    [1_048_576, "1 ميغابايت"],
    [5_400_000, "5.1 ميغابايت"],
    [1_610_612_736, "1,536 ميغابايت"],
  ])("%i bytes read %s, isolated from the text around it", (bytes, text) => {
    expect(fileSizeText(bytes)).toBe(`\u2067${text}\u2069`);
  });
});

describe("supportLink", () => {
  it("addresses the support number with the message URI-encoded under text", () => {
    const url = new URL(supportLink("مرحبًا\nDFR1.a-b_c & d"));
    expect(url.origin + url.pathname).toBe(`https://wa.me/${SUPPORT_WHATSAPP_NUMBER}`);
    expect(url.searchParams.get("text")).toBe("مرحبًا\nDFR1.a-b_c & d");
  });
});
