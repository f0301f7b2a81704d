import { describe, expect, it } from "vitest";
import { agoText, backupLines, type BackupStatusFields, todaysCount } from "./footerLines";

const H = 3_600_000;
const D = 24 * H;
const status = (fields: Partial<BackupStatusFields>): BackupStatusFields => ({
  age_ms: 2 * H,
  can_export: false,
  exported_age_ms: null,
  external_dir: null,
  external_age_ms: null,
  external_error: null,
  ...fields,
});

describe("backup status in the footer", () => {
  it.each<[string, Partial<BackupStatusFields>, Array<[string, boolean]>]>([
    [
      "no outside copy anywhere",
      {},
      [
        ["آخر نسخة احتياطية: منذ 2 س", false],
        ["لا توجد نسخة على فلاشة", true],
      ],
    ],
    [
      "export possible but never done",
      { can_export: true },
      [
        ["آخر نسخة احتياطية: منذ 2 س", false],
        ["لا توجد نسخة خارج الجهاز", true],
      ],
    ],
    [
      "an export 8 days old",
      { can_export: true, exported_age_ms: 8 * D },
      [
        ["آخر نسخة احتياطية: منذ 2 س", false],
        ["خارج الجهاز: منذ 8 أيام", true],
      ],
    ],
    [
      "a fresh flash copy",
      { external_dir: "/media/usb", external_age_ms: 5 * 60_000 },
      [
        ["آخر نسخة احتياطية: منذ 2 س", false],
        ["على الفلاشة: منذ 5 د", false],
      ],
    ],
    [
      "a flash copy 4 days old",
      { external_dir: "/media/usb", external_age_ms: 4 * D },
      [
        ["آخر نسخة احتياطية: منذ 2 س", false],
        ["على الفلاشة: منذ 4 أيام", true],
      ],
    ],
    [
      "the flash drive missing",
      { external_dir: "/media/usb", external_error: "x" },
      [
        ["آخر نسخة احتياطية: منذ 2 س", false],
        ["الفلاشة غير موصولة", true],
      ],
    ],
    [
      "no backup yet",
      { age_ms: null },
      [
        ["آخر نسخة احتياطية: لا يوجد", false],
        ["لا توجد نسخة على فلاشة", true],
      ],
    ],
  ])("%s", (_case, fields, expected) => {
    expect(backupLines(status(fields)).map((line) => [line.text, line.warn])).toEqual(expected);
  });

  it("says now for under a minute", () => {
    expect(agoText(59_000)).toBe("الآن");
  });
});

describe("today's count", () => {
  it("counts today's business day without void invoices", () => {
    const now = new Date(2026, 2, 1, 12, 0);
    const at = (hours: number) => new Date(2026, 2, 1, hours, 0).toISOString();
    const invoices = [
      { status: "paid", created_at: at(9) },
      { status: "debt", created_at: at(5) },
      { status: "void", created_at: at(10) },
      { status: "paid", created_at: at(3) },
      { status: "paid", created_at: new Date(2026, 1, 28, 23, 0).toISOString() },
    ];
    expect(todaysCount(invoices, {}, now)).toBe(2);
  });
});
