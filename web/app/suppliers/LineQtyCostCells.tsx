import { NumberInput } from "../ui/NumberInput";
import type { PanelLine } from "./panelLines";

/** The quantity and unit-cost cells of a goods line. */
export function LineQtyCostCells({
  line,
  onEdit,
}: {
  line: PanelLine;
  onEdit: (change: Partial<PanelLine>) => void;
}) {
  return (
    <>
      <td>
        <NumberInput
          aria-label={`كمية ${line.name}`}
          value={line.qty}
          min={0}
          onValue={(qty) => onEdit({ qty })}
        />
      </td>
      <td>
        <NumberInput
          aria-label={`سعر ${line.name}`}
          value={line.cost}
          min={0}
          onValue={(cost) => onEdit({ cost })}
        />
      </td>
    </>
  );
}
