import assert from 'node:assert/strict';
import { test } from 'node:test';

import { defaultHud, type Screen } from '../shell-api';
import { DeviceCapture, type DeviceTargets } from '../platform/devices';
import { handleKey } from './keyboard';
import { Screens, type NavContext } from './screens';

interface FakeKey {
  code: string;
  ctrlKey?: boolean;
  metaKey?: boolean;
  repeat?: boolean;
  defaultPrevented?: boolean;
  target?: { tagName: string };
  prevented: boolean;
  preventDefault(): void;
}

const key = (code: string, extra: Partial<FakeKey> = {}): FakeKey => ({
  code,
  prevented: false,
  preventDefault() {
    this.prevented = true;
  },
  ...extra,
});

/** A screens object that records what the keys asked of it. */
function recorder(context: NavContext) {
  const asked: string[] = [];
  const screens = new Screens();
  screens.setHud({ ...defaultHud(), screen: (context === 'join' ? 'menu' : context === 'none' ? 'playing' : context) as Screen });
  if (context === 'join') screens.dialog = 'join';
  screens.move = (d) => void asked.push(`move ${d}`);
  screens.horizontal = (d, pad) => void asked.push(`horizontal ${d} ${pad}`);
  screens.confirm = () => void asked.push('confirm');
  screens.back = () => void asked.push('back');
  return { screens, asked };
}

test('keys by physical code act only on menu screens and dialogs, and are then suppressed', () => {
  const cases: Array<[NavContext, FakeKey, string[], boolean]> = [
    ['menu', key('KeyS'), ['move 1'], true],
    ['menu', key('ArrowUp'), ['move -1'], true],
    ['menu', key('KeyA'), ['horizontal -1 false'], true],
    ['options', key('ArrowRight'), ['horizontal 1 false'], true],
    ['paused', key('Space'), ['confirm'], true],
    ['results', key('Escape'), ['back'], true],
    ['lobby', key('Enter'), ['confirm'], true],
    ['menu', key('KeyQ'), [], false],
    ['none', key('Space'), [], false],
    ['none', key('Escape'), [], false],
    ['join', key('Enter'), [], false], // the join field's own
    ['join', key('KeyW'), ['move -1'], true],
    ['menu', key('Enter', { repeat: true }), [], true],
    ['menu', key('ArrowDown', { repeat: true }), ['move 1'], true],
    ['menu', key('KeyS', { ctrlKey: true }), [], false],
    ['menu', key('Enter', { defaultPrevented: true }), [], false],
    ['editor', key('Escape'), ['back'], true],
    ['editor', key('KeyS', { ctrlKey: true }), [], true],
    ['editor', key('KeyS', { metaKey: true }), [], true],
    ['editor', key('KeyS'), [], false],
    ['editor', key('Enter'), [], false],
    // The editor's Ctrl shortcuts keep the browser's own action away, except in a text field.
    ['editor', key('KeyD', { ctrlKey: true }), [], true],
    ['editor', key('KeyZ', { metaKey: true }), [], true],
    ['editor', key('KeyZ', { ctrlKey: true, target: { tagName: 'INPUT' } }), [], false],
    ['editor', key('KeyD'), [], false],
  ];
  for (const [context, event, expected, prevented] of cases) {
    const { screens, asked } = recorder(context);
    assert.equal(screens.context(), context);
    handleKey(screens, event as unknown as KeyboardEvent);
    const label = `${context} ${event.code}${event.repeat ? ' repeat' : ''}${event.ctrlKey || event.metaKey ? ' mod' : ''}`;
    assert.deepEqual(asked, expected, label);
    assert.equal(event.prevented, prevented, label);
  }
});

test("menu keys act whichever listener was added first, the game's device capture or the screens'", () => {
  type Listener = (event: Event) => void;
  for (const order of ['devices first', 'screens first']) {
    const listeners: Listener[] = [];
    const target = {
      addEventListener: (type: string, listener: Listener) => void (type === 'keydown' && listeners.push(listener)),
      removeEventListener: () => undefined,
    };
    const sink = { keyDown() {}, keyUp() {}, releaseAll() {}, pointerMove() {}, pointerDown() {}, pointerUp() {}, setGamepads() {} };
    const devices = new DeviceCapture(sink, {
      canvas: { ...target, getBoundingClientRect: () => ({ left: 0, top: 0 }) },
      window: target,
      document: { ...target, visibilityState: 'visible' },
      navigator: {},
    } as unknown as DeviceTargets);
    const { screens, asked } = recorder('menu');
    const screensListener: Listener = (event) => handleKey(screens, event as KeyboardEvent);
    if (order === 'screens first') listeners.push(screensListener);
    devices.attach();
    if (order === 'devices first') listeners.push(screensListener);
    for (const code of ['Space', 'ArrowDown', 'KeyS']) {
      const event = {
        code,
        repeat: false,
        target: null,
        defaultPrevented: false,
        preventDefault() {
          event.defaultPrevented = true;
        },
      };
      for (const listener of listeners) listener(event as unknown as Event);
      assert.equal(event.defaultPrevented, true, `${order} ${code}: the page does not scroll`);
    }
    assert.deepEqual(asked, ['confirm', 'move 1', 'move 1'], order);
  }
});

test('while Options → Controls waits for a key, every key is the answer, modifiers and Escape too', () => {
  const cases: Array<[FakeKey, string[]]> = [
    [key('ControlRight', { ctrlKey: true }), ['ControlRight']],
    [key('KeyS'), ['KeyS']],
    [key('Escape'), ['Escape']],
    [key('KeyQ', { repeat: true }), []],
  ];
  for (const [event, captured] of cases) {
    const { screens, asked } = recorder('options');
    screens.controls.open = true;
    screens.controls.capture = { device: 'key', action: 4, cell: 0 };
    const seen: string[] = [];
    screens.controls.captureKey = (code) => void seen.push(code);
    handleKey(screens, event as unknown as KeyboardEvent);
    assert.deepEqual(seen, captured, event.code);
    assert.deepEqual(asked, [], `${event.code}: no navigation`);
    assert.equal(event.prevented, true, event.code);
  }
});
