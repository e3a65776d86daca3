import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  DeviceCapture,
  PAD_AXIS_AT,
  PAD_PRESSED_AT,
  PAD_STRIDE,
  PAD_VALUE_AT,
  type DeviceTargets,
  type GamepadLike,
  type RawInputSink,
} from './devices';

type Listener = (event: Event) => void;

interface FakeEvent {
  defaultPrevented: boolean;
  preventDefault(): void;
  [key: string]: unknown;
}

/** A listener target that records its listeners and delivers hand-made events. */
class FakeTarget {
  readonly listeners = new Map<string, Listener[]>();
  addEventListener(type: string, listener: Listener): void {
    this.listeners.set(type, [...(this.listeners.get(type) ?? []), listener]);
  }
  removeEventListener(type: string, listener: Listener): void {
    this.listeners.set(type, (this.listeners.get(type) ?? []).filter((l) => l !== listener));
  }
  count(): number {
    return [...this.listeners.values()].reduce((n, list) => n + list.length, 0);
  }
  emit(type: string, props: Record<string, unknown> = {}): FakeEvent {
    const event: FakeEvent = {
      ...props,
      defaultPrevented: false,
      preventDefault() {
        event.defaultPrevented = true;
      },
    };
    for (const listener of this.listeners.get(type) ?? []) listener(event as unknown as Event);
    return event;
  }
}

class FakeCanvas extends FakeTarget {
  readonly captured: number[] = [];
  getBoundingClientRect(): { left: number; top: number } {
    return { left: 30, top: 12 };
  }
  setPointerCapture(id: number): void {
    this.captured.push(id);
  }
}

class FakeDocument extends FakeTarget {
  visibilityState = 'visible';
}

class RecordingSink implements RawInputSink {
  readonly log: string[] = [];
  readonly snapshots: Array<{ flat: number[]; count: number }> = [];
  keyDown(code: string): void {
    this.log.push(`down ${code}`);
  }
  keyUp(code: string): void {
    this.log.push(`up ${code}`);
  }
  releaseAll(): void {
    this.log.push('releaseAll');
  }
  pointerMove(x: number, y: number): void {
    this.log.push(`move ${x} ${y}`);
  }
  pointerDown(x: number, y: number, button: number): void {
    this.log.push(`pdown ${x} ${y} ${button}`);
  }
  pointerUp(button: number, buttons: number): void {
    this.log.push(`pup ${button} ${buttons}`);
  }
  setGamepads(flat: Float64Array, count: number): void {
    this.snapshots.push({ flat: [...flat], count });
  }
}

function setup(getGamepads?: () => ArrayLike<GamepadLike | null>) {
  const canvas = new FakeCanvas();
  const win = new FakeTarget();
  const doc = new FakeDocument();
  const targets: DeviceTargets = {
    canvas,
    window: win,
    document: doc,
    navigator: getGamepads ? { getGamepads } : {},
  };
  const sink = new RecordingSink();
  const capture = new DeviceCapture(sink, targets);
  capture.attach();
  return { canvas, win, doc, sink, capture };
}

test('keys are forwarded by physical code; repeats and empty codes are not', () => {
  const { win, sink } = setup();
  win.emit('keydown', { code: 'KeyQ', repeat: false });
  win.emit('keydown', { code: 'KeyQ', repeat: true });
  win.emit('keydown', { code: '', repeat: false });
  win.emit('keyup', { code: 'KeyQ' });
  assert.deepEqual(sink.log, ['down KeyQ', 'up KeyQ']);
});

test('scrolling is suppressed for exactly the movement keys and Space', () => {
  const { win } = setup();
  const suppressed = ['Space', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight'].concat(
    ['KeyW', 'KeyA', 'KeyS', 'KeyD'],
  );
  const allowed = ['KeyJ', 'Enter', 'Escape', 'Tab', 'F5', 'ShiftLeft', 'PageDown', 'Numpad0'];
  for (const code of suppressed) {
    assert.equal(win.emit('keydown', { code, repeat: false }).defaultPrevented, true, code);
    assert.equal(win.emit('keydown', { code, repeat: true }).defaultPrevented, true, `${code} repeat`);
  }
  for (const code of allowed) {
    assert.equal(win.emit('keydown', { code, repeat: false }).defaultPrevented, false, code);
  }
});

test('typing into a text field keeps its letters and spaces', () => {
  const { win, sink } = setup();
  const fields = [{ tagName: 'INPUT' }, { tagName: 'textarea' }, { tagName: 'DIV', isContentEditable: true }];
  for (const target of fields) {
    for (const code of ['Space', 'KeyA']) {
      const event = win.emit('keydown', { code, repeat: false, target });
      assert.equal(event.defaultPrevented, false, `${target.tagName} ${code}`);
    }
  }
  const onCanvas = win.emit('keydown', { code: 'Space', repeat: false, target: { tagName: 'CANVAS' } });
  assert.equal(onCanvas.defaultPrevented, true);
  assert.equal(sink.log.filter((l) => l === 'down Space').length, 4); // still held for the game
});

test('losing focus, hiding the page and leaving it release every key', () => {
  const { win, doc, sink } = setup();
  win.emit('blur');
  win.emit('pagehide');
  doc.visibilityState = 'visible';
  doc.emit('visibilitychange');
  doc.visibilityState = 'hidden';
  doc.emit('visibilitychange');
  assert.deepEqual(sink.log, ['releaseAll', 'releaseAll', 'releaseAll']);
});

test('pointer positions are relative to the canvas; presses capture the pointer', () => {
  const { canvas, win, sink } = setup();
  canvas.emit('pointermove', { clientX: 130, clientY: 62, button: -1, buttons: 0, pointerId: 1 });
  canvas.emit('pointerdown', { clientX: 40, clientY: 20, button: 2, buttons: 2, pointerId: 7 });
  win.emit('pointerup', { clientX: 900, clientY: 900, button: 2, buttons: 0, pointerId: 7 });
  win.emit('pointercancel', { clientX: 0, clientY: 0, button: -1, buttons: 0, pointerId: 3 });
  win.emit('pointermove', { clientX: 5, clientY: 5, button: -1, buttons: 0, pointerId: 1 }); // not the canvas
  assert.deepEqual(sink.log, ['move 100 50', 'pdown 10 8 2', 'pup 2 0', 'pup -1 0']);
  assert.deepEqual(canvas.captured, [7]);
});

test('a press whose pointer capture fails still counts', () => {
  const { canvas, sink } = setup();
  canvas.setPointerCapture = () => {
    throw new Error('NotFoundError');
  };
  canvas.emit('pointerdown', { clientX: 30, clientY: 12, button: 0, buttons: 1, pointerId: 9 });
  assert.deepEqual(sink.log, ['pdown 0 0 0']);
});

test('the context menu over the canvas is suppressed', () => {
  const { canvas } = setup();
  assert.equal(canvas.emit('contextmenu').defaultPrevented, true);
});

test('detach removes every listener and attach installs them once', () => {
  const { canvas, win, doc, sink, capture } = setup();
  capture.attach();
  const installed = canvas.count() + win.count() + doc.count();
  assert.equal(installed, 10);
  capture.detach();
  assert.equal(canvas.count() + win.count() + doc.count(), 0);
  win.emit('keydown', { code: 'KeyA', repeat: false });
  win.emit('blur');
  canvas.emit('pointerdown', { clientX: 0, clientY: 0, button: 0, buttons: 1, pointerId: 1 });
  assert.deepEqual(sink.log, []);
  capture.attach();
  assert.equal(canvas.count() + win.count() + doc.count(), installed);
});

function pad(pressed: number[], axes: number[], values: Record<number, number> = {}): GamepadLike {
  const buttons = Array.from({ length: 17 }, (_, i) => ({
    pressed: pressed.includes(i),
    value: values[i] ?? (pressed.includes(i) ? 1 : 0),
  }));
  return { connected: true, buttons, axes };
}

test('gamepads go over as one flat snapshot per poll, in the browser order', () => {
  const first = pad([0, 13], [0.5, -0.25, 1, -1], { 7: 0.6 });
  const gone: GamepadLike = { ...pad([2], [1, 1, 1, 1]), connected: false };
  const short: GamepadLike = { connected: true, buttons: [{ pressed: true, value: 1 }], axes: [0.75] };
  let list: Array<GamepadLike | null> = [null, first, gone, short];
  const { sink, capture } = setup(() => list);

  assert.equal(capture.pollGamepads(), 2);
  const { flat, count } = sink.snapshots[0]!;
  assert.equal(count, 4);
  assert.equal(flat.length, 4 * PAD_STRIDE);
  const at = (entry: number, offset: number) => flat[entry * PAD_STRIDE + offset];
  assert.deepEqual([at(0, 0), at(1, 0), at(2, 0), at(3, 0)], [0, 1, 0, 1]);
  assert.equal(at(1, PAD_PRESSED_AT + 0), 1);
  assert.equal(at(1, PAD_PRESSED_AT + 13), 1);
  assert.equal(at(1, PAD_PRESSED_AT + 7), 0);
  assert.equal(at(1, PAD_VALUE_AT + 7), 0.6);
  assert.deepEqual([0, 1, 2, 3].map((a) => at(1, PAD_AXIS_AT + a)), [0.5, -0.25, 1, -1]);
  assert.ok(flat.slice(2 * PAD_STRIDE, 3 * PAD_STRIDE).every((v) => v === 0)); // disconnected
  const shortPad = [PAD_PRESSED_AT, PAD_PRESSED_AT + 1, PAD_AXIS_AT, PAD_AXIS_AT + 1].map((o) => at(3, o));
  assert.deepEqual(shortPad, [1, 0, 0.75, 0]); // missing buttons and axes read as 0

  // Pad 1 leaves: nothing of it lingers in the reused buffer.
  list = [null, null, null, short];
  assert.equal(capture.pollGamepads(), 1);
  const next = sink.snapshots[1]!;
  assert.ok(next.flat.slice(PAD_STRIDE, 2 * PAD_STRIDE).every((v) => v === 0));

  // More pads than ever before grow the buffer.
  list = [first, first, first, first, first, first];
  assert.equal(capture.pollGamepads(), 6);
  assert.equal(sink.snapshots[2]!.flat.length, 6 * PAD_STRIDE);
});

test('without gamepad access the snapshot is empty', () => {
  const cases: Array<[string, (() => ArrayLike<GamepadLike | null>) | undefined]> = [
    ['no gamepad interface', undefined],
    [
      'access refused',
      () => {
        throw new Error('SecurityError');
      },
    ],
  ];
  for (const [name, getGamepads] of cases) {
    const { sink, capture } = setup(getGamepads);
    assert.equal(capture.pollGamepads(), 0, name);
    assert.deepEqual(sink.snapshots, [{ flat: [], count: 0 }], name);
  }
});
