// How the page crosses the network, against the real host: every text file the page names and
// the core's .wasm go out in the coding the client accepts (brotli, gzip, or as they are) and
// decode to the very bytes of the file; a byte range is one of the file as it is; and the real
// page in Chromium gets its text and core compressed and its backgrounds as WebP, and starts.
import assert from 'node:assert/strict';
import { request } from 'node:http';
import { test } from 'node:test';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';

import { hostAndBrowser, openGame, origin } from '../harness';

const session = hostAndBrowser();

interface Reply {
  status: number;
  headers: Record<string, string | undefined>;
  body: Buffer;
}

/** One request with exactly the headers given: no client of ours decodes or adds anything. */
function raw(method: string, path: string, headers: Record<string, string>): Promise<Reply> {
  return new Promise((done, fail) => {
    const sent = request(`${origin}${path}`, { method, headers }, (reply) => {
      const parts: Buffer[] = [];
      reply.on('data', (part: Buffer) => parts.push(part));
      reply.on('end', () => {
        const headers = Object.fromEntries(
          Object.entries(reply.headers).map(([name, value]) => [name, Array.isArray(value) ? value.join(', ') : value]),
        );
        done({ status: reply.statusCode ?? 0, headers, body: Buffer.concat(parts) });
      });
    });
    sent.on('error', fail);
    sent.end();
  });
}

const decoders: Record<string, (data: Buffer) => Buffer> = {
  br: brotliDecompressSync,
  gzip: gunzipSync,
  identity: (data) => data,
};

test('text files and the core go out in the accepted coding and decode to the file itself', async () => {
  const page = (await raw('GET', '/', {})).body.toString();
  const named = [...page.matchAll(/(?:href|src)="(\/assets\/[^"]+)"/g)].map((m) => m[1] ?? '');
  const paths = ['/', '/favicon.svg', ...new Set(named)];
  assert.ok(paths.some((p) => p.endsWith('.wasm')) && paths.some((p) => p.endsWith('.js')) && paths.some((p) => p.endsWith('.css')));
  const cases: [accept: string | null, coding: string][] = [
    ['gzip, deflate, br', 'br'],
    ['gzip', 'gzip'],
    ['br;q=0.5, gzip', 'gzip'],
    ['identity', 'identity'],
    ['br;q=0, gzip;q=0', 'identity'],
    [null, 'identity'],
  ];
  for (const path of paths) {
    const file = (await raw('GET', path, {})).body;
    let smallest = file.length;
    for (const [accept, coding] of cases) {
      const what = `${path} [${accept}]`;
      const reply = await raw('GET', path, accept === null ? {} : { 'Accept-Encoding': accept });
      assert.equal(reply.status, 200, what);
      assert.equal(reply.headers['content-encoding'] ?? 'identity', coding, what);
      assert.equal(reply.headers['vary'], 'Accept-Encoding', what);
      assert.equal(Number(reply.headers['content-length']), reply.body.length, what);
      for (const name of ['cache-control', 'etag', 'last-modified', 'expires']) assert.equal(reply.headers[name], undefined, what);
      assert.ok((decoders[coding] ?? decoders['identity']!)(reply.body).equals(file), `${what} decodes to the file`);
      smallest = Math.min(smallest, reply.body.length);
      const head = await raw('HEAD', path, accept === null ? {} : { 'Accept-Encoding': accept });
      assert.equal(head.headers['content-length'], reply.headers['content-length'], `${what} HEAD`);
      assert.equal(head.headers['content-encoding'], reply.headers['content-encoding'], `${what} HEAD`);
      assert.equal(head.body.length, 0);
    }
    assert.ok(smallest < file.length * 0.9, `${path} is sent compressed`);
    const part = await raw('GET', path, { 'Accept-Encoding': 'br, gzip', Range: 'bytes=10-109' });
    assert.equal(part.status, 206, path);
    assert.equal(part.headers['content-encoding'], undefined, `${path}: a range is of the file as it is`);
    assert.equal(part.headers['content-range'], `bytes 10-109/${file.length}`);
    assert.ok(part.body.equals(file.subarray(10, 110)), path);
  }
  // Pictures, already compressed, go as they are.
  const picture = await raw('GET', '/maps/title.webp', { 'Accept-Encoding': 'br, gzip' });
  assert.equal(picture.headers['content-type'], 'image/webp');
  assert.equal(picture.headers['content-encoding'], undefined);
  assert.equal(picture.headers['vary'], undefined);
  assert.equal(picture.body.subarray(0, 4).toString() + picture.body.subarray(8, 12).toString(), 'RIFFWEBP');
});

test('the page gets its text and core compressed and its backgrounds as WebP, and starts', async () => {
  const { context, page, errors } = await openGame(session.browser);
  await page.waitForFunction(() => window.belvane?.test.sprites().every(Boolean), undefined, { timeout: 30_000 });
  const loads = await page.evaluate(() =>
    performance.getEntriesByType('resource').map((entry) => {
      const timing = entry as PerformanceResourceTiming;
      return { path: new URL(timing.name).pathname, encoded: timing.encodedBodySize, decoded: timing.decodedBodySize };
    }),
  );
  const backgrounds = loads.filter((load) => load.path.startsWith('/maps/'));
  assert.deepEqual(
    [...new Set(backgrounds.map((load) => load.path))].sort(),
    ['crypt', 'crystal', 'ember', 'moss', 'night', 'storm', 'title'].map((name) => `/maps/${name}.webp`),
  );
  const compressed = loads.filter((load) => /\.(js|css|wasm)$/.test(load.path));
  assert.ok(compressed.some((load) => load.path.endsWith('.wasm')));
  for (const load of compressed) assert.ok(load.encoded < load.decoded * 0.9, `${load.path}: ${load.encoded} of ${load.decoded}`);
  await page.waitForSelector('#loading.done');
  assert.deepEqual(errors, []);
  await context.close();
});
