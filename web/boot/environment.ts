import "./bridgeGlobals";
import { hasHostBridge } from "./host";

/** True once the boot has installed the backend's bridge; screens test this, not the shell. */
export function isDesktop(): boolean {
  return typeof window !== "undefined" && window.dafrelDesktop !== undefined;
}

/** True in the Android build: the framework's bridge exists and the browser says Android. */
export function isAndroid(): boolean {
  return typeof window !== "undefined" && hasHostBridge() && /android/i.test(navigator.userAgent);
}
