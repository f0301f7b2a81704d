import { describe, expect, it } from "vitest";
import { joinPath, normalisePath, plainFileName, separatorFor } from "./paths";

describe("normalisePath", () => {
  it.each([
    { sep: "\\", path: "C:\\a\\..\\b", result: "C:\\b" },
    { sep: "\\", path: "C:/data//backups/./x.db", result: "C:\\data\\backups\\x.db" },
    { sep: "\\", path: "C:\\..\\..\\Windows", result: "C:\\Windows" },
    { sep: "\\", path: "a/b", result: "\\a\\b" },
    { sep: "\\", path: "\\\\server\\share", result: "\\server\\share" },
    { sep: "\\", path: "d:", result: "d:\\" },
    { sep: "\\", path: "", result: "\\" },
    { sep: "/", path: "/home/shop/../../../etc/passwd", result: "/etc/passwd" },
    { sep: "/", path: "/data/backups/../dafrel.db", result: "/data/dafrel.db" },
    { sep: "/", path: "relative/./x", result: "/relative/x" },
    { sep: "/", path: "//tmp\\mixed/./x", result: "/tmp/mixed/x" },
    { sep: "/", path: "C:/x", result: "/C:/x" },
    { sep: "/", path: "/a/b/../..", result: "/" },
  ] as const)("$path with $sep gives $result", ({ sep, path, result }) => {
    expect(normalisePath(path, sep)).toBe(result);
  });

  it("keeps a path to restore inside its backup folder only when it really is inside", () => {
    const folder = normalisePath("/data/backups", "/") + "/";
    expect(normalisePath("/data/backups/x.db", "/").startsWith(folder)).toBe(true);
    expect(normalisePath("/data/backups/../dafrel.db", "/").startsWith(folder)).toBe(false);
    expect(normalisePath("/data/backups-old/x.db", "/").startsWith(folder)).toBe(false);
  });
});

describe("joinPath and separatorFor", () => {
  it.each([
    { dataDir: "C:\\Users\\a\\AppData\\Roaming\\com.dafrel.pos", android: false, sep: "\\" },
    { dataDir: "C:/Users/a/com.dafrel.pos", android: false, sep: "\\" },
    { dataDir: "\\\\nas\\dafrel", android: false, sep: "\\" },
    { dataDir: "/home/a/.local/share/com.dafrel.pos", android: false, sep: "/" },
    { dataDir: "C:\\Users\\a", android: true, sep: "/" },
  ] as const)("$dataDir (android $android) uses $sep", ({ dataDir, android, sep }) => {
    expect(separatorFor(dataDir, android)).toBe(sep);
  });

  it("joins the data folder and backups whatever separators the folder used", () => {
    expect(joinPath("\\", "C:/Users/a/", "backups")).toBe("C:\\Users\\a\\backups");
    expect(joinPath("/", "/home/a\\data/", "backups")).toBe("/home/a/data/backups");
  });
});

describe("plainFileName", () => {
  it.each([
    ["report.pdf", "report.pdf"],
    ["../../etc/report.pdf", "report.pdf"],
    ["C:\\x\\labels.png", "labels.png"],
  ])("%s saves as %s", (name, result) => {
    expect(plainFileName(name)).toBe(result);
  });

  it.each(["", "..", "a/.", "dir/"])("refuses %j", (name) => {
    expect(() => plainFileName(name)).toThrow("اسم الملف غير صالح");
  });
});
