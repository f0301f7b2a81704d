// The camera's decoder: the package's multi-format reader for every format but UPC-E, then our
// own UPC-E reader on what it did not read.
import {
  type BinaryBitmap,
  DecodeHintType,
  MultiFormatReader,
  type Reader,
  type Result,
} from "@zxing/library";
import { BarcodeFormat, BrowserCodeReader } from "@zxing/browser";
import { UpcEReader } from "./upcEReader";

class ScreenBarcodeReader implements Reader {
  private readonly others = new MultiFormatReader();
  private readonly upcE: UpcEReader | null;
  private readonly hints: Map<DecodeHintType, unknown>;

  constructor(formats: BarcodeFormat[]) {
    this.hints = new Map<DecodeHintType, unknown>([
      [DecodeHintType.POSSIBLE_FORMATS, formats.filter((f) => f !== BarcodeFormat.UPC_E)],
    ]);
    this.others.setHints(this.hints);
    this.upcE = formats.includes(BarcodeFormat.UPC_E) ? new UpcEReader() : null;
  }

  decode(image: BinaryBitmap): Result {
    try {
      return this.others.decodeWithState(image);
    } catch (error) {
      if (!this.upcE) throw error;
      return this.upcE.decode(image, this.hints);
    }
  }

  reset(): void {
    this.others.reset();
    this.upcE?.reset();
  }
}

export function screenBarcodeReader(
  formatNames: readonly (keyof typeof BarcodeFormat)[],
  options: ConstructorParameters<typeof BrowserCodeReader>[2],
): BrowserCodeReader {
  const formats = formatNames.map((name) => BarcodeFormat[name]);
  return new BrowserCodeReader(new ScreenBarcodeReader(formats), undefined, options);
}
