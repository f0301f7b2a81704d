/**
 * Waits for a new task of the page, so it can draw and take clicks between steps of long work.
 * A message comes back without the clamp that chained timers get.
 */
export function yieldToPage(): Promise<void> {
  if (typeof MessageChannel === "undefined")
    return new Promise((resolve) => setTimeout(resolve, 0));
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}
