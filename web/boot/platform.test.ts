import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { escposRaster } from "../domain/printing/escpos";
import type { ReceiptDocument } from "../backend/printing/receipt/receiptDocument";
import { startHostDriver, useHostDriver } from "../test/hostDriver";
import { base64Text, createPlatform } from "./platform";
import type { HostClient } from "./platform.types";

const driver = useHostDriver({ env: { DAFREL_INSTALL_KIND: "Restaurant" } });

/** The real host, with the file dialogs answered as a person would; the options are recorded. */
function withDialogs(answers: Array<string | null>, invoke = driver.invoke) {
  const dialogs: Array<{ cmd: string; options: unknown; frozen: boolean }> = [];
  const host: HostClient = {
    invoke: (cmd, args) => invoke(cmd, args),
    shell: async <T>(cmd: string, args: Record<string, unknown> = {}) => {
      dialogs.push({ cmd, options: args.options, frozen: Object.isFrozen(args.options) });
      return (answers.length ? answers.shift() : null) as T;
    },
  };
  return { host, dialogs };
}

describe("createPlatform on this machine", () => {
  it("takes the data folder, version and shop kind from app_info, with / as the separator", async () => {
    const platform = await createPlatform(withDialogs([]).host);
    expect(platform.dataDir).toBe(driver.dataDir);
    expect(platform.appVersion).toBe("1.5.0");
    expect(platform.installKind).toBe("restaurant");
    expect(platform.sep).toBe("/");
    expect(platform.join(platform.dataDir + "/", "backups")).toBe(`${driver.dataDir}/backups`);
    expect(platform.resolve(`${driver.dataDir}/backups/../../../..`)).toBe("/");
    expect(platform.exportFile).toBeUndefined();
  });

  it("fails with the host's text when app_info fails", async () => {
    const blocked = join(driver.dataDir, "a-file");
    writeFileSync(blocked, "");
    const host = startHostDriver({ env: { DAFREL_USER_DATA: join(blocked, "data") } });
    try {
      await expect(
        createPlatform({ invoke: host.invoke, shell: async () => null as never }),
      ).rejects.toBe("Not a directory (os error 20)");
    } finally {
      await host.close();
    }
  });

  it("wraps the file commands with their answers and the host's error texts", async () => {
    const { fs, join: joinPath, dataDir } = await createPlatform(withDialogs([]).host);
    const note = joinPath(dataDir, "one", "two", "note.txt");
    expect(await fs.writeText(note, "مرحبا")).toBeNull();
    expect(await fs.readText(note)).toBe("مرحبا");
    expect(await fs.exists(joinPath(dataDir, "one"))).toBe(true);
    expect(await fs.size(note)).toBe(10);
    expect(await fs.copy(note, joinPath(dataDir, "one", "copy.txt"))).toBeNull();
    expect(
      await fs.rename(joinPath(dataDir, "one", "copy.txt"), joinPath(dataDir, "one", "moved.txt")),
    ).toBeNull();
    expect((await fs.list(joinPath(dataDir, "one"))).sort()).toEqual(["moved.txt", "two"]);
    expect(await fs.mkdir(joinPath(dataDir, "one", "three"))).toBeNull();
    expect(await fs.remove(note)).toBeNull();
    expect(await fs.readText(note)).toBeNull();
    await expect(fs.size(note)).rejects.toBe("الملف أو المجلد غير موجود (os error 2)");
  });

  it("opens a database, snapshots it and verifies the snapshot", async () => {
    const platform = await createPlatform(withDialogs([]).host);
    const db = await platform.openDb(platform.join(platform.dataDir, "dafrel.db"));
    await db.run("CREATE TABLE invoices (id TEXT)");
    await db.run("INSERT INTO invoices VALUES ('INV-1')");
    const snapshot = platform.join(platform.dataDir, "backups", "snap.db");
    await platform.fs.mkdir(platform.join(platform.dataDir, "backups"));
    expect(
      await platform.vacuumInto(platform.join(platform.dataDir, "dafrel.db"), snapshot),
    ).toBeNull();
    expect(await platform.verifyDb(snapshot)).toBeNull();

    const text = platform.join(platform.dataDir, "not-a-db.txt");
    await platform.fs.writeText(text, "x".repeat(200));
    await expect(platform.verifyDb(text)).rejects.toBe("file is not a database");
    await db.close();
  });

  it("sends bytes to a network printer as the bytes they are", async () => {
    const received: Buffer[] = [];
    const server = createServer((socket) => socket.on("data", (chunk) => received.push(chunk)));
    await new Promise<void>((ready) => server.listen(0, "127.0.0.1", ready));
    const port = (server.address() as { port: number }).port;
    try {
      const platform = await createPlatform(withDialogs([]).host);
      await platform.sendRaw("127.0.0.1", port, new Uint8Array([0x1b, 0x40, 0x00, 0xff]));
      await expect
        .poll(() => Buffer.concat(received))
        .toEqual(Buffer.from([0x1b, 0x40, 0x00, 0xff]));
    } finally {
      server.close();
    }
  });
});

describe("printViaDriver", () => {
  const mono = { data: new Uint8Array(72 * 3).fill(0xa5), bytesPerRow: 72, height: 3 };
  const drawn: unknown[] = [];
  const render = async (document: ReceiptDocument) => {
    drawn.push(document);
    return { png_base64: "", mono };
  };
  const document = { invoice: { id: "INV-1001-AAA" } } as unknown as ReceiptDocument;

  it.each([true, false])(
    "draws the receipt and sends its raster with cut %s to the named printer",
    async (cut) => {
      const sent: Array<Record<string, unknown>> = [];
      const host: HostClient = {
        invoke: async (cmd, args) =>
          (cmd === "print_driver_raw"
            ? (sent.push(args ?? {}), null)
            : driver.invoke(cmd, args)) as never,
        shell: async () => null as never,
      };
      const platform = await createPlatform(host, undefined, render);
      drawn.length = 0;
      await platform.printViaDriver(document, { device_name: "EPSON TM-T20", cut });
      expect(drawn).toEqual([document]);
      expect(sent).toEqual([
        {
          printer: "EPSON TM-T20",
          bytes: Buffer.from(escposRaster(mono, { cut })).toString("base64"),
        },
      ]);
    },
  );

  it("rejects with the host's own text for a printer the system does not have", async () => {
    const platform = await createPlatform(withDialogs([]).host, undefined, render);
    await expect(
      platform.printViaDriver(document, { device_name: "لا توجد طابعة بهذا الاسم", cut: true }),
    ).rejects.toMatch(/^تعذّر فتح الطابعة: /);
  });
});

describe("file dialogs and saving", () => {
  it.each([
    { extensions: ["db"], filter: "نسخة Dafrel" },
    { extensions: ["json"], filter: "ملف بيانات Dafrel" },
  ])("picks a file with the filter $filter", async ({ extensions, filter }) => {
    const { host, dialogs } = withDialogs(["/picked/file", null]);
    const platform = await createPlatform(host);
    expect(await platform.pickFile("اختر", extensions)).toBe("/picked/file");
    expect(await platform.pickFile("اختر", extensions)).toBeNull();
    expect(dialogs[0]).toEqual({
      cmd: "dialog.open",
      options: { title: "اختر", multiple: false, filters: [{ name: filter, extensions }] },
      frozen: true,
    });
  });

  it("picks a folder, and a cancelled or odd answer is null", async () => {
    const { host, dialogs } = withDialogs([
      "/backups/external",
      null,
      ["/a", "/b"] as unknown as string,
    ]);
    const platform = await createPlatform(host);
    expect(await platform.pickFolder("مجلد")).toBe("/backups/external");
    expect(await platform.pickFolder("مجلد")).toBeNull();
    expect(await platform.pickFolder("مجلد")).toBeNull();
    expect(dialogs[0].options).toEqual({ title: "مجلد", directory: true, multiple: false });
  });

  it("saves bytes where the save dialog points, and nothing when it is cancelled", async () => {
    const target = join(driver.dataDir, "saved", "labels.png");
    mkdirSync(join(driver.dataDir, "saved"), { recursive: true });
    const { host, dialogs } = withDialogs([target, null]);
    const platform = await createPlatform(host);
    const request = {
      title: "حفظ",
      name: "labels.png",
      filter: "PNG",
      extensions: ["png"],
      bytes: new Uint8Array([137, 80, 78, 71]),
    };

    expect(await platform.saveFile(request)).toBe(target);
    expect([...readFileSync(target)]).toEqual([137, 80, 78, 71]);
    expect(dialogs[0]).toEqual({
      cmd: "dialog.save",
      options: {
        title: "حفظ",
        defaultPath: "labels.png",
        filters: [{ name: "PNG", extensions: ["png"] }],
      },
      frozen: true,
    });
    expect(await platform.saveFile({ ...request, bytes: new Uint8Array([1]) })).toBeNull();
    expect([...readFileSync(target)]).toEqual([137, 80, 78, 71]);
  });
});

describe("with a fixed save folder", () => {
  const saveDir = mkdtempSync(join(tmpdir(), "dafrel-save-"));
  const saveDriver = useHostDriver({ env: { DAFREL_SAVE_DIR: saveDir } });
  afterAll(() => rmSync(saveDir, { recursive: true, force: true }));

  it("writes straight into the folder under the given name, replacing a file, without a dialog", async () => {
    const { host, dialogs } = withDialogs([], saveDriver.invoke);
    const platform = await createPlatform(host);
    writeFileSync(join(saveDir, "statement.pdf"), "old contents");

    const request = {
      title: "حفظ",
      name: "../../statement.pdf",
      filter: "PDF",
      extensions: ["pdf"],
      bytes: new Uint8Array([37, 80, 68, 70]),
    };
    expect(await platform.saveFile(request)).toBe(join(saveDir, "statement.pdf"));
    expect(readFileSync(join(saveDir, "statement.pdf"), "latin1")).toBe("%PDF");
    expect(dialogs).toEqual([]);
  });
});

describe("on Android", () => {
  // No Android host exists here: a recording client stands in for it.
  function androidHost(dialogAnswers: Array<string | null>) {
    const calls: Array<[string, Record<string, unknown> | undefined]> = [];
    const host: HostClient = {
      invoke: async <T>(cmd: string, args?: Record<string, unknown>) => {
        calls.push([cmd, args]);
        const info = {
          data_dir: "/data/user/0/pos/files",
          version: "1.5.0",
          android: true,
          save_dir: null,
          install_kind: "shop",
        };
        return (cmd === "app_info" ? info : null) as T;
      },
      shell: async <T>(cmd: string, args?: Record<string, unknown>) => {
        calls.push([cmd, args]);
        return (dialogAnswers.shift() ?? null) as T;
      },
    };
    return { host, calls };
  }

  it("copies a picked file in through the transit folder", async () => {
    const { host, calls } = androidHost(["content://x/7"]);
    const platform = await createPlatform(host);
    expect(platform.sep).toBe("/");
    expect(await platform.pickFolder("مجلد")).toBeNull();
    expect(await platform.pickFile("اختر", ["db"])).toBe(
      "/data/user/0/pos/files/files-in-transit/picked.db",
    );
    expect(calls.slice(1)).toEqual([
      ["dialog.open", { options: { title: "اختر", multiple: false } }],
      ["fs_mkdir", { path: "/data/user/0/pos/files/files-in-transit" }],
      [
        "uri_copy_in",
        { uri: "content://x/7", path: "/data/user/0/pos/files/files-in-transit/picked.db" },
      ],
    ]);
  });

  it("saves and exports through the transit folder and the picked URI", async () => {
    const { host, calls } = androidHost(["content://out/1", "content://out/2"]);
    const platform = await createPlatform(host);
    const saved = await platform.saveFile({
      title: "حفظ",
      name: "a.pdf",
      filter: "PDF",
      extensions: ["pdf"],
      bytes: new Uint8Array([1, 2]),
    });
    expect(saved).toBe("content://out/1");
    expect(
      await platform.exportFile!("/data/backup.db", { title: "تصدير", name: "backup.db" }),
    ).toBe("content://out/2");
    const transit = "/data/user/0/pos/files/files-in-transit";
    expect(calls.slice(1)).toEqual([
      [
        "dialog.save",
        {
          options: {
            title: "حفظ",
            defaultPath: "a.pdf",
            filters: [{ name: "PDF", extensions: ["pdf"] }],
          },
        },
      ],
      ["fs_mkdir", { path: transit }],
      ["fs_write_bytes", { path: `${transit}/a.pdf`, bytes: [1, 2] }],
      ["uri_copy_out", { path: `${transit}/a.pdf`, uri: "content://out/1" }],
      ["fs_remove", { path: `${transit}/a.pdf` }],
      ["dialog.save", { options: { title: "تصدير", defaultPath: "backup.db" } }],
      ["uri_copy_out", { path: "/data/backup.db", uri: "content://out/2" }],
    ]);
  });
});

describe("base64Text", () => {
  const sample = Uint8Array.from({ length: 300 }, (_, i) => (i * 151 + 7) & 0xff);
  it.each([0, 1, 2, 3, 4, 5, 299, 300])("writes %i bytes as standard base64", (length) => {
    const bytes = sample.subarray(0, length);
    expect(base64Text(bytes)).toBe(Buffer.from(bytes).toString("base64"));
  });
});
