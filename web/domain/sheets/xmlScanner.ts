/**
 * XML read as a stream of bytes: tags, texts and their nesting are handed over one by one and
 * never gathered into a document, so what a file costs is what its reader keeps.
 */
import { damagedFile, fileTooLarge } from "./sheetErrors";

const LT = 0x3c;
const GT = 0x3e;
const SLASH = 0x2f;
const BANG = 0x21;
const QUESTION = 0x3f;
const AMP = 0x26;
const SEMICOLON = 0x3b;
const EQUALS = 0x3d;
const QUOTE = 0x22;
const COLON = 0x3a;
const APOSTROPHE = 0x27;

/** The longest tag, text run or comment a sheet may hold; a cell of Excel holds 32,767 characters. */
export const MAX_TOKEN_BYTES = 1024 * 1024;

export interface XmlTag {
  /** The element's name without its prefix. */
  readonly name: string;
  /** An attribute by its name without a prefix, else with any prefix but xmlns; entities decoded. */
  attribute(localName: string): string | null;
}

export interface XmlHandler {
  /** A start tag; a self-closing one is followed by its `close` at once. */
  open(tag: XmlTag): void;
  close(name: string): void;
  /** Character data with entities decoded; the bytes are valid only during the call. */
  text(bytes: Uint8Array, start: number, end: number): void;
}

/** The first `byte` in [from, end), or -1; the engine's own search would run on to the buffer's end. */
function find(bytes: Uint8Array, byte: number, from: number, end: number): number {
  for (let i = from; i < end; i++) if (bytes[i] === byte) return i;
  return -1;
}

const isSpace = (byte: number) => byte === 0x20 || byte === 0x0a || byte === 0x0d || byte === 0x09;
const utf8 = new TextDecoder("utf-8");
const NAMED_ENTITIES: Record<string, number> = {
  amp: 0x26,
  lt: 0x3c,
  gt: 0x3e,
  quot: 0x22,
  apos: 0x27,
};

type TokenKind = "text" | "tag" | "end-tag" | "comment" | "cdata" | "instruction";

const COMMENT_OPEN = [LT, BANG, 0x2d, 0x2d];
const CDATA_OPEN = [LT, BANG, 0x5b, 0x43, 0x44, 0x41, 0x54, 0x41, 0x5b];

function startsWith(bytes: Uint8Array, at: number, end: number, prefix: readonly number[]) {
  if (end - at < prefix.length) return null;
  for (let i = 0; i < prefix.length; i++) if (bytes[at + i] !== prefix[i]) return false;
  return true;
}

/** The kind of the token at `at`; null while too few bytes have come to tell. */
function kindAt(bytes: Uint8Array, at: number, end: number): TokenKind | null {
  if (bytes[at] !== LT) return "text";
  if (end - at < 2) return null;
  const second = bytes[at + 1];
  if (second === SLASH) return "end-tag";
  if (second === QUESTION) return "instruction";
  if (second !== BANG) return "tag";
  const comment = startsWith(bytes, at, end, COMMENT_OPEN);
  if (comment) return "comment";
  const cdata = startsWith(bytes, at, end, CDATA_OPEN);
  if (cdata) return "cdata";
  if (comment === null || cdata === null) return null;
  // A document type could declare entities that expand without end: no sheet has one.
  throw damagedFile();
}

const TERMINATORS: Partial<Record<TokenKind, { bytes: number[]; minLength: number }>> = {
  comment: { bytes: [0x2d, 0x2d, GT], minLength: 7 },
  cdata: { bytes: [0x5d, 0x5d, GT], minLength: 12 },
  instruction: { bytes: [QUESTION, GT], minLength: 4 },
};

/** Where a token that is scanned in parts goes on: the byte to look from and an open quote. */
interface Resume {
  from: number;
  quote: number;
}

/** The end (exclusive) of the token of `kind` at `at`, or -1 when it goes on past `end`. */
function tokenEnd(kind: TokenKind, bytes: Uint8Array, at: number, end: number, resume: Resume) {
  const from = Math.max(resume.from, at);
  if (kind === "text") {
    const lt = bytes.indexOf(LT, from);
    if (lt >= 0 && lt < end) return lt;
    resume.from = end;
    return -1;
  }
  const terminator = TERMINATORS[kind];
  if (terminator) {
    const last = terminator.bytes.length - 1;
    for (let gt = bytes.indexOf(GT, from); gt >= 0 && gt < end; gt = bytes.indexOf(GT, gt + 1)) {
      if (gt + 1 - at < terminator.minLength) continue;
      let matches = true;
      for (let i = 0; i < last && matches; i++)
        matches = bytes[gt - last + i] === terminator.bytes[i];
      if (matches) return gt + 1;
    }
    resume.from = end;
    return -1;
  }
  // Tags: a ">" inside a quoted attribute value does not end them.
  let quote = resume.quote;
  for (let i = from; i < end; i++) {
    const byte = bytes[i];
    if (quote !== 0) {
      if (byte === quote) quote = 0;
    } else if (byte === QUOTE || byte === APOSTROPHE) quote = byte;
    else if (byte === GT) return i + 1;
  }
  resume.from = end;
  resume.quote = quote;
  return -1;
}

/** A growing byte buffer kept between calls. */
class ByteBuffer {
  bytes = new Uint8Array(1024);
  length = 0;

  reserve(extra: number): void {
    if (this.length + extra <= this.bytes.length) return;
    let size = this.bytes.length * 2;
    while (size < this.length + extra) size *= 2;
    const grown = new Uint8Array(size);
    grown.set(this.bytes.subarray(0, this.length));
    this.bytes = grown;
  }

  append(source: Uint8Array, start: number, end: number): void {
    this.reserve(end - start);
    this.bytes.set(source.subarray(start, end), this.length);
    this.length += end - start;
  }

  pushCodePoint(code: number): void {
    this.reserve(4);
    const out = this.bytes;
    if (code < 0x80) out[this.length++] = code;
    else if (code < 0x800) {
      out[this.length++] = 0xc0 | (code >> 6);
      out[this.length++] = 0x80 | (code & 0x3f);
    } else if (code < 0x10000) {
      out[this.length++] = 0xe0 | (code >> 12);
      out[this.length++] = 0x80 | ((code >> 6) & 0x3f);
      out[this.length++] = 0x80 | (code & 0x3f);
    } else {
      out[this.length++] = 0xf0 | (code >> 18);
      out[this.length++] = 0x80 | ((code >> 12) & 0x3f);
      out[this.length++] = 0x80 | ((code >> 6) & 0x3f);
      out[this.length++] = 0x80 | (code & 0x3f);
    }
  }
}

/** The code point of the reference between "&" and ";" (exclusive), or null when it is none. */
function referenceCode(bytes: Uint8Array, start: number, end: number): number | null {
  let name = "";
  for (let i = start; i < end; i++) name += String.fromCharCode(bytes[i]);
  let code: number;
  if (name.startsWith("#x"))
    code = /^#x[0-9a-fA-F]+$/.test(name) ? parseInt(name.slice(2), 16) : NaN;
  else if (name.startsWith("#")) code = /^#[0-9]+$/.test(name) ? parseInt(name.slice(1), 10) : NaN;
  else code = NAMED_ENTITIES[name] ?? NaN;
  return code > 0 && code < 0x110000 ? code : null;
}

const MAX_REFERENCE = 16;

/** Replaces each entity and character reference of the range into `out`; a bad one is damage. */
function decodeReferences(bytes: Uint8Array, start: number, end: number, out: ByteBuffer): void {
  out.length = 0;
  let at = start;
  for (let amp = find(bytes, AMP, at, end); amp >= 0; amp = find(bytes, AMP, at, end)) {
    out.append(bytes, at, amp);
    const semicolon = find(bytes, SEMICOLON, amp + 1, Math.min(end, amp + MAX_REFERENCE + 1));
    if (semicolon < 0) throw damagedFile();
    const code = referenceCode(bytes, amp + 1, semicolon);
    if (code === null) throw damagedFile();
    out.pushCodePoint(code);
    at = semicolon + 1;
  }
  out.append(bytes, at, end);
}

function decodeText(bytes: Uint8Array, start: number, end: number): string {
  let ascii = end - start <= 64;
  for (let i = start; ascii && i < end; i++) ascii = bytes[i] < 0x80;
  if (!ascii) return utf8.decode(bytes.subarray(start, end));
  return String.fromCharCode.apply(null, bytes.subarray(start, end) as unknown as number[]);
}

/** The tag being handed over; one object serves every tag, read during the call only. */
class ScannedTag implements XmlTag {
  name = "";
  private bytes: Uint8Array = new Uint8Array(0);
  private start = 0;
  private end = 0;
  private readonly scratch = new ByteBuffer();

  reset(name: string, bytes: Uint8Array, start: number, end: number): void {
    this.name = name;
    this.bytes = bytes;
    this.start = start;
    this.end = end;
  }

  attribute(localName: string): string | null {
    const { bytes, end } = this;
    let prefixed = -1;
    let at = this.start;
    for (;;) {
      while (at < end && isSpace(bytes[at])) at++;
      const nameStart = at;
      while (at < end && bytes[at] !== EQUALS && !isSpace(bytes[at])) at++;
      if (at === nameStart || at >= end) break;
      const nameEnd = at;
      while (at < end && isSpace(bytes[at])) at++;
      if (bytes[at] !== EQUALS) throw damagedFile();
      at++;
      while (at < end && isSpace(bytes[at])) at++;
      const quote = bytes[at];
      if (quote !== QUOTE && quote !== APOSTROPHE) throw damagedFile();
      const close = find(bytes, quote, at + 1, end);
      if (close < 0) throw damagedFile();
      const match = nameMatch(bytes, nameStart, nameEnd, localName);
      if (match === "plain") return this.value(at + 1, close);
      if (match === "prefixed" && prefixed < 0) prefixed = at + 1;
      at = close + 1;
    }
    return prefixed < 0
      ? null
      : this.value(prefixed, find(bytes, bytes[prefixed - 1], prefixed, end));
  }

  private value(start: number, end: number): string {
    if (find(this.bytes, AMP, start, end) < 0) return decodeText(this.bytes, start, end);
    decodeReferences(this.bytes, start, end, this.scratch);
    return decodeText(this.scratch.bytes, 0, this.scratch.length);
  }
}

const XMLNS = [0x78, 0x6d, 0x6c, 0x6e, 0x73];

/** Whether an attribute's name is `localName` itself, or it with a prefix other than xmlns. */
function nameMatch(bytes: Uint8Array, start: number, end: number, localName: string) {
  const length = localName.length;
  if (end - start < length) return null;
  for (let i = 0; i < length; i++) {
    if (bytes[end - length + i] !== localName.charCodeAt(i)) return null;
  }
  if (end - start === length) return "plain";
  if (bytes[end - length - 1] !== COLON) return null;
  const prefixLength = end - length - 1 - start;
  if (prefixLength === 0) return null;
  const xmlns = prefixLength === 5 && XMLNS.every((byte, i) => bytes[start + i] === byte);
  return xmlns ? null : "prefixed";
}

interface ElementName {
  qualified: string;
  /** Without its prefix. */
  local: string;
}

/** Element names met so far, so a name is not made anew for every tag. */
class NameCache {
  private readonly entries: Array<{ bytes: Uint8Array; name: ElementName }> = [];

  nameOf(bytes: Uint8Array, start: number, end: number): ElementName {
    const length = end - start;
    for (const entry of this.entries) {
      if (entry.bytes.length !== length) continue;
      let same = true;
      for (let i = 0; i < length && same; i++) same = entry.bytes[i] === bytes[start + i];
      if (same) return entry.name;
    }
    const qualified = decodeText(bytes, start, end);
    const name = { qualified, local: qualified.slice(qualified.indexOf(":") + 1) };
    if (this.entries.length < 64) this.entries.push({ bytes: bytes.slice(start, end), name });
    return name;
  }
}

/**
 * Feeds a handler from XML bytes given in parts of any size. Refuses what a document parser
 * would (a tag closed by another's name, a document type, a bad reference, no single root) and a
 * token longer than MAX_TOKEN_BYTES.
 */
export class XmlScanner {
  private readonly pending = new ByteBuffer();
  private pendingKind: TokenKind | null = null;
  private readonly resume: Resume = { from: 0, quote: 0 };
  private readonly open: string[] = [];
  private rootClosed = false;
  private rootOpened = false;
  private readonly names = new NameCache();
  private readonly tag = new ScannedTag();
  private readonly decoded = new ByteBuffer();

  constructor(private readonly handler: XmlHandler) {}

  push(chunk: Uint8Array): void {
    let at = 0;
    if (this.pending.length > 0) {
      at = this.finishPending(chunk);
      if (at < 0) return;
    }
    at = this.scan(chunk, at);
    if (at < chunk.length) {
      this.pending.length = 0;
      this.pending.append(chunk, at, chunk.length);
      this.checkPendingSize();
    }
  }

  end(): void {
    if (this.pending.length > 0) {
      const { bytes, length } = this.pending;
      if (kindAt(bytes, 0, length) !== "text") throw damagedFile();
      this.emit("text", bytes, 0, length);
      this.pending.length = 0;
    }
    if (!this.rootClosed || this.open.length > 0) throw damagedFile();
  }

  /** Completes the token carried over from the last part; answers where the chunk goes on. */
  private finishPending(chunk: Uint8Array): number {
    const carried = this.pending.length;
    this.pending.append(chunk, 0, chunk.length);
    const { bytes, length } = this.pending;
    const kind = (this.pendingKind ??= kindAt(bytes, 0, length));
    if (kind === null) return this.checkPendingSize();
    const end = tokenEnd(kind, bytes, 0, length, this.resume);
    if (end < 0) return this.checkPendingSize();
    this.emit(kind, bytes, 0, end);
    this.pending.length = 0;
    return end - carried;
  }

  private checkPendingSize(): -1 {
    if (this.pending.length > MAX_TOKEN_BYTES) throw fileTooLarge();
    return -1;
  }

  /** Hands over every whole token from `at`; answers where the unfinished one begins. */
  private scan(bytes: Uint8Array, at: number): number {
    const end = bytes.length;
    while (at < end) {
      const kind = kindAt(bytes, at, end);
      this.resume.from = at;
      this.resume.quote = 0;
      const tokenStop = kind === null ? -1 : tokenEnd(kind, bytes, at, end, this.resume);
      if (tokenStop < 0) {
        this.pendingKind = kind;
        // Resumed within the carried bytes, which start at the token.
        this.resume.from -= at;
        return at;
      }
      this.emit(kind!, bytes, at, tokenStop);
      at = tokenStop;
    }
    return at;
  }

  private emit(kind: TokenKind, bytes: Uint8Array, start: number, end: number): void {
    if (end - start > MAX_TOKEN_BYTES) throw fileTooLarge();
    this.pendingKind = null;
    this.resume.from = 0;
    this.resume.quote = 0;
    switch (kind) {
      case "text":
        return this.text(bytes, start, end);
      case "cdata":
        if (this.open.length === 0) throw damagedFile();
        return this.handler.text(bytes, start + 9, end - 3);
      case "tag":
        return this.startTag(bytes, start, end);
      case "end-tag":
        return this.endTag(bytes, start, end);
      default:
        return;
    }
  }

  private text(bytes: Uint8Array, start: number, end: number): void {
    if (this.open.length === 0) {
      // The byte-order mark a text decoder would drop.
      const mark = bytes[start] === 0xef && bytes[start + 1] === 0xbb && bytes[start + 2] === 0xbf;
      if (mark && !this.rootOpened) start += 3;
      for (let i = start; i < end; i++) if (!isSpace(bytes[i])) throw damagedFile();
      return;
    }
    if (find(bytes, AMP, start, end) < 0) {
      this.handler.text(bytes, start, end);
      return;
    }
    decodeReferences(bytes, start, end, this.decoded);
    this.handler.text(this.decoded.bytes, 0, this.decoded.length);
  }

  private startTag(bytes: Uint8Array, start: number, end: number): void {
    const selfClosing = bytes[end - 2] === SLASH;
    const close = selfClosing ? end - 2 : end - 1;
    let nameEnd = start + 1;
    while (nameEnd < close && !isSpace(bytes[nameEnd])) nameEnd++;
    if (nameEnd === start + 1) throw damagedFile();
    if (this.open.length === 0 && this.rootClosed) throw damagedFile();
    const { qualified, local } = this.names.nameOf(bytes, start + 1, nameEnd);
    this.rootOpened = true;
    this.tag.reset(local, bytes, nameEnd, close);
    this.open.push(qualified);
    this.handler.open(this.tag);
    if (selfClosing) this.closeElement(local);
  }

  private endTag(bytes: Uint8Array, start: number, end: number): void {
    let nameEnd = end - 1;
    while (nameEnd > start + 2 && isSpace(bytes[nameEnd - 1])) nameEnd--;
    const { qualified, local } = this.names.nameOf(bytes, start + 2, nameEnd);
    if (this.open[this.open.length - 1] !== qualified) throw damagedFile();
    this.closeElement(local);
  }

  private closeElement(name: string): void {
    this.open.pop();
    if (this.open.length === 0) this.rootClosed = true;
    this.handler.close(name);
  }
}

/** A reader's text of one element: its character data gathered up to a cap, then decoded. */
export class TextCollector {
  private readonly buffer = new ByteBuffer();

  constructor(private readonly maxBytes: number) {}

  add(bytes: Uint8Array, start: number, end: number): void {
    const room = this.maxBytes - this.buffer.length;
    if (room > 0) this.buffer.append(bytes, start, Math.min(end, start + room));
  }

  /** The gathered text, and an empty collector again. */
  take(): string {
    const text = decodeText(this.buffer.bytes, 0, this.buffer.length);
    this.buffer.length = 0;
    return text;
  }
}
