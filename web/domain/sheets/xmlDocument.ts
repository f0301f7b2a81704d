/** XML of spreadsheet files through the engine's parser, elements and attributes by local name. */
import { damagedFile } from "./sheetErrors";

// No spreadsheet format declares a document type; refusing one keeps entity expansion out.
const DOCTYPE = /<!DOCTYPE/i;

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

/** An attribute by its name after any prefix; namespace declarations are not attributes here. */
export function attributeNamed(element: Element, localName: string): string | null {
  for (const attribute of Array.from(element.attributes)) {
    const name = attribute.name;
    if (name === "xmlns" || name.startsWith("xmlns:")) continue;
    if (name.slice(name.lastIndexOf(":") + 1) === localName) return attribute.value;
  }
  return null;
}

/** Concatenated texts of the descendants with the local name (rich-text runs become one text). */
export function textsOf(element: Element, localName: string): string {
  let text = "";
  for (const part of elementsNamed(element, localName)) text += part.textContent ?? "";
  return text;
}
