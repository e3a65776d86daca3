// Names of keys as the player's keyboard labels them. Bindings are physical key codes ("KeyW"
// is the key where a US keyboard has W); where the browser tells the layout
// (`navigator.keyboard.getLayoutMap`), a writing key is named by what it types there ("Z" on a
// French keyboard), and every other key by a short name made from its code.

/** What the layout map gives: the character a writing key types. */
export type KeyLayout = ReadonlyMap<string, string>;

const Named: Readonly<Record<string, string>> = {
  Space: 'Space',
  ShiftLeft: 'Shift',
  ShiftRight: 'Right Shift',
  ControlLeft: 'Ctrl',
  ControlRight: 'Right Ctrl',
  AltLeft: 'Alt',
  AltRight: 'Right Alt',
  MetaLeft: 'Meta',
  MetaRight: 'Right Meta',
  Enter: 'Enter',
  Escape: 'Esc',
  Backspace: 'Backspace',
  Tab: 'Tab',
  CapsLock: 'Caps Lock',
  ArrowUp: '↑',
  ArrowDown: '↓',
  ArrowLeft: '←',
  ArrowRight: '→',
  Insert: 'Insert',
  Delete: 'Delete',
  Home: 'Home',
  End: 'End',
  PageUp: 'Page Up',
  PageDown: 'Page Down',
  ContextMenu: 'Menu',
  NumpadEnter: 'Num Enter',
  NumpadAdd: 'Num +',
  NumpadSubtract: 'Num −',
  NumpadMultiply: 'Num *',
  NumpadDivide: 'Num /',
  NumpadDecimal: 'Num .',
  // Writing keys when the layout is unknown: what a US keyboard prints on them.
  Minus: '-',
  Equal: '=',
  BracketLeft: '[',
  BracketRight: ']',
  Backslash: '\\',
  Semicolon: ';',
  Quote: "'",
  Backquote: '`',
  Comma: ',',
  Period: '.',
  Slash: '/',
  IntlBackslash: '\\',
};

/** The label of a key: the layout's character for a writing key, else a name from its code. */
export function keyLabel(code: string, layout: KeyLayout | null = null): string {
  const typed = layout?.get(code);
  if (typed && typed.trim() !== '') return typed.toUpperCase();
  const named = Named[code];
  if (named) return named;
  const letter = /^Key([A-Z])$/.exec(code);
  if (letter) return letter[1] as string;
  const digit = /^(?:Digit|Numpad)(\d)$/.exec(code);
  if (digit) return code.startsWith('Numpad') ? `Num ${digit[1]}` : (digit[1] as string);
  return code;
}

interface KeyboardApi {
  getLayoutMap?(): Promise<KeyLayout>;
}

/** The layout map where the browser offers one; null where it does not or refuses. */
export async function readKeyLayout(nav: { keyboard?: KeyboardApi } = navigator as never): Promise<KeyLayout | null> {
  try {
    const map = await nav.keyboard?.getLayoutMap?.();
    return map && map.size > 0 ? map : null;
  } catch {
    return null; // not allowed here (a frame without the permission)
  }
}
