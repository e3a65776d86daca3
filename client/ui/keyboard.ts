// Keyboard navigation of the screens, by physical key code. Keys act only while a menu screen
// or dialog is up, and then the browser's own action for them is suppressed.
import { handledElsewhere } from '../scroll-guard';
import type { NavAction } from './pad-nav';
import type { Screens } from './screens';

type KeyAction = Exclude<NavAction, 'start' | 'lb' | 'rb'>;

const KeyActions: Readonly<Record<string, KeyAction>> = {
  ArrowDown: 'down',
  KeyS: 'down',
  ArrowUp: 'up',
  KeyW: 'up',
  ArrowLeft: 'left',
  KeyA: 'left',
  ArrowRight: 'right',
  KeyD: 'right',
  Enter: 'confirm',
  Space: 'confirm',
  Escape: 'back',
};

const EditorCtrlKeys: ReadonlySet<string> = new Set(['KeyZ', 'KeyY', 'KeyD', 'KeyM']);

function isTextField(target: EventTarget | null): boolean {
  const tag = (target as { tagName?: unknown } | null)?.tagName;
  return tag === 'INPUT' || tag === 'TEXTAREA';
}

export function handleKey(screens: Screens, event: KeyboardEvent): void {
  // A key a field has handled is its own; one kept from scrolling the page is still ours.
  if (handledElsewhere(event)) return;
  const context = screens.context();
  // Options → Controls waits for a key to bind: every key is the answer, combinations too.
  if (context === 'controls' && screens.controls.capture) {
    event.preventDefault();
    if (!event.repeat) screens.controls.captureKey(event.code);
    return;
  }
  if (context === 'none') return;
  if (context === 'editor') {
    // The designer's own keys are its editor's; only leaving and the save shortcut are ours.
    // The editor's Ctrl shortcuts (undo, redo, duplicate, flip) keep the browser's own action
    // for them (bookmarking on Ctrl+D) away, except inside a text field.
    const ctrl = event.ctrlKey || event.metaKey;
    if (event.code === 'Escape') {
      event.preventDefault();
      screens.act('back', false);
    } else if (event.code === 'KeyS' && ctrl) {
      event.preventDefault();
    } else if (ctrl && EditorCtrlKeys.has(event.code) && !isTextField(event.target)) {
      event.preventDefault();
    }
    return;
  }
  if (event.ctrlKey || event.metaKey || event.altKey) return;
  const action = KeyActions[event.code];
  if (!action) return;
  // Enter belongs to the join dialog's field, which joins on it.
  if (context === 'join' && event.code === 'Enter') return;
  event.preventDefault();
  if (event.repeat && (action === 'confirm' || action === 'back')) return;
  screens.act(action, false);
}

export function listenKeys(screens: Screens): () => void {
  const onKey = (event: KeyboardEvent): void => handleKey(screens, event);
  window.addEventListener('keydown', onKey);
  return () => window.removeEventListener('keydown', onKey);
}
