/** A failed backend operation, as `desktopCall` throws it. */
export class DesktopError extends Error {
  readonly code: string;

  constructor(message: string, code: string) {
    super(message);
    this.name = "DesktopError";
    this.code = code;
  }
}

/** A failed database action or web request, as `dbCall` and the web helpers throw it. */
export class ApiError extends Error {
  readonly status: number;
  readonly code: string | undefined;

  constructor(message: string, status: number, code?: string) {
    super(message);
    this.name = "ApiError";
    this.status = status;
    this.code = code;
  }
}

/** The fallback text of a failure that carries none. */
export const CALL_FAILED_MESSAGE = "تعذّر تنفيذ العملية";
