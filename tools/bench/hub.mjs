// Hub polls per second: the real host, a room of four peers polling it with wrk over four
// kept-alive connections (hub-polls.lua). The peers join first, and wrk polls with their secrets;
// the host's request rates are raised for the run, since wrk polls from one address as fast as
// it can and the figure is of the hub's work, not of its limits.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

import { startHost } from './host.mjs';

export async function hubFigures({ hostBinary, script, seconds = 5 }) {
  const unlimited = ['address-rate', 'address-burst', 'peer-rate', 'peer-burst'].flatMap((name) => [
    '--limit',
    `${name}=100000000`,
  ]);
  const { origin, stop } = await startHost(hostBinary, undefined, unlimited);
  try {
    const peers = ['bench-a', 'bench-b', 'bench-c', 'bench-d'];
    const secrets = [];
    for (const [i, peer] of peers.entries()) {
      const body = JSON.stringify({ op: 'join', room: 'bvbench', peer, name: peer, make: i === 0 });
      const reply = await fetch(`${origin}/api/rtc`, { method: 'POST', body });
      secrets.push((await reply.json()).secret);
    }
    // Asynchronous, so that the host's log keeps draining meanwhile.
    const wrk = ['-t2', '-c4', `-d${seconds}s`, '-s', script, origin, '--', ...secrets];
    const { stdout } = await promisify(execFile)('wrk', wrk);
    const line = stdout.trim().split('\n').at(-1);
    return { peers: 4, connections: 4, ...JSON.parse(line) };
  } finally {
    await stop();
  }
}
