// @vitest-environment happy-dom
// The cashier devices panel in the real program under Xvfb, driven as the owner would: the shop
// network switched on, a code made, a second backend (its own host process and data folder)
// joining with it, the till listed, then revoked; the till's own status strip then says so.
import { join } from "node:path";
import { afterEach, expect, it } from "vitest";
import type { LinkStatus } from "../../backend/link/linkStatus";
import { startTestBackend } from "../../backend/testing/backendHarness";
import { freePort } from "../../test/freePort";
import { startProgram, sourceDir, type RunningProgram } from "../../test/programRun";
import { LinkStatusStrip } from "../link/LinkStatusStrip";
import { renderInDom, type Rendered } from "../ui/testing/renderInDom";

const running: RunningProgram[] = [];
let rendered: Rendered | null = null;
afterEach(async () => {
  await rendered?.unmount();
  rendered = null;
  await Promise.all(running.splice(0).map((program) => program.stop()));
});

it("links a second backend with a code made on the settings page, lists it, and tells the till once revoked", async () => {
  const port = await freePort();
  const scripts = join(sourceDir, "tests", "functional", "init_scripts");
  const program = startProgram(
    [
      `--init-script=${join(scripts, "page_driver.js")}`,
      `--init-script=${join(scripts, "cashier_devices.js")}`,
    ],
    { DAFREL_LAN_BIND: "127.0.0.1", DAFREL_LAN_PORT: String(port), DAFREL_ALLOW_MULTI: "1" },
  );
  running.push(program);
  const failed = program.report("cashiers-error", 240_000).then((error) => {
    throw new Error(`the page failed: ${error}`);
  });
  const step = <T,>(name: string) =>
    Promise.race([program.report(name, 120_000) as Promise<T>, failed]);

  expect(await step("cashiers-on")).toEqual({
    address: `127.0.0.1:${port}`,
    toast: "شبكة المحل تعمل",
  });
  const { code, text } = await step<{ code: string; text: string }>("cashiers-code");
  expect(code).toMatch(/^\d{6}$/);
  expect(text).toContain("رمز الربط. اكتبه مع العنوان على الجهاز الجديد");

  const till = await startTestBackend();
  await till.call("link.join", { address: `127.0.0.1:${port}`, code, name: "كاشير الباب" });
  expect(await till.call("link.status", {})).toMatchObject({ online: true, device_no: 2 });

  const listed = await step<{ row: string; toast: string; code_shown: boolean }>("cashiers-listed");
  expect(listed.row).toContain("كاشير الباب");
  expect(listed.row).toContain("الجهاز 2 · آخر اتصال: ");
  expect(listed.code_shown).toBe(false);
  expect(listed.toast).toBe("رُبط كاشير الباب");

  const revoked = await step<{ question: string; toast: string }>("cashiers-revoked");
  expect(revoked.question).toContain("إلغاء ربط «كاشير الباب»؟");
  expect(revoked.toast).toBe("أُلغي ربط كاشير الباب");

  await till.backend.linkTick();
  const status = (await till.call("link.status", {})) as LinkStatus;
  expect(status).toMatchObject({ revoked: true, online: false });
  rendered = await renderInDom(<LinkStatusStrip status={status} />);
  expect(rendered.container.textContent).toBe("أُلغي ربط هذا الجهاز");
}, 300_000);
