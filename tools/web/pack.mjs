// Packs a folder into the single file that the host compiles in and mounts as its web root.
//   node pack.mjs FOLDER OUT [NAME=FILE ...]   (each NAME=FILE adds FILE at the root as NAME)
// Format (little-endian): "BVWEB1\0\0", u32 file count, then per file in path order:
// u32 path length, u32 data length, the path (UTF-8, "/"-separated, relative), the data.
// Hidden files stay out, except the compressed forms that encode.mjs left in FOLDER/.encoded/,
// which go in under that name for the host to keep beside their files.
import { readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join, relative, sep } from 'node:path';

const [root, out, ...extras] = process.argv.slice(2);
if (!root || !out || extras.some((extra) => !/^[^=/]+=./.test(extra))) {
  console.error('usage: pack.mjs FOLDER OUT [NAME=FILE ...]');
  process.exit(2);
}

function walk(dir) {
  return readdirSync(dir)
    .sort()
    .flatMap((name) => {
      const full = join(dir, name);
      return statSync(full).isDirectory() ? walk(full) : [full];
    });
}

const entries = walk(root)
  .filter((f) => {
    const parts = relative(root, f).split(sep);
    return !parts.some((part, i) => part.startsWith('.') && !(i === 0 && part === '.encoded'));
  })
  .map((file) => [relative(root, file).split(sep).join('/'), file]);
for (const extra of extras) {
  const at = extra.indexOf('=');
  entries.push([extra.slice(0, at), extra.slice(at + 1)]);
}
entries.sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));

const parts = [Buffer.from('BVWEB1\0\0', 'latin1')];
const count = Buffer.alloc(4);
count.writeUInt32LE(entries.length);
parts.push(count);
for (const [name, file] of entries) {
  const path = Buffer.from(name, 'utf8');
  const data = readFileSync(file);
  const head = Buffer.alloc(8);
  head.writeUInt32LE(path.length, 0);
  head.writeUInt32LE(data.length, 4);
  parts.push(head, path, data);
}
writeFileSync(out, Buffer.concat(parts));
