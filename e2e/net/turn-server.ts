// A real TURN server for the browser tests: Debian's coturn (`turnserver`), started on the
// loopback with long-term credentials, or with a shared secret, and a small relay port range, as
// the README's internet section configures it. Its log (verbose, to standard output) is read for
// what the tests check: the allocations made, and the bytes relayed to and from the peers.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { createSocket } from 'node:dgram';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export const turnRealm = 'belvane';

export interface TurnServer {
  readonly port: number;
  /** Successful ALLOCATE requests so far, by user name. */
  allocations(): string[];
  /** Bytes the relay received from and sent to peers, over the allocations closed so far. */
  peerBytes(): { received: number; sent: number };
  log(): string;
  stop(): Promise<void>;
}

/** Accounts: `user` and `password` for long-term credentials, or `secret` for time-limited ones. */
export type TurnAccounts = { user: string; password: string } | { secret: string };

/** A port free for both UDP and TCP on the loopback (coturn listens on both). */
async function freePort(): Promise<number> {
  for (;;) {
    const port = await new Promise<number>((done, fail) => {
      const server = createServer();
      server.once('error', fail);
      server.listen(0, '127.0.0.1', () => {
        const { port: picked } = server.address() as { port: number };
        server.close(() => done(picked));
      });
    });
    const free = await new Promise<boolean>((done) => {
      const socket = createSocket('udp4');
      socket.once('error', () => done(false));
      socket.bind(port, '127.0.0.1', () => socket.close(() => done(true)));
    });
    if (free) return port;
  }
}

/** Starts coturn and waits until it listens; `stop` ends it (its own process only). */
export async function startTurnServer(accounts: TurnAccounts): Promise<TurnServer> {
  const dir = mkdtempSync(join(tmpdir(), 'belvane-turn-'));
  const port = await freePort();
  // A small relay range of its own, away from the ports the system hands out.
  const minPort = 50000 + (port % 700) * 20;
  const auth =
    'secret' in accounts
      ? ['use-auth-secret', `static-auth-secret=${accounts.secret}`]
      : ['lt-cred-mech', `user=${accounts.user}:${accounts.password}`];
  writeFileSync(
    join(dir, 'turnserver.conf'),
    [
      'listening-ip=127.0.0.1',
      'relay-ip=127.0.0.1',
      `listening-port=${port}`,
      `min-port=${minPort}`,
      `max-port=${minPort + 19}`,
      `realm=${turnRealm}`,
      ...auth,
      // The pages' relay addresses are on the loopback too.
      'allow-loopback-peers',
      'no-cli',
      'no-tls',
      'no-dtls',
      'verbose',
      'log-file=stdout',
      'simple-log',
      `userdb=${join(dir, 'turndb')}`,
      `pidfile=${join(dir, 'turnserver.pid')}`,
      '',
    ].join('\n'),
  );
  const child = spawn('turnserver', ['-c', join(dir, 'turnserver.conf')], { stdio: ['ignore', 'pipe', 'pipe'] });
  let log = '';
  child.stdout?.on('data', (chunk: Buffer) => (log += chunk.toString()));
  child.stderr?.on('data', (chunk: Buffer) => (log += chunk.toString()));
  const exited = new Promise<void>((done) => child.once('exit', () => done()));
  const deadline = Date.now() + 10_000;
  while (!/Total General servers/.test(log)) {
    if (child.exitCode !== null || Date.now() > deadline) {
      child.kill('SIGKILL');
      rmSync(dir, { recursive: true, force: true });
      throw new Error(`turnserver did not start: ${log}`);
    }
    await new Promise((done) => setTimeout(done, 50));
  }
  return {
    port,
    allocations: () =>
      [...log.matchAll(/user <([^>]*)>: incoming packet ALLOCATE processed, success/g)].map((m) => m[1] as string),
    peerBytes: () => {
      let received = 0;
      let sent = 0;
      for (const m of log.matchAll(/peer usage: realm=<[^>]*>, username=<[^>]*>, rp=\d+, rb=(\d+), sp=\d+, sb=(\d+)/g)) {
        received += Number(m[1]);
        sent += Number(m[2]);
      }
      return { received, sent };
    },
    log: () => log,
    stop: async () => {
      child.kill('SIGTERM');
      const killer = setTimeout(() => child.kill('SIGKILL'), 3000);
      await exited;
      clearTimeout(killer);
      rmSync(dir, { recursive: true, force: true });
    },
  };
}
