/** True under the test runner, where checks too costly for the program are switched on. */
export function runningUnderTest(): boolean {
  return (import.meta as { env?: { MODE?: string } }).env?.MODE === "test";
}
