// The assembled web root's size: bytes in all and per file kind, raw and gzip-compressed (level
// 6), and what a LAN user would fetch if the host compressed the kinds that compression helps
// (text and the core) and sent pictures, fonts and sounds as they are.
import { readdirSync, readFileSync } from 'node:fs';
import { extname, join } from 'node:path';
import { gzipSync } from 'node:zlib';

const compressible = new Set(['html', 'css', 'js', 'mjs', 'json', 'svg', 'txt', 'wasm']);

function walk(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    if (entry.name.startsWith('.')) return []; // left out of the pack, like the host's tree
    const full = join(dir, entry.name);
    return entry.isDirectory() ? walk(full) : [full];
  });
}

export function webRootFigures(root) {
  const total = { files: 0, bytes: 0, gzipBytes: 0, fetchedIfCompressedBytes: 0 };
  const kinds = {};
  for (const file of walk(root)) {
    const data = readFileSync(file);
    const kind = extname(file).slice(1) || 'none';
    kinds[kind] ??= { files: 0, bytes: 0, gzipBytes: 0 };
    const gzipBytes = gzipSync(data, { level: 6 }).length;
    for (const sum of [total, kinds[kind]]) {
      sum.files += 1;
      sum.bytes += data.length;
      sum.gzipBytes += gzipBytes;
    }
    total.fetchedIfCompressedBytes += compressible.has(kind) ? gzipBytes : data.length;
  }
  const byKind = Object.fromEntries(Object.entries(kinds).sort(([, a], [, b]) => b.bytes - a.bytes));
  return { ...total, byKind };
}
