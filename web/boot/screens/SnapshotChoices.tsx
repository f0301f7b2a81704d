import type { ShopSnapshot } from "../../backend/backups/shopSnapshots";
import { formatDateTime } from "../../app/format/format";
import { fileSizeText } from "../../app/settings/deviceText";
import { holdsText, placeText } from "./startText";
import type { StartWork } from "./useStartRestore";

interface SnapshotChoicesProps {
  snapshots: readonly ShopSnapshot[];
  disabled: boolean;
  onRestore: (snapshot: ShopSnapshot) => void;
}

/** The shop's newest snapshots, each with what it holds and its own restore button. */
export function SnapshotChoices({ snapshots, disabled, onRestore }: SnapshotChoicesProps) {
  return (
    <ul className="start-snapshots">
      {snapshots.map((snapshot, index) => (
        <li key={snapshot.path} data-snapshot={snapshot.file}>
          <div>
            <b>{formatDateTime(snapshot.created_at)}</b>
            {index === 0 && <span className="start-newest">الأحدث</span>}
            <small>
              {placeText(snapshot)} · {fileSizeText(snapshot.size)} · {holdsText(snapshot)}
            </small>
          </div>
          <button
            type="button"
            className="secondary-button"
            disabled={disabled}
            onClick={() => onRestore(snapshot)}
          >
            استعادة
          </button>
        </li>
      ))}
    </ul>
  );
}

/** What the start screen's work is doing, or why it failed. */
export function StartWorkNote({ work }: { work: StartWork }) {
  if (work.kind === "idle") return null;
  if (work.kind === "failed") {
    return (
      <div className="start-work failed" role="alert">
        <p>{work.words}</p>
        <p className="path">{work.detail}</p>
      </div>
    );
  }
  return (
    <p className="start-work" role="status" data-start-work={work.kind}>
      {work.words}
    </p>
  );
}
