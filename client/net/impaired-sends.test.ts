import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { ImpairedSends, type Impairment } from './impaired-sends';
import type { MeshChannel } from './mesh-platform';
import { FakeClock } from '../../tests/page/fake-clock';
import { FakeNet, type MeshProbe } from '../../tests/page/fake-net';

/** A channel that notes when each frame left, in ms from the start of the test. */
class TimedChannel implements MeshChannel {
  readyState: RTCDataChannelState = 'open';
  bufferedAmount = 0;
  onopen = null;
  onmessage = null;
  readonly out: [number, string][] = [];

  constructor(
    readonly label: string,
    private readonly clock: FakeClock,
    private readonly start: number,
  ) {}

  send(frame: string): void {
    if (this.readyState !== 'open') throw new Error('InvalidStateError');
    this.out.push([this.clock.now - this.start, frame]);
  }
}

/** Impaired sends on a fake clock whose chances are drawn from `draws`, in order. */
function setup(draws: number[] = []) {
  const clock = new FakeClock();
  const start = clock.now;
  const chances = [...draws];
  const sends = new ImpairedSends({
    now: () => clock.now,
    setTimeout: (run, ms) => clock.setTimeout(run, ms),
    random: () => {
      const next = chances.shift();
      assert.ok(next !== undefined, 'a chance drawn that the test did not expect');
      return next;
    },
  });
  const state = new TimedChannel('state', clock, start);
  const reliable = new TimedChannel('reliable', clock, start);
  const at = (ms: number): Promise<void> => clock.advance(start + ms - clock.now);
  return { clock, sends, state, reliable, chances, at };
}

describe('impaired sends', () => {
  test('off, or with nothing to impair, every frame leaves at once', () => {
    const cases: (Partial<Record<keyof Impairment, unknown>> | null)[] = [
      null,
      {},
      { delayMs: 0, jitterMs: 0, loss: 0 },
      { delayMs: -40, jitterMs: -5, loss: -0.5 },
      { delayMs: 'slow', jitterMs: Number.NaN, loss: Number.POSITIVE_INFINITY },
    ];
    for (const settings of cases) {
      const { sends, state, reliable } = setup();
      assert.equal(sends.set(settings), null, JSON.stringify(settings));
      sends.send(state, 's');
      sends.send(reliable, 'r');
      assert.deepEqual([...state.out, ...reliable.out], [
        [0, 's'],
        [0, 'r'],
      ]);
    }
  });

  test('settings are clamped: loss to [0, 1], delays to at least 0', () => {
    const { sends } = setup();
    assert.deepEqual(sends.set({ delayMs: 80, jitterMs: -3, loss: 1.5 }), { delayMs: 80, jitterMs: 0, loss: 1 });
    assert.deepEqual(sends.set({ loss: 0.2 }), { delayMs: 0, jitterMs: 0, loss: 0.2 });
    assert.deepEqual(sends.current, { delayMs: 0, jitterMs: 0, loss: 0.2 });
  });

  test('state frames are lost with the given chance and the rest leave after delay ± jitter, in any order', async () => {
    // Per frame: the loss draw, then (if kept) the jitter draw.
    const { sends, state, chances, at } = setup([0.1, 0.5, 0, 0.9, 0.75, 0.25, 0.5]);
    sends.set({ delayMs: 100, jitterMs: 20, loss: 0.25 });
    for (const frame of ['a', 'b', 'c', 'd']) sends.send(state, frame);
    assert.deepEqual(state.out, [], 'nothing leaves before its delay');
    await at(500);
    // a lost (0.1 < 0.25); b −20 ms; c +10 ms; d kept (0.25 is not below 0.25), no jitter.
    assert.deepEqual(state.out, [
      [80, 'b'],
      [100, 'd'],
      [110, 'c'],
    ]);
    assert.deepEqual(chances, []);
  });

  test('reliable frames are never lost and keep their order, however the jitter falls', async () => {
    const { sends, reliable, state, at } = setup([0.99, 0, 0.5, 0.5, 0.5]);
    sends.set({ delayMs: 100, jitterMs: 50, loss: 1 });
    sends.send(reliable, 'a'); // +49 ms: due at 149
    sends.send(reliable, 'b'); // −50 ms: due at 50, held behind a
    await at(30);
    sends.send(reliable, 'c'); // +0 ms: due at 130, held behind b
    sends.send(state, 'lost'); // a loss of 1 takes every state frame
    await at(148);
    assert.deepEqual(reliable.out, []);
    await at(149);
    assert.deepEqual(reliable.out, [
      [149, 'a'],
      [149, 'b'],
      [149, 'c'],
    ]);
    sends.send(reliable, 'd'); // +0 ms, nothing ahead any more
    await at(1000);
    assert.deepEqual(reliable.out.at(-1), [249, 'd']);
    assert.deepEqual(state.out, []);
  });

  test('switched off, held reliable frames drain on schedule and later ones queue behind them', async () => {
    const { sends, reliable, state, at } = setup();
    sends.set({ delayMs: 100 });
    sends.send(reliable, 'a');
    await at(40);
    sends.set(null);
    sends.send(reliable, 'b');
    sends.send(state, 's');
    assert.deepEqual(state.out, [[40, 's']], 'state frames need no order');
    assert.deepEqual(reliable.out, []);
    await at(100);
    assert.deepEqual(reliable.out, [
      [100, 'a'],
      [100, 'b'],
    ]);
    sends.send(reliable, 'c');
    assert.deepEqual(reliable.out.at(-1), [100, 'c'], 'nothing held: straight out again');
  });

  test('a blackout loses every state frame and holds reliable ones, in order, until it ends', async () => {
    const cases: { name: string; settings: Partial<Impairment> | null; draws: number[]; reliableAt: number }[] = [
      { name: 'on a clean link', settings: null, draws: [], reliableAt: 400 },
      // Each reliable frame draws its jitter (0.5: none); state frames draw nothing while silent.
      { name: 'on a slow link', settings: { delayMs: 50, jitterMs: 10 }, draws: [0.5, 0.5], reliableAt: 450 },
    ];
    for (const c of cases) {
      const { sends, state, reliable, at } = setup(c.draws);
      sends.set(c.settings);
      sends.blackout(400);
      sends.send(state, 'lost');
      sends.send(reliable, 'a');
      await at(200);
      sends.send(state, 'lost too');
      sends.send(reliable, 'b');
      await at(399);
      assert.deepEqual([...state.out, ...reliable.out], [], c.name);
      await at(460);
      assert.deepEqual(
        reliable.out.map(([, frame]) => frame),
        ['a', 'b'],
        c.name,
      );
      assert.equal(reliable.out[0]?.[0], c.reliableAt, c.name);
      if (!c.settings) {
        sends.send(state, 'after');
        assert.deepEqual(state.out, [[460, 'after']], `${c.name}: the link is back`);
      }
    }
  });

  test('a channel that is not open refuses at once; one that closes before a frame is due loses it quietly', async () => {
    const { sends, state, reliable, at } = setup([0.5]);
    sends.set({ delayMs: 100, loss: 0.1 });
    reliable.readyState = 'connecting';
    assert.throws(() => sends.send(reliable, 'early'), /InvalidStateError/);
    reliable.readyState = 'open';
    sends.send(reliable, 'r');
    sends.send(state, 's');
    reliable.readyState = 'closed';
    state.readyState = 'closing';
    await at(200);
    assert.deepEqual([...state.out, ...reliable.out], []);
  });
});

describe('impaired sends under a mesh', () => {
  /** Host and guest linked, the host's frames going through `sends`. */
  async function linked(sends: ImpairedSends, net: FakeNet): Promise<[MeshProbe, MeshProbe]> {
    net.sendFrame = sends.send;
    const host = net.mesh('h1', 'Host');
    net.sendFrame = null;
    const guest = net.mesh('g1', 'Guest');
    await host.mesh.join();
    await guest.mesh.join();
    for (let waited = 0; waited < 5000 && !host.mesh.isDirect('g1'); waited += 100) await net.clock.advance(100);
    assert.ok(host.mesh.isDirect('g1'));
    return [host, guest];
  }

  test('switched on after the link is up, it loses the host’s state frames and delays its reliable ones, in order', async () => {
    const net = new FakeNet();
    const sends = new ImpairedSends({
      now: () => net.clock.now,
      setTimeout: (run, ms) => net.clock.setTimeout(run, ms),
      random: () => 0.5,
    });
    const [host, guest] = await linked(sends, net);
    host.mesh.broadcast(JSON.stringify('before'));
    await net.clock.advance(0);
    assert.deepEqual(guest.messages.at(-1), ['h1', 'before', 'state']);

    sends.set({ delayMs: 60, loss: 1 });
    const from = guest.messages.length;
    for (const n of [1, 2, 3]) {
      host.mesh.broadcast(JSON.stringify(`s${n}`));
      host.mesh.send(JSON.stringify(`r${n}`));
    }
    await net.clock.advance(59);
    assert.deepEqual(guest.messages.slice(from), []);
    await net.clock.advance(1);
    assert.deepEqual(guest.messages.slice(from), [
      ['h1', 'r1', 'reliable'],
      ['h1', 'r2', 'reliable'],
      ['h1', 'r3', 'reliable'],
    ]);
    // The guest's own frames are not this page's to impair.
    guest.mesh.broadcast(JSON.stringify('back'));
    await net.clock.advance(0);
    assert.deepEqual(host.messages.at(-1), ['g1', 'back', 'state']);
  });
});
