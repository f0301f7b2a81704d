/**
 * A PDF of A4 pages, each one full-width JPEG image from the top of the page. It knows only this
 * layout, which is all statements and label sheets need.
 */

export interface PdfPage {
  jpeg: Uint8Array;
  /** Pixels of the image. */
  width: number;
  height: number;
}

const A4_WIDTH_PT = 595.28;
const A4_HEIGHT_PT = 841.89;

class ByteSink {
  private readonly parts: Uint8Array[] = [];
  private readonly encoder = new TextEncoder();
  length = 0;

  text(text: string): void {
    this.bytes(this.encoder.encode(text));
  }

  bytes(bytes: Uint8Array): void {
    this.parts.push(bytes);
    this.length += bytes.length;
  }

  joined(): Uint8Array {
    const out = new Uint8Array(this.length);
    let at = 0;
    for (const part of this.parts) {
      out.set(part, at);
      at += part.length;
    }
    return out;
  }
}

/** Where the image stands: full width, squeezed to the page height when taller than A4. */
export function pageContent(width: number, height: number): string {
  const h = Math.min(A4_HEIGHT_PT, (A4_WIDTH_PT * height) / width);
  return `q ${A4_WIDTH_PT} 0 0 ${h.toFixed(2)} 0 ${(A4_HEIGHT_PT - h).toFixed(2)} cm /Im0 Do Q`;
}

export function buildPdf(pages: readonly PdfPage[]): Uint8Array {
  if (pages.length === 0) throw new Error("no pages");
  const out = new ByteSink();
  const offsets: number[] = [];
  const object = (n: number, write: () => void) => {
    offsets[n] = out.length;
    out.text(`${n} 0 obj\n`);
    write();
    out.text("\nendobj\n");
  };

  out.text("%PDF-1.4\n%");
  out.bytes(new Uint8Array([0xc3, 0xa2, 0xc3, 0xa3, 0xc3, 0x8f, 0xc3, 0x93, 0x0a]));
  object(1, () => out.text("<< /Type /Catalog /Pages 2 0 R >>"));
  const kids = pages.map((_, i) => `${3 + 3 * i} 0 R`).join(" ");
  object(2, () => out.text(`<< /Type /Pages /Kids [${kids}] /Count ${pages.length} >>`));

  pages.forEach((page, i) => {
    const [pageObject, contentObject, imageObject] = [3 + 3 * i, 4 + 3 * i, 5 + 3 * i];
    object(pageObject, () =>
      out.text(
        `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${A4_WIDTH_PT} ${A4_HEIGHT_PT}] ` +
          `/Resources << /XObject << /Im0 ${imageObject} 0 R >> >> /Contents ${contentObject} 0 R >>`,
      ),
    );
    const content = new TextEncoder().encode(pageContent(page.width, page.height));
    object(contentObject, () => {
      out.text(`<< /Length ${content.length} >>\nstream\n`);
      out.bytes(content);
      out.text("\nendstream");
    });
    object(imageObject, () => {
      out.text(
        `<< /Type /XObject /Subtype /Image /Width ${page.width} /Height ${page.height} ` +
          `/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length ${page.jpeg.length} >>\nstream\n`,
      );
      out.bytes(page.jpeg);
      out.text("\nendstream");
    });
  });

  const size = 3 + 3 * pages.length;
  const xref = out.length;
  out.text(`xref\n0 ${size}\n0000000000 65535 f \n`);
  for (let n = 1; n < size; n++) out.text(`${String(offsets[n]).padStart(10, "0")} 00000 n \n`);
  out.text(`trailer\n<< /Size ${size} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`);
  return out.joined();
}
