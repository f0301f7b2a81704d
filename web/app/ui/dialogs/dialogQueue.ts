// Promise dialogs that any code may open without owning a component. Requests wait here, in
// the order they were made, until the mounted DialogHost shows them one at a time.

export type DialogInputMode = "text" | "numeric" | "decimal" | "tel" | "search" | "email" | "url";

export interface PickOption {
  label: string;
  hint?: string;
}

interface RequestBase {
  /** Tells successive requests apart so each one's dialog starts from fresh state. */
  serial: number;
}

export interface TextRequest extends RequestBase {
  kind: "text";
  message: string;
  defaultValue: string;
  inputMode: DialogInputMode;
  resolve: (answer: string | null) => void;
}

export interface ConfirmRequest extends RequestBase {
  kind: "confirm";
  message: string;
  confirmLabel: string;
  danger: boolean;
  resolve: (answer: boolean) => void;
}

export interface PickRequest extends RequestBase {
  kind: "pick";
  title: string;
  options: PickOption[];
  confirmLabel: string;
  noneLabel: string;
  resolve: (answer: number[] | null) => void;
}

export type DialogRequest = TextRequest | ConfirmRequest | PickRequest;

type NewRequest =
  | Omit<TextRequest, "serial">
  | Omit<ConfirmRequest, "serial">
  | Omit<PickRequest, "serial">;

let queuedDialogs: readonly DialogRequest[] = [];
let dialogSink: (() => void) | null = null;
let serialCounter = 0;

export function showDialog(request: NewRequest): void {
  queuedDialogs = [...queuedDialogs, { ...request, serial: ++serialCounter } as DialogRequest];
  dialogSink?.();
}

/** Resolves a request's promise and lets the next one show; a second answer is ignored. */
export function answerDialog<R extends DialogRequest>(
  request: R,
  answer: Parameters<R["resolve"]>[0],
): void {
  if (!queuedDialogs.includes(request)) return;
  queuedDialogs = queuedDialogs.filter((queued) => queued !== request);
  (request.resolve as (value: typeof answer) => void)(answer);
  dialogSink?.();
}

/** For the DialogHost: follows the queue while mounted; requests made before it wait and then show. */
export function subscribeDialogs(onChange: () => void): () => void {
  dialogSink = onChange;
  return () => {
    if (dialogSink === onChange) dialogSink = null;
  };
}

export function currentDialogs(): readonly DialogRequest[] {
  return queuedDialogs;
}

export function promptText(
  message: string,
  defaultValue = "",
  inputMode: DialogInputMode = "text",
): Promise<string | null> {
  return new Promise((resolve) =>
    showDialog({ kind: "text", message, defaultValue, inputMode, resolve }),
  );
}

export function confirmAction(
  message: string,
  { confirm = "موافق", danger = false }: { confirm?: string; danger?: boolean } = {},
): Promise<boolean> {
  return new Promise((resolve) =>
    showDialog({ kind: "confirm", message, confirmLabel: confirm, danger, resolve }),
  );
}

export function pickOptions(
  title: string,
  options: PickOption[],
  { confirm = "موافق", none = confirm }: { confirm?: string; none?: string } = {},
): Promise<number[] | null> {
  return new Promise((resolve) =>
    showDialog({ kind: "pick", title, options, confirmLabel: confirm, noneLabel: none, resolve }),
  );
}
