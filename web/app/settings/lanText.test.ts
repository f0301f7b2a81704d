import { describe, expect, it } from "vitest";
import { firewallNote, hostAndPort, lanAddress, remainingText } from "./lanText";

describe("lanAddress", () => {
  it.each([
    [
      { running: true, port: 8765, addresses: ["192.168.1.20", "10.0.0.5"] },
      "http://192.168.1.20:8765/",
    ],
    [{ running: true, port: 9000, addresses: ["::1"] }, "http://[::1]:9000/"],
    [{ running: true, port: 8765, addresses: ["fd00::2a"] }, "http://[fd00::2a]:8765/"],
    [{ running: true, port: 8765, addresses: [] }, null],
    [{ running: false, port: 0, addresses: ["192.168.1.20"] }, null],
    [null, null],
  ])("%j gives %s", (status, address) => {
    expect(lanAddress(status)).toBe(address);
  });
});

describe("hostAndPort", () => {
  it.each([
    ["192.168.1.20", 8765, "192.168.1.20"],
    ["192.168.1.20", 9000, "192.168.1.20:9000"],
    ["fd00::2a", 9000, "[fd00::2a]:9000"],
  ])("%s on %i is written %s", (host, port, text) => {
    expect(hostAndPort(host, port)).toBe(text);
  });
});

describe("remainingText", () => {
  const madeAt = Date.parse("2026-03-01T10:00:00Z");
  const expires = "2026-03-01T10:10:00.000Z";
  it.each([
    [0, "10 دقائق"],
    [1_000, "9 دقائق و59 ثانية"],
    [1_001, "9 دقائق و59 ثانية"],
    [480_000, "دقيقتين"],
    [535_000, "دقيقة و5 ثوانٍ"],
    [540_000, "دقيقة"],
    [598_000, "ثانيتين"],
    [599_500, "ثانية"],
    [600_000, "لحظات"],
    [700_000, "لحظات"],
  ])("%i ms after the code was made shows %s", (elapsed, text) => {
    expect(remainingText(expires, madeAt + elapsed)).toBe(text);
  });
});

it("names the server's port for the firewall when it is known", () => {
  expect(firewallNote(9000)).toContain("TCP 9000");
  expect(firewallNote(null)).not.toMatch(/\d/);
});
