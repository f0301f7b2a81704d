import "../styles/index.css";
import { StrictMode, useEffect, useState } from "react";
import { createRoot } from "react-dom/client";
import { hasHostBridge, invoke } from "./host";

// Placeholder until the backend boots here: proves the page reaches the host.
function BridgeCheck() {
  const [status, setStatus] = useState("جارٍ الاتصال بالجهاز…");
  useEffect(() => {
    if (!hasHostBridge()) {
      setStatus("يعمل خارج البرنامج");
      return;
    }
    invoke<{ version: string }>("app_info")
      .then((info) => setStatus(`Dafrel ${info.version}`))
      .catch((error: unknown) => setStatus(String(error)));
  }, []);
  return <h1 className="boot-status">{status}</h1>;
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <BridgeCheck />
  </StrictMode>,
);
