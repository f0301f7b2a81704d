import { report, settle } from "/report.js";
import { invoke, shell } from "/host.js";

// A file dialog answers later: the page keeps working while it is open, and the window may go
// with the dialog still open. Malformed options are refused before anything is shown.
let settled = false;
void settle(
  shell("dialog.open", {
    options: { title: "اختر ملفًا", multiple: true, filters: [{ name: "Excel", extensions: ["xlsx", "csv"] }] },
  }),
).then(() => (settled = true));
const during = await settle(invoke("android_to_background"));
report("dialog", {
  settled_while_open: settled,
  during,
  bad_filters: await settle(shell("dialog.open", { options: { filters: "xlsx" } })),
  bad_title: await settle(shell("dialog.save", { options: { title: 5 } })),
});
await shell("window.destroy");
