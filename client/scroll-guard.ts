// The game's device capture keeps keys such as Space and the arrows from scrolling the page by
// preventing their default; the screens' key listener must still act on them, but not on a key
// that an element (a text field) has already handled. The mark sits on the event itself, under
// a symbol of the global registry, because the screens and the game are separate bundles and
// their listeners run in whatever order they were added.

const Mark = Symbol.for('belvane.preventedForScrolling');

interface Preventable {
  readonly defaultPrevented: boolean;
  preventDefault(): void;
}

/** Prevents the key's default only to stop the page from scrolling. */
export function preventScrolling(event: Preventable): void {
  if (!event.defaultPrevented) (event as unknown as Record<symbol, boolean>)[Mark] = true;
  event.preventDefault();
}

/** Whether some element handled the key (its default prevented for another reason). */
export function handledElsewhere(event: Preventable): boolean {
  return event.defaultPrevented && (event as unknown as Record<symbol, boolean>)[Mark] !== true;
}
