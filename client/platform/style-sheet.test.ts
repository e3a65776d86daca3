import assert from 'node:assert/strict';
import { test } from 'node:test';

import { sheetApplied, type SheetLink } from './style-sheet';

/** A `<link>` whose loads the test plays out; the page's handler, when given, listens first. */
class FakeLink implements SheetLink {
  rel = 'preload';
  sheet: object | null = null;
  private readonly listeners: { type: string; listener: () => void }[] = [];

  constructor(pageHandler: boolean) {
    if (pageHandler) {
      const switchOnce = (): void => {
        this.removeEventListener('load', switchOnce);
        this.rel = 'stylesheet';
      };
      this.addEventListener('load', switchOnce);
    }
  }

  addEventListener(type: 'load' | 'error', listener: () => void): void {
    this.listeners.push({ type, listener });
  }

  removeEventListener(type: 'load' | 'error', listener: () => void): void {
    const at = this.listeners.findIndex((l) => l.type === type && l.listener === listener);
    if (at >= 0) this.listeners.splice(at, 1);
  }

  /** A load settles: a style sheet that loads applies from then on. */
  fire(type: 'load' | 'error'): void {
    if (type === 'load' && this.rel === 'stylesheet') this.sheet = {};
    for (const { listener } of this.listeners.filter((l) => l.type === type)) listener();
  }
}

/** Whether the promise has settled by the time pending callbacks have run. */
async function settled(promise: Promise<void>): Promise<boolean> {
  let done = false;
  void promise.then(() => (done = true));
  await new Promise((go) => setImmediate(go));
  return done;
}

test('the wait ends once the page sheet applies, or failed to load as a style sheet', async () => {
  type Event = 'load' | 'error';
  const cases: { name: string; pageHandler: boolean; events: Event[]; applied: boolean }[] = [
    // The page's handler makes the preload a style sheet, whose own load comes next.
    { name: 'preload, then sheet', pageHandler: true, events: ['load', 'load'], applied: true },
    // Without the page's handler (inline handlers refused) the wait makes the switch itself.
    { name: 'no page handler', pageHandler: false, events: ['load', 'load'], applied: true },
    // A failed preload is asked for again as a style sheet.
    { name: 'preload fails', pageHandler: true, events: ['error', 'load'], applied: true },
    // A style sheet that fails too lets the loading screen go: the menu stays usable.
    { name: 'both fail', pageHandler: true, events: ['error', 'error'], applied: false },
  ];
  for (const c of cases) {
    const link = new FakeLink(c.pageHandler);
    const wait = sheetApplied(link);
    assert.equal(await settled(wait), false, `${c.name}: waits from the start`);
    for (const event of c.events) link.fire(event);
    assert.equal(link.rel, 'stylesheet', c.name);
    assert.equal(await settled(wait), true, `${c.name}: settled after ${c.events.join(', ')}`);
    assert.equal(link.sheet !== null, c.applied, c.name);
  }
});

test('the wait ends only with the style sheet, not with the preload', async () => {
  for (const pageHandler of [true, false]) {
    const link = new FakeLink(pageHandler);
    const wait = sheetApplied(link);
    link.fire('load');
    assert.equal(link.rel, 'stylesheet');
    assert.equal(await settled(wait), false, `page handler ${pageHandler}: the sheet is still loading`);
    link.fire('load');
    assert.equal(await settled(wait), true);
  }
});

test('a sheet already applied, or a page without one, is not waited for', async () => {
  const applied = new FakeLink(true);
  applied.rel = 'stylesheet';
  applied.sheet = {};
  assert.equal(await settled(sheetApplied(applied)), true);
  assert.equal(await settled(sheetApplied(null)), true);
});
