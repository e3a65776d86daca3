// The real host binary for a figure: started with no browser opener on its PATH and stopped by
// the returned function. It takes the fixed port, so like the browser tests it waits its turn
// while another copy holds it.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export const origin = 'http://127.0.0.1:7847';

export async function startHost(binary, patienceMs = 240_000) {
  const emptyPath = mkdtempSync(join(tmpdir(), 'belvane-bench-'));
  const deadline = Date.now() + patienceMs;
  for (;;) {
    const child = spawn(binary, [], { env: { PATH: emptyPath }, stdio: ['ignore', 'ignore', 'pipe'] });
    const exited = new Promise((done) => child.once('exit', done));
    const started = await new Promise((done) => {
      let log = '';
      child.stderr.on('data', (chunk) => {
        log += chunk;
        if (log.includes('Belvane http://')) done(true);
      });
      void exited.then(() => done(false));
    });
    if (started) {
      return async () => {
        child.kill('SIGTERM');
        await exited;
        rmSync(emptyPath, { recursive: true, force: true });
      };
    }
    if (Date.now() > deadline) throw new Error('the host did not start: port 7847 stayed taken');
    await new Promise((done) => setTimeout(done, 1000));
  }
}
