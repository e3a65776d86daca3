// The page's style sheet loads beside the first paint: the page holds the loading screen's rules
// and preloads the sheet with the rest (`<link id="style" rel="preload" as="style">`), which its
// own load handler turns into a style sheet once in. The loading screen stays until then, so no
// screen ever shows without its look.

/** The parts of the page's `<link>` the wait looks at. */
export interface SheetLink {
  rel: string;
  readonly sheet: unknown;
  addEventListener(type: 'load' | 'error', listener: () => void): void;
  removeEventListener(type: 'load' | 'error', listener: () => void): void;
}

/**
 * Settles once `link` is a style sheet that applies, or failed to load as one. A preload that
 * fails is asked for again as a style sheet. Without a link there is nothing to wait for.
 */
export function sheetApplied(link: SheetLink | null): Promise<void> {
  if (!link) return Promise.resolve();
  const applies = (): boolean => link.rel === 'stylesheet' && link.sheet !== null;
  if (applies()) return Promise.resolve();
  return new Promise((done) => {
    const finish = (): void => {
      link.removeEventListener('load', loaded);
      link.removeEventListener('error', failed);
      done();
    };
    // The page's own handler runs first: the preload's load has made the link a style sheet, and
    // that style sheet's load comes next.
    const loaded = (): void => {
      if (applies()) finish();
      else if (link.rel !== 'stylesheet') link.rel = 'stylesheet';
    };
    const failed = (): void => {
      if (link.rel === 'stylesheet') finish();
      else link.rel = 'stylesheet';
    };
    link.addEventListener('load', loaded);
    link.addEventListener('error', failed);
  });
}

/** The page's sheet (see above), applied. */
export function pageStyleApplied(): Promise<void> {
  return sheetApplied(document.getElementById('style') as HTMLLinkElement | null);
}
