// The real host binary for a figure: started on a port the system picks, with no browser opener
// on its PATH, and stopped by the returned `stop`. `origin` is where it answers.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export async function startHost(binary, patienceMs = 30_000, args = []) {
  const emptyPath = mkdtempSync(join(tmpdir(), 'belvane-figure-'));
  const child = spawn(binary, ['--port', '0', ...args], { env: { PATH: emptyPath }, stdio: ['ignore', 'ignore', 'pipe'] });
  const exited = new Promise((done) => child.once('exit', done));
  const stop = async () => {
    child.kill('SIGTERM');
    await exited;
    rmSync(emptyPath, { recursive: true, force: true });
  };
  let log = '';
  const port = await new Promise((done) => {
    const timer = setTimeout(() => done(null), patienceMs);
    child.stderr.on('data', (chunk) => {
      log += chunk;
      const started = / Belvane http:\/\/127\.0\.0\.1:(\d+)\//.exec(log);
      if (started) {
        clearTimeout(timer);
        done(started[1]);
      }
    });
    void exited.then(() => {
      clearTimeout(timer);
      done(null);
    });
  });
  if (!port) {
    await stop();
    throw new Error(`the host did not start: ${log}`);
  }
  return { origin: `http://127.0.0.1:${port}`, stop };
}
