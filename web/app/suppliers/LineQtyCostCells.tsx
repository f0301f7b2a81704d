import { NumberInput } from "../ui/NumberInput";
import { lineBounds } from "../ui/typedNumber";
import type { PanelLine } from "./panelLines";

/** The quantity and unit-cost cells of a goods line. */
export function LineQtyCostCells({
  line,
  onEdit,
}: {
  line: PanelLine;
  onEdit: (change: Partial<PanelLine>) => void;
}) {
  const bounds = lineBounds(line.qty, line.cost);
  return (
    <>
      <td className="line-qty">
        <NumberInput
          aria-label={`كمية ${line.name}`}
          value={line.qty}
          {...bounds.qty}
          onValue={(qty) => onEdit({ qty })}
        />
      </td>
      <td>
        <NumberInput
          aria-label={`سعر ${line.name}`}
          value={line.cost}
          {...bounds.price}
          onValue={(cost) => onEdit({ cost })}
        />
      </td>
    </>
  );
}
