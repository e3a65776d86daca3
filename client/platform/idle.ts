// Work put off until the page has a moment to spare.

/** Runs `work` once the page has a moment to spare. */
export type IdleScheduler = (work: () => void) => void;

/** The browser's idle callbacks, each within a second even when the page is never idle. */
export const whenIdle: IdleScheduler = (work) => {
  if (typeof requestIdleCallback === 'function') requestIdleCallback(() => work(), { timeout: 1000 });
  else setTimeout(work, 50);
};
