import assert from 'node:assert/strict';
import { readdirSync, readFileSync, readlinkSync } from 'node:fs';
import { test } from 'node:test';

import { hostAndBrowser, openGame, origin } from './harness';

/** The TCP ports a process listens on: its sockets' inodes matched in the kernel's tables. */
function listeningPorts(pid: number): number[] {
  const inodes = new Set(
    readdirSync(`/proc/${pid}/fd`).flatMap((fd) => {
      let target = '';
      try {
        target = readlinkSync(`/proc/${pid}/fd/${fd}`, { encoding: 'utf8' });
      } catch {
        return []; // closed meanwhile
      }
      return /^socket:\[(\d+)\]$/.exec(target)?.slice(1) ?? [];
    }),
  );
  const ports = ['/proc/net/tcp', '/proc/net/tcp6'].flatMap((table) =>
    readFileSync(table, 'utf8')
      .split('\n')
      .slice(1)
      .map((line) => line.trim().split(/\s+/))
      // local address (hex ip:port), state 0A is LISTEN, inode in the tenth column
      .filter((fields) => fields[3] === '0A' && inodes.has(fields[9] ?? ''))
      .map((fields) => parseInt(fields[1]?.split(':')[1] ?? '', 16)),
  );
  return [...new Set(ports)];
}

const session = hostAndBrowser();

test('the host logs its address and serves the page with every asset it names', async () => {
  // The harness asks for any free port; the line names the one the host's process listens on,
  // as the system's own socket table tells.
  assert.match(session.host.log(), /^\d{4}\/\d{2}\/\d{2} \d{2}:\d{2}:\d{2} Belvane http:\/\/127\.0\.0\.1:(\d+)\/\n/);
  assert.notEqual(session.host.port, 7847, 'not the port a running game holds');
  assert.deepEqual(listeningPorts(session.host.process.pid ?? 0), [session.host.port]);
  const page = await (await fetch(`${origin}/`)).text();
  const names = [...page.matchAll(/(?:href|src)="(\/assets\/[^"]+)"/g)].map((m) => m[1] ?? '');
  assert.ok(names.length >= 3, 'style sheet and both modules are named');
  const types: Record<string, RegExp> = { css: /^text\/css/, js: /^text\/javascript/, wasm: /^application\/wasm$/ };
  for (const name of names) {
    const reply = await fetch(`${origin}${name}`);
    assert.equal(reply.status, 200, name);
    const type = reply.headers.get('content-type') ?? '';
    assert.match(type, types[name.slice(name.lastIndexOf('.') + 1)] ?? /^$/, name);
  }
});

test('the page loads the wasm core, which answers a call', async () => {
  const { context, page, errors } = await openGame(session.browser);
  await page.waitForSelector('body[data-core]', { timeout: 20_000 });
  assert.equal(await page.getAttribute('body', 'data-core'), 'belvane-core 1');
  await page.waitForSelector('#loading.done');
  assert.deepEqual(errors, []);
  await context.close();
});
