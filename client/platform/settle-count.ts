// Counting loads as they settle, for the loading screen's bar.

/** Reports how many of `total` loads have settled. */
export type Progress = (done: number, total: number) => void;

/**
 * Waits until every one of `loads` has settled, loaded or failed: reports (0, n) at once, then
 * (k, n) as each settles. Never rejects; whoever needs a load's value or failure awaits it.
 */
export async function countSettled(loads: ReadonlyArray<Promise<unknown>>, progress?: Progress): Promise<void> {
  const total = loads.length;
  let done = 0;
  progress?.(0, total);
  await Promise.all(
    loads.map(async (load) => {
      try {
        await load;
      } catch {
        // A failure settles the load as well.
      }
      done += 1;
      progress?.(done, total);
    }),
  );
}
