// The one virtual clock of the page's unit tests: timers and intervals that run only when a test
// moves time on (`advance`), in the order they fall due, with every promise job between them run
// to rest. Code under test takes it through its own timer seams (the mesh's platform, a screen's
// `later`), so no test waits on real time.

/** Lets every pending promise job run. */
export const settle = (): Promise<void> => new Promise((done) => setImmediate(done));

interface Timer {
  id: number;
  at: number;
  every: number | null;
  run: () => void;
}

export class FakeClock {
  now = 1_000_000;
  private timers: Timer[] = [];
  private nextId = 1;

  setTimeout(run: () => void, ms: number): number {
    const timer = { id: this.nextId++, at: this.now + Math.max(0, ms), every: null, run };
    this.timers.push(timer);
    return timer.id;
  }

  setInterval(run: () => void, ms: number): number {
    const timer = { id: this.nextId++, at: this.now + ms, every: ms, run };
    this.timers.push(timer);
    return timer.id;
  }

  clear(id: unknown): void {
    this.timers = this.timers.filter((timer) => timer.id !== id);
  }

  /** How far ahead each pending timer falls due, in ms. */
  pendingIn(): number[] {
    return this.timers.map((timer) => timer.at - this.now);
  }

  /** Moves time forward by `ms`, running every timer that falls due, in order, each to rest. */
  async advance(ms: number): Promise<void> {
    const end = this.now + ms;
    await settle();
    for (;;) {
      const due = this.timers.filter((timer) => timer.at <= end).sort((a, b) => a.at - b.at || a.id - b.id)[0];
      if (!due) break;
      this.now = due.at;
      if (due.every === null) this.clear(due.id);
      else due.at += due.every;
      due.run();
      await settle();
    }
    this.now = end;
    await settle();
  }
}
