// Hub polls per second: the real host, a room of four peers polling it with wrk over four
// kept-alive connections (hub-polls.lua).
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

import { startHost } from './host.mjs';

export async function hubFigures({ hostBinary, script, seconds = 5 }) {
  const { origin, stop } = await startHost(hostBinary);
  try {
    // Asynchronous, so that the host's log keeps draining meanwhile.
    const wrk = ['-t2', '-c4', `-d${seconds}s`, '-s', script, origin];
    const { stdout } = await promisify(execFile)('wrk', wrk);
    const line = stdout.trim().split('\n').at(-1);
    return { peers: 4, connections: 4, ...JSON.parse(line) };
  } finally {
    await stop();
  }
}
