import { describe, expect, it } from "vitest";
import { DAMAGED_FILE, FILE_TOO_LARGE } from "./sheetErrors";
import { MAX_TOKEN_BYTES, XmlScanner, type XmlHandler } from "./xmlScanner";

const encode = (text: string) => new TextEncoder().encode(text);
const utf8 = new TextDecoder();

/** The events a document gives when fed in parts of `size` bytes (whole when 0). */
function eventsOf(bytes: Uint8Array, size = 0): string[] {
  const events: string[] = [];
  let text = "";
  const flush = () => {
    if (text) events.push(`text ${text}`);
    text = "";
  };
  const handler: XmlHandler = {
    open(tag) {
      flush();
      const attributes = ["r", "t", "id", "Target"].map((name) => `${name}=${tag.attribute(name)}`);
      events.push(`open ${tag.name} ${attributes.join(" ")}`);
    },
    close(name) {
      flush();
      events.push(`close ${name}`);
    },
    text(chunk, start, end) {
      text += utf8.decode(chunk.subarray(start, end));
    },
  };
  const scanner = new XmlScanner(handler);
  const step = size || bytes.length;
  for (let at = 0; at < bytes.length; at += step) scanner.push(bytes.subarray(at, at + step));
  scanner.end();
  flush();
  return events;
}

const DOCUMENT = `\uFEFF<?xml version="1.0" encoding="UTF-8"?>
<!-- a comment with <tags> and -- dashes -->
<x:root xmlns:x="urn:x" xmlns:r="urn:r">
  <x:c r="A1" t='s' x:other="a>b"><x:v>1 &amp; 2 &lt;3&gt; &quot;&apos; &#1587;&#x0644;</x:v></x:c>
  <x:c r:id="rId7" Target="/xl/a&amp;b.xml"/>
  <x:t><![CDATA[<not a tag> & not an entity]]>صنف</x:t>
  <x:row ></x:row >
</x:root>
`;

describe("XmlScanner", () => {
  it("hands over tags, attributes and texts with entities decoded", () => {
    expect(eventsOf(encode(DOCUMENT))).toEqual([
      "open root r=null t=null id=null Target=null",
      "text \n  ",
      "open c r=A1 t=s id=null Target=null",
      "open v r=null t=null id=null Target=null",
      "text 1 & 2 <3> \"' سل",
      "close v",
      "close c",
      "text \n  ",
      "open c r=null t=null id=rId7 Target=/xl/a&b.xml",
      "close c",
      "text \n  ",
      "open t r=null t=null id=null Target=null",
      "text <not a tag> & not an entityصنف",
      "close t",
      "text \n  ",
      "open row r=null t=null id=null Target=null",
      "close row",
      "text \n",
      "close root",
    ]);
  });

  it("gives the same events whatever size the parts come in", () => {
    const bytes = encode(DOCUMENT);
    const whole = eventsOf(bytes);
    for (const size of [1, 2, 3, 5, 8, 13, 64]) expect(eventsOf(bytes, size)).toEqual(whole);
  });

  it.each([
    ["a tag closed by another's name", "<a><b></a></b>", DAMAGED_FILE],
    ["a root left open", "<a><b></b>", DAMAGED_FILE],
    ["no root at all", "  ", DAMAGED_FILE],
    ["a second root", "<a/><b/>", DAMAGED_FILE],
    ["text outside the root", "<a/>text", DAMAGED_FILE],
    ["a document type", '<!DOCTYPE a [<!ENTITY e "e">]><a>&e;</a>', DAMAGED_FILE],
    ["an undeclared entity", "<a>&nbsp;</a>", DAMAGED_FILE],
    ["a reference to no character", "<a>&#0;</a>", DAMAGED_FILE],
    ["an ampersand alone", "<a>fish & chips</a>", DAMAGED_FILE],
    ["an attribute without quotes", "<a r=1></a>", DAMAGED_FILE],
    ["an unfinished tag", "<a></a", DAMAGED_FILE],
    [
      "a text run past the token limit",
      `<a>${"x".repeat(MAX_TOKEN_BYTES + 1)}</a>`,
      FILE_TOO_LARGE,
    ],
    ["a tag past the token limit", `<a b="${"x".repeat(MAX_TOKEN_BYTES)}"/>`, FILE_TOO_LARGE],
  ])("refuses %s", (_case, text, message) => {
    expect(() => eventsOf(encode(text), 4096)).toThrow(
      expect.objectContaining({ code: "BAD_FILE", message }),
    );
  });
});
