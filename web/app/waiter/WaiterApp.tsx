// The waiter's phone or tablet: pairing until it has a token, then the tables and one table at a
// time. Any UNPAIRED answer drops the token and shows the pairing screen again.
import "../lan/tablet.css";
import "./waiter.css";
import { useCallback, useEffect, useRef, useState } from "react";
import { readLanToken, saveLanToken } from "../lan/lanToken";
import { PairScreen } from "../lan/PairScreen";
import { TableScreen } from "./TableScreen";
import { TablesScreen } from "./TablesScreen";
import type { SendOutcome } from "./tableRounds";
import { useWaiterData } from "./useWaiterData";

export const TOAST_MS = 3500;

export function WaiterApp() {
  const [token, setToken] = useState(readLanToken);
  const unpair = useCallback(() => {
    saveLanToken("");
    setToken("");
  }, []);
  if (!token) {
    return (
      <PairScreen
        role="waiter"
        onPaired={(paired) => {
          saveLanToken(paired);
          setToken(paired);
        }}
      />
    );
  }
  return <WaiterScreens onUnpaired={unpair} />;
}

function WaiterScreens({ onUnpaired }: { onUnpaired(): void }) {
  const data = useWaiterData(onUnpaired);
  const [tableNo, setTableNo] = useState<number | null>(null);
  // A send's answer may come after its screen was left: it acts on the table shown by then.
  const shown = useRef(tableNo);
  shown.current = tableNo;
  const [toast, setToast] = useState("");
  const toastTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => clearTimeout(toastTimer.current ?? undefined), []);

  const showToast = (text: string) => {
    clearTimeout(toastTimer.current ?? undefined);
    setToast(text);
    toastTimer.current = setTimeout(() => setToast(""), TOAST_MS);
  };

  const sendDone = (outcome: SendOutcome) => {
    if (outcome.kind === "unpaired") return onUnpaired();
    if (outcome.kind !== "sent") return;
    const orderNo = outcome.answer.order?.order_no;
    const sentTable = outcome.tableNo;
    showToast(`أُرسل للمطبخ · طاولة ${sentTable}${orderNo != null ? ` · طلب ${orderNo}` : ""}`);
    // Back to the tables only from the table sent, and only when nothing is left on it to send.
    if (shown.current === sentTable && !outcome.draftLeft) setTableNo(null);
    // What the next tap is for must not wait for the next reload of the tables.
    data.showOrder(sentTable, outcome.answer.order);
    data.reloadTables();
  };

  return (
    <>
      {tableNo === null ? (
        <TablesScreen data={data} onOpen={setTableNo} />
      ) : (
        <TableScreen
          key={tableNo}
          tableNo={tableNo}
          data={data}
          onBack={() => setTableNo(null)}
          onSendDone={sendDone}
        />
      )}
      {toast && (
        <div className="wtr-toast" role="status">
          {toast}
        </div>
      )}
    </>
  );
}
