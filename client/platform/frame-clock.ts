// The page's clock. While the page is visible, animation frames drive the game; browsers stop
// them in a hidden tab, which would freeze an online match for everyone else (online matches
// are not paused by hiding the page). So while the page is hidden and `keepRunning` says a
// session runs, a dedicated worker's timer, which hidden tabs do not throttle, posts 60 ticks a
// second and each one steps the game without drawing. Back in view, animation frames take over.
export const hiddenTickMs = 1000 / 60;

const workerSource = `setInterval(() => postMessage(0), ${hiddenTickMs});`;

export class FrameClock {
  private raf = 0;
  private worker: Worker | null = null;
  private running = false;

  /** `frame` gets the time stamp and whether the frame is drawn. */
  constructor(
    private readonly frame: (stamp: number, drawn: boolean) => void,
    private readonly keepRunning: () => boolean,
  ) {}

  start(): void {
    this.running = true;
    this.raf = requestAnimationFrame(this.onAnimationFrame);
    document.addEventListener('visibilitychange', this.onVisibility);
  }

  stop(): void {
    this.running = false;
    cancelAnimationFrame(this.raf);
    document.removeEventListener('visibilitychange', this.onVisibility);
    this.stopWorker();
  }

  /** Whether the worker's ticks drive the game now. */
  get hiddenTicking(): boolean {
    return this.worker !== null;
  }

  private readonly onAnimationFrame = (stamp: number): void => {
    this.raf = requestAnimationFrame(this.onAnimationFrame);
    this.frame(stamp, true);
  };

  private readonly onVisibility = (): void => {
    if (document.visibilityState === 'hidden') this.startWorker();
    else this.stopWorker();
  };

  private startWorker(): void {
    if (this.worker || !this.running || !this.keepRunning()) return;
    const url = URL.createObjectURL(new Blob([workerSource], { type: 'text/javascript' }));
    const worker = new Worker(url);
    URL.revokeObjectURL(url);
    worker.onmessage = () => {
      if (document.visibilityState !== 'hidden' || !this.keepRunning()) {
        this.stopWorker();
        return;
      }
      this.frame(performance.now(), false);
    };
    this.worker = worker;
  }

  private stopWorker(): void {
    this.worker?.terminate();
    this.worker = null;
  }
}
