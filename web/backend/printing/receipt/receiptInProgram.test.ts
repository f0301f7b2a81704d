// Receipts whose every text is long, drawn by the real program's renderer under its own X screen
// at 58 and 80 mm and read from their pictures (receipt_paper.js): no ink in the side margins
// (text run off the paper) and none in the items' rows between the quantity and the name's
// column (a name over the quantity or the amount). Four of them go to test-artifacts.
import { copyFileSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { sourceDir, startProgram, type RunningProgram } from "../../../test/programRun";

interface ReadReceipt {
  paper: number;
  kind: string;
  width: number;
  offPaper: number;
  overColumns: number;
  nameRows: number;
  solids: number;
}

let program: RunningProgram | null = null;
let receipts: ReadReceipt[] = [];

beforeAll(async () => {
  const scripts = join(sourceDir, "tests", "functional", "init_scripts");
  program = startProgram([
    `--init-script=${join(scripts, "page_driver.js")}`,
    `--init-script=${join(scripts, "receipt_paper.js")}`,
  ]);
  const seen = (await program.report("receipt-paper", 150_000)) as {
    error?: string;
    receipts: ReadReceipt[];
    pictures: string[];
  };
  if (seen.error) throw new Error(`${seen.error}\n${program.output()}`);
  receipts = seen.receipts;
  const artifacts = join(sourceDir, "test-artifacts");
  mkdirSync(artifacts, { recursive: true });
  for (const name of seen.pictures)
    copyFileSync(join(program.dataDir, name), join(artifacts, name));
}, 180_000);

afterAll(async () => {
  await program?.stop();
});

describe("a receipt of long texts on the real canvas", () => {
  it.each(
    [58, 80].flatMap((paper) =>
      ["word", "line", "mixed", "emoji", "code", "tenThousand"].map((kind) => ({ paper, kind })),
    ),
  )(
    "keeps the $kind texts on the $paper mm paper and off the amount columns",
    ({ paper, kind }) => {
      const receipt = receipts.find((one) => one.paper === paper && one.kind === kind);
      expect(receipt).toBeDefined();
      // The rule under the column heads and the one over the total were found, and names between.
      expect(receipt!.width).toBe(paper === 58 ? 384 : 576);
      expect(receipt!.solids).toBe(2);
      expect(receipt!.nameRows).toBeGreaterThan(20);
      expect({ offPaper: receipt!.offPaper, overColumns: receipt!.overColumns }).toEqual({
        offPaper: 0,
        overColumns: 0,
      });
    },
  );
});
