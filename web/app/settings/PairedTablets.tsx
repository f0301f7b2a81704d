import type { ListedDevice } from "../../backend/network/deviceStore";
import { desktopCall } from "../../boot/desktopCall";
import { formatDateTime } from "../format/format";
import { confirmAction } from "../ui/dialogs/dialogQueue";
import type { ToastType } from "../ui/useToast";
import { ROLE_LABELS } from "./lanText";

interface PairedTabletsProps {
  devices: readonly ListedDevice[];
  notify: (text: string, type?: ToastType) => void;
  reload: () => Promise<unknown>;
}

const messageOf = (error: unknown, fallback: string) =>
  error instanceof Error && error.message ? error.message : fallback;

/** The paired waiter and kitchen tablets, each with its last contact and a revoke button. */
export function PairedTablets({ devices, notify, reload }: PairedTabletsProps) {
  const revoke = async (device: ListedDevice) => {
    const confirmed = await confirmAction(
      `إلغاء ربط «${device.name}»؟\nلن يرسل طلبات بعدها حتى يُربط من جديد.`,
      { confirm: "إلغاء الربط", danger: true },
    );
    if (!confirmed) return;
    try {
      await desktopCall("lan.revoke", { id: device.id });
      notify(`أُلغي ربط ${device.name}`, "ok");
    } catch (error) {
      notify(messageOf(error, "تعذّر الإلغاء"), "err");
    }
    await reload();
  };

  if (devices.length === 0) return null;
  return (
    <ul className="lan-devices">
      {devices.map((device) => (
        <li key={device.id} className="lan-device">
          <b>{device.name}</b>
          <span>
            {`${ROLE_LABELS[device.role]} · `}
            {device.last_seen_at
              ? `آخر اتصال: ${formatDateTime(device.last_seen_at)}`
              : "لم يتصل بعد"}
          </span>
          <button type="button" className="secondary-button" onClick={() => revoke(device)}>
            إلغاء الربط
          </button>
        </li>
      ))}
    </ul>
  );
}
