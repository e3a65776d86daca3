// WebKit for an on-demand smoke run: Debian's WebKitWebDriver drives WebKitGTK's MiniBrowser
// (the engine of Safari) on a virtual display of Xvfb, over the plain WebDriver protocol, spoken
// here with fetch. Only what the smoke run needs: a session, navigation, scripts, key actions
// and a screenshot. Xvfb and the driver are started per test file and stopped by their process.
import { spawn, type ChildProcess } from 'node:child_process';
import { createServer } from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';

const miniBrowser = process.env['MINIBROWSER'] ?? '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

/** A port the system has free now. */
function freePort(): Promise<number> {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      server.close(() => done(typeof address === 'object' && address ? address.port : 0));
    });
  });
}

function stop(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  const exited = new Promise<void>((done) => child.once('exit', () => done()));
  child.kill('SIGTERM');
  return exited;
}

export class WebKit {
  private constructor(
    private readonly xvfb: ChildProcess,
    private readonly driver: ChildProcess,
    private readonly base: string,
    private readonly session: string,
  ) {}

  /** Xvfb on a display of its own, the driver on a free port, and one browser session. */
  static async start(): Promise<WebKit> {
    const display = `:${90 + Math.floor(Math.random() * 400)}`;
    const xvfb = spawn('Xvfb', [display, '-screen', '0', '1280x800x24', '-nolisten', 'tcp'], { stdio: 'ignore' });
    const port = await freePort();
    const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
      env: { ...process.env, DISPLAY: display },
      stdio: 'ignore',
    });
    const base = `http://127.0.0.1:${port}`;
    const capabilities = {
      alwaysMatch: { 'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] } },
    };
    for (let attempt = 0; ; attempt++) {
      try {
        const reply = await fetch(`${base}/session`, {
          method: 'POST',
          headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify({ capabilities }),
        });
        const { value } = (await reply.json()) as { value: { sessionId?: string; message?: string } };
        if (!value.sessionId) throw new Error(value.message ?? 'no session');
        return new WebKit(xvfb, driver, base, value.sessionId);
      } catch (error) {
        if (attempt >= 40) {
          await stop(driver);
          await stop(xvfb);
          throw error;
        }
        await sleep(250);
      }
    }
  }

  private async call(method: string, path: string, body?: unknown): Promise<unknown> {
    const reply = await fetch(`${this.base}/session/${this.session}${path}`, {
      method,
      headers: { 'Content-Type': 'application/json' },
      ...(body === undefined ? {} : { body: JSON.stringify(body) }),
    });
    const { value } = (await reply.json()) as { value: unknown };
    if (!reply.ok) throw new Error(`WebDriver ${method} ${path}: ${JSON.stringify(value)}`);
    return value;
  }

  async goto(url: string): Promise<void> {
    await this.call('POST', '/url', { url });
  }

  /** Runs the body of a function in the page with `args` as `arguments`; returns its value. */
  script<T>(body: string, ...args: unknown[]): Promise<T> {
    return this.call('POST', '/execute/sync', { script: body, args }) as Promise<T>;
  }

  /** Polls `body` every 100 ms until it returns true. */
  async until(body: string, what: string, timeoutMs = 30_000): Promise<void> {
    const deadline = Date.now() + timeoutMs;
    while (!(await this.script<boolean>(body).catch(() => false))) {
      if (Date.now() > deadline) throw new Error(`WebKit: timed out waiting for ${what}`);
      await sleep(100);
    }
  }

  /** Holds a key (a character, as WebDriver names keys) for `ms`, through the engine's input. */
  async holdKey(key: string, ms: number): Promise<void> {
    const steps = [
      { type: 'keyDown', value: key },
      { type: 'pause', duration: ms },
      { type: 'keyUp', value: key },
    ];
    const actions = [{ type: 'key', id: 'keyboard', actions: steps }];
    await this.call('POST', '/actions', { actions });
  }

  /** The window as a PNG. */
  async screenshot(): Promise<Buffer> {
    return Buffer.from((await this.call('GET', '/screenshot')) as string, 'base64');
  }

  async close(): Promise<void> {
    await this.call('DELETE', '').catch(() => undefined);
    await stop(this.driver);
    await stop(this.xvfb);
  }
}
