import { report } from "/report.js";
import { listen, shell } from "/host.js";

// Hands the shell a CSV as the page's own blob download, as the invoices export does; the test
// reads the file, or the failure the page is told about.
let failure = null;
await listen("download:failed", ({ payload }) => {
  failure = payload;
});
const blob = new Blob(["\uFEFF\"id\",\"client\"\n\"INV-1001-ABC\",\"سامر\""], {
  type: "text/csv;charset=utf-8",
});
const url = URL.createObjectURL(blob);
const link = document.createElement("a");
link.href = url;
link.download = "dafrel-invoices-2026-03.csv";
document.body.append(link);
link.click();
link.remove();
await new Promise((done) => setTimeout(done, 3000));
URL.revokeObjectURL(url);
report("download", { failure, still_at: location.pathname });
void shell("window.destroy");
