// A poll that may wait up to 15 s at the server must not start again while it is still out:
// piled-up polls would fill the server's 32 connections.
export function singleFlight(work: () => Promise<void>): () => Promise<void> {
  let running: Promise<void> | null = null;
  return () => {
    if (!running) running = work().finally(() => (running = null));
    return running;
  };
}
