// Probe results travel as console lines on the standard output: "[probe] <name> <json>".
export function report(name, value = null) {
  console.log(`[probe] ${name} ${JSON.stringify(value)}`);
}

// Settles a promise into {ok, value} or {ok:false, error, type} so results can be logged as JSON.
export async function settle(promise) {
  try {
    return { ok: true, value: await promise };
  } catch (error) {
    return { ok: false, error: typeof error === "string" ? error : String(error), type: typeof error };
  }
}
