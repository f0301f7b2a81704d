// The tablet's device token, kept in the browser's local storage.
export const LAN_TOKEN_KEY = "dafrel.lan.token";

export function readLanToken(): string {
  try {
    return window.localStorage.getItem(LAN_TOKEN_KEY) ?? "";
  } catch {
    return "";
  }
}

export function saveLanToken(token: string): void {
  try {
    if (token) window.localStorage.setItem(LAN_TOKEN_KEY, token);
    else window.localStorage.removeItem(LAN_TOKEN_KEY);
  } catch {
    // Private browsing: the tablet pairs again after a reload.
  }
}
