// The documents' files and printouts made by the real program under its own X screen, checked
// with outside tools: qpdf and pdfinfo read the PDFs, pdftoppm renders them into test-artifacts/
// for a person to look at, zbarimg decodes every label's QR code and Code 128, xclip reads the
// copied picture back; a loopback printer takes the thermal labels and the report.
import { execFileSync } from "node:child_process";
import {
  existsSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, expect, it } from "vitest";
import { labelSlot } from "../../domain/documents/labelLayout";
import { parseEscPos } from "../../test/escposParser";
import { startLoopbackPrinter, type LoopbackPrinter } from "../../test/loopbackPrinter";
import { sourceDir, startProgram, type RunningProgram } from "../../test/programRun";

const running: RunningProgram[] = [];
const cleanups: Array<() => Promise<void> | void> = [];
afterEach(async () => {
  await Promise.all(running.splice(0).map((program) => program.stop()));
  for (const cleanup of cleanups.splice(0)) await cleanup();
});

const run = (tool: string, args: string[], env: NodeJS.ProcessEnv = process.env) =>
  execFileSync(tool, args, { env, maxBuffer: 64 * 1024 * 1024 });
const text = (tool: string, args: string[]) => run(tool, args).toString("utf8");
const inits = (bytes: Uint8Array) => parseEscPos(bytes).filter((c) => c.kind === "init").length;
const pages = (pdf: string) => Number(/^Pages:\s+(\d+)/m.exec(text("pdfinfo", [pdf]))?.[1]);

/** The symbols zbarimg finds on a picture, as "<kind>:<data>" counted. */
function decoded(png: string): Map<string, number> {
  let out = "";
  try {
    out = text("zbarimg", ["-q", png]);
  } catch (error) {
    out = String((error as { stdout?: Buffer }).stdout ?? "");
  }
  const counts = new Map<string, number>();
  for (const line of out.split("\n").filter(Boolean)) counts.set(line, (counts.get(line) ?? 0) + 1);
  return counts;
}

async function waitForFile(folder: string, pattern: RegExp): Promise<string> {
  const deadline = Date.now() + 20_000;
  for (;;) {
    const found = readdirSync(folder).find((name) => pattern.test(name));
    if (found) return join(folder, found);
    if (Date.now() > deadline) throw new Error(`no file like ${pattern} in ${readdirSync(folder)}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

it("makes label and statement PDFs, prints labels and the report, copies the picture and exports the CSV", async () => {
  const printer: LoopbackPrinter = await startLoopbackPrinter();
  cleanups.push(() => printer.close());
  const work = mkdtempSync(join(tmpdir(), "dafrel-documents-"));
  cleanups.push(() => rmSync(work, { recursive: true, force: true }));
  const saveDir = join(work, "saved");
  mkdirSync(saveDir);
  const urlLog = join(work, "urls.log");
  const portScript = join(work, "port.js");
  writeFileSync(portScript, `window.__documentsPrinterPort = ${printer.port};\n`);
  const artifacts = join(sourceDir, "test-artifacts");
  mkdirSync(artifacts, { recursive: true });

  const scripts = join(sourceDir, "tests", "functional", "init_scripts");
  const program = startProgram(
    [
      `--init-script=${portScript}`,
      `--init-script=${join(scripts, "page_driver.js")}`,
      `--init-script=${join(scripts, "documents_files.js")}`,
    ],
    { DAFREL_SAVE_DIR: saveDir, DAFREL_OPEN_URL_LOG: urlLog, DAFREL_ALLOW_MULTI: "1" },
  );
  running.push(program);
  const failed = program.report("documents-error", 600_000).then((error) => {
    throw new Error(`the page failed: ${error}\n${program.output()}`);
  });
  const step = <T>(name: string) =>
    Promise.race([program.report(name, 120_000) as Promise<T>, failed]);

  await step("documents-set-up");

  // Thermal labels: one job, one ESC @ a label.
  await step("documents-labels-printed");
  const [labelsJob] = await printer.waitForJobs(1);
  expect(inits(labelsJob)).toBe(25);

  // Label sheets: two A4 pages whose every label decodes, QR and Code 128, to its code.
  const labelsPdf = await step<string>("documents-labels-pdf");
  expect(existsSync(labelsPdf)).toBe(true);
  text("qpdf", ["--check", labelsPdf]);
  expect(pages(labelsPdf)).toBe(2);
  run("pdftoppm", ["-r", "150", "-png", labelsPdf, join(artifacts, "labels-sheet")]);
  const codes = [...Array(13).fill("6291041500213"), ...Array(12).fill("12345678")];
  codes.forEach((code, i) => {
    // Each label cut out of its sheet at 300 dpi, where the sheet's pixels are the PDF's.
    const slot = labelSlot(i);
    const page = String(slot.sheet + 1);
    const cut = join(work, `label-${i}`);
    const box = [slot.x, slot.y, slot.w, slot.h].map(String);
    run(
      "pdftoppm",
      ["-r", "300", "-f", page, "-l", page, "-x", box[0], "-y", box[1]].concat([
        "-W",
        box[2],
        "-H",
        box[3],
        "-png",
        "-singlefile",
        labelsPdf,
        cut,
      ]),
    );
    const found = decoded(`${cut}.png`);
    expect([...found.keys()].sort(), `label ${i + 1}`).toEqual([
      `CODE-128:${code}`,
      `QR-Code:${code}`,
    ]);
  });

  // The statement: three A4 pages.
  const statementPdf = await step<string>("documents-statement-pdf");
  text("qpdf", ["--check", statementPdf]);
  expect(pages(statementPdf)).toBe(3);
  run("pdftoppm", ["-r", "72", "-png", statementPdf, join(artifacts, "statement-page")]);

  await step("documents-statement-whatsapp");
  const button = await step<{ x: number; y: number }>("documents-copy-button");
  const onDisplay = { ...process.env, ...(await program.displayEnv()) };
  run("xdotool", ["mousemove", String(button.x), String(button.y), "click", "1"], onDisplay);
  await step("documents-copied");
  const png = run("xclip", ["-selection", "clipboard", "-t", "image/png", "-o"], onDisplay);
  expect([...png.subarray(0, 8)]).toEqual([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  writeFileSync(join(artifacts, "statement-copied.png"), png);

  // The report: printed as one job, sent on WhatsApp, the month's invoices as CSV.
  await step("documents-report-printed");
  const jobs = await printer.waitForJobs(2);
  expect(inits(jobs[1])).toBe(1);
  await step("documents-csv");
  const month = new Date().toISOString().slice(0, 7);
  const csv = readFileSync(await waitForFile(saveDir, /^dafrel-invoices-\d{4}-\d{2}\.csv$/));
  expect(readdirSync(saveDir)).toContain(`dafrel-invoices-${month}.csv`);
  expect([...csv.subarray(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
  expect(csv.includes(0x0d)).toBe(false);
  expect(csv.toString("utf8")).toContain("INV-1001-AAA");

  const urls = readFileSync(urlLog, "utf8").split("\n").filter(Boolean);
  expect(urls.some((url) => url.startsWith("https://wa.me/963944111222?text="))).toBe(true);
  expect(urls.some((url) => url.startsWith("https://wa.me/?text="))).toBe(true);
}, 600_000);
