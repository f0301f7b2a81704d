// UPC-E symbols, read here because the decoder package's own UPC-E reader loses the digits it
// decodes and looks for the wrong end guard, so it never reads one. The guard and digit helpers
// are the package's, reached through its EAN-13 reader.
import {
  BarcodeFormat,
  type BitArray,
  ChecksumException,
  EAN13Reader,
  FormatException,
  NotFoundException,
  OneDReader,
  Result,
  ResultPoint,
} from "@zxing/library";

// Which of the six digits use the even (G) patterns, for each number system 0 and 1 and each
// check digit 0-9; bit 5 is the first digit.
const PARITY_BY_SYSTEM_AND_CHECK = [
  [0x38, 0x34, 0x32, 0x31, 0x2c, 0x26, 0x23, 0x2a, 0x29, 0x25],
  [0x07, 0x0b, 0x0d, 0x0e, 0x13, 0x19, 0x1c, 0x15, 0x16, 0x1a],
];
const END_GUARD = Int32Array.from([1, 1, 1, 1, 1, 1]);

/** The UPC-A number a UPC-E number (system, six digits, check) stands for. */
export function upcEToUpcA(upcE: string): string {
  const system = upcE[0];
  const d = upcE.slice(1, 7);
  const check = upcE.slice(7);
  const last = d[5];
  let body: string;
  if (last <= "2") body = `${d.slice(0, 2)}${last}0000${d.slice(2, 5)}`;
  else if (last === "3") body = `${d.slice(0, 3)}00000${d.slice(3, 5)}`;
  else if (last === "4") body = `${d.slice(0, 4)}00000${d[4]}`;
  else body = `${d.slice(0, 5)}0000${last}`;
  return `${system}${body}${check}`;
}

export class UpcEReader extends OneDReader {
  private readonly counters = new Int32Array(4);

  decodeRow(rowNumber: number, row: BitArray): Result {
    const start = EAN13Reader.findStartGuardPattern(row);
    let offset = start[1];
    let digits = "";
    let parity = 0;
    for (let index = 0; index < 6; index += 1) {
      const match = EAN13Reader.decodeDigit(
        row,
        this.counters,
        offset,
        EAN13Reader.L_AND_G_PATTERNS,
      );
      digits += String(match % 10);
      for (const width of this.counters) offset += width;
      if (match >= 10) parity |= 1 << (5 - index);
    }
    const system = PARITY_BY_SYSTEM_AND_CHECK.findIndex((row) => row.includes(parity));
    if (system < 0) throw new NotFoundException();
    const text = `${system}${digits}${PARITY_BY_SYSTEM_AND_CHECK[system].indexOf(parity)}`;

    const end = EAN13Reader.findGuardPattern(row, offset, true, END_GUARD, new Int32Array(6));
    // A quiet zone at least as wide as the end guard, as for the other UPC/EAN symbols.
    const quietEnd = end[1] + (end[1] - end[0]);
    if (quietEnd >= row.getSize() || !row.isRange(end[1], quietEnd, false))
      throw new NotFoundException();
    if (text.length !== 8) throw new FormatException();
    if (!EAN13Reader.checkStandardUPCEANChecksum(upcEToUpcA(text))) throw new ChecksumException();

    return new Result(
      text,
      new Uint8Array(0),
      0,
      [
        new ResultPoint((start[0] + start[1]) / 2, rowNumber),
        new ResultPoint((end[0] + end[1]) / 2, rowNumber),
      ],
      BarcodeFormat.UPC_E,
      Date.now(),
    );
  }
}
