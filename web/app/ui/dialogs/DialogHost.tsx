import { useSyncExternalStore } from "react";
import { ConfirmDialog } from "./ConfirmDialog";
import { currentDialogs, subscribeDialogs } from "./dialogQueue";
import { PickDialog } from "./PickDialog";
import { TextDialog } from "./TextDialog";

/** Mounted once beside the application root; shows the oldest waiting dialog request. */
export function DialogHost() {
  const requests = useSyncExternalStore(subscribeDialogs, currentDialogs);
  const request = requests[0];
  if (!request) return null;
  switch (request.kind) {
    case "text":
      return <TextDialog key={request.serial} request={request} />;
    case "confirm":
      return <ConfirmDialog key={request.serial} request={request} />;
    case "pick":
      return <PickDialog key={request.serial} request={request} />;
  }
}
