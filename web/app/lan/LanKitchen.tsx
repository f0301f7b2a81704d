// The kitchen tablet: the pairing screen until it has a token, then the kitchen display.
import { useMemo, useState } from "react";
import { KitchenDisplay } from "../kitchen/KitchenDisplay";
import { lanKitchenClient } from "./lanKitchenClient";
import { readLanToken, saveLanToken } from "./lanToken";
import { PairScreen } from "./PairScreen";

export function LanKitchen() {
  const [token, setToken] = useState(readLanToken);
  const client = useMemo(() => (token ? lanKitchenClient(() => setToken("")) : null), [token]);
  if (!client) {
    return (
      <PairScreen
        role="kitchen"
        onPaired={(paired) => {
          saveLanToken(paired);
          setToken(paired);
        }}
      />
    );
  }
  return <KitchenDisplay client={client} />;
}
