import { describe, expect, it } from "vitest";
import { whatsappLink, whatsappNumber } from "./shareLinks";

describe("whatsappNumber", () => {
  it.each([
    ["0933 123 456", "963933123456"],
    ["00963 933 123456", "963933123456"],
    ["+963 933 123 456", "963933123456"],
    ["+1 (555) 010-0000", "15550100000"],
    ["963933123456", "963933123456"],
    ["0", "963"],
    ["", ""],
    ["بلا رقم", ""],
    [null, ""],
  ])("%j becomes %j", (phone, expected) => {
    expect(whatsappNumber(phone)).toBe(expected);
  });
});

describe("whatsappLink", () => {
  it("puts the number in the path and the message, encoded, in the text query", () => {
    expect(whatsappLink("963933123456", "مرحبًا & شكرًا\n- رز: 2")).toBe(
      "https://wa.me/963933123456?text=" + encodeURIComponent("مرحبًا & شكرًا\n- رز: 2"),
    );
  });

  it("without a number leaves the chat to pick, and stays one clean https link", () => {
    const link = whatsappLink("", 'قال "نعم" ثم سطر\nجديد');
    expect(link.startsWith("https://wa.me/?text=")).toBe(true);
    expect(link).not.toMatch(/[\s"]/);
  });
});
