// Wraps a host call so a test can see which commands and statements were sent.
import type { HostInvoke } from "../storage/dbHandle";

export interface RecordedCall {
  cmd: string;
  args: Record<string, unknown>;
}

export function recordCalls(invoke: HostInvoke): {
  invoke: HostInvoke;
  calls: RecordedCall[];
  statements(): string[];
} {
  const calls: RecordedCall[] = [];
  const recording: HostInvoke = (cmd, args = {}) => {
    calls.push({ cmd, args });
    return invoke(cmd, args);
  };
  return {
    invoke: recording,
    calls,
    /** The SQL texts sent through db_run, in order. */
    statements: () =>
      calls.filter((call) => call.cmd === "db_run").map((call) => String(call.args.sql)),
  };
}
