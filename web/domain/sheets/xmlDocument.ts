/** XML of spreadsheet files through the engine's parser, elements and attributes by local name. */
import { damagedFile } from "./sheetErrors";

// No spreadsheet format declares a document type; refusing one keeps entity expansion out.
const DOCTYPE = /<!DOCTYPE/i;
const PREFIX_DECLARATION = /\sxmlns:([A-Za-z_][\w.-]*)\s*=/g;

// The prefixes a document declares: attributes are looked up by their qualified names, as
// reading attribute nodes one by one is slow in the engine.
const declaredPrefixes = new WeakMap<Document, string[]>();

export function parseXml(text: string): Document {
  if (DOCTYPE.test(text)) throw damagedFile();
  let document: Document;
  try {
    document = new DOMParser().parseFromString(text, "application/xml");
  } catch {
    throw damagedFile();
  }
  if (!document.documentElement || document.getElementsByTagName("parsererror").length > 0) {
    throw damagedFile();
  }
  const prefixes = new Set<string>();
  for (const match of text.matchAll(PREFIX_DECLARATION)) prefixes.add(match[1]);
  declaredPrefixes.set(document, [...prefixes]);
  return document;
}

// Walked by hand: wildcard namespace lookups are not served alike by every DOM.
function walkElements(
  root: Element | Document,
  localName: string,
  visit: (element: Element) => boolean,
): void {
  const stack: Element[] = [];
  for (let child = root.firstElementChild; child; child = child.nextElementSibling)
    stack.push(child);
  stack.reverse();
  while (stack.length > 0) {
    const element = stack.pop()!;
    if (element.localName === localName && !visit(element)) return;
    const children: Element[] = [];
    for (let child = element.firstElementChild; child; child = child.nextElementSibling) {
      children.push(child);
    }
    for (let i = children.length - 1; i >= 0; i--) stack.push(children[i]);
  }
}

/** Descendants with the local name, in document order, whatever their prefix. */
export function elementsNamed(root: Element | Document, localName: string): Element[] {
  const found: Element[] = [];
  walkElements(root, localName, (element) => found.push(element) > 0);
  return found;
}

export function firstNamed(root: Element | Document, localName: string): Element | null {
  let first: Element | null = null;
  walkElements(root, localName, (element) => {
    first = element;
    return false;
  });
  return first;
}

/** Direct children with the local name. */
export function childrenNamed(element: Element, localName: string): Element[] {
  const found: Element[] = [];
  for (let child = element.firstElementChild; child; child = child.nextElementSibling) {
    if (child.localName === localName) found.push(child);
  }
  return found;
}

/** An attribute by its name without a prefix or with any prefix the document declares. */
export function attributeNamed(element: Element, localName: string): string | null {
  const plain = element.getAttribute(localName);
  if (plain !== null) return plain;
  for (const prefix of declaredPrefixes.get(element.ownerDocument) ?? []) {
    if (prefix === "xmlns") continue;
    const prefixed = element.getAttribute(`${prefix}:${localName}`);
    if (prefixed !== null) return prefixed;
  }
  return null;
}

/** Concatenated texts of the descendants with the local name (rich-text runs become one text). */
export function textsOf(element: Element, localName: string): string {
  let text = "";
  for (const part of elementsNamed(element, localName)) text += part.textContent ?? "";
  return text;
}
