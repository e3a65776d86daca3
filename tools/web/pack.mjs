// Packs a folder into the single file that the host compiles in and mounts as its web root.
// Format (little-endian): "BVWEB1\0\0", u32 file count, then per file in path order:
// u32 path length, u32 data length, the path (UTF-8, "/"-separated, relative), the data.
import { readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join, relative, sep } from 'node:path';

const [root, out] = process.argv.slice(2);
if (!root || !out) {
  console.error('usage: pack.mjs FOLDER OUT');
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

const files = walk(root).filter((f) => !f.split(sep).some((part) => part.startsWith('.')));
const parts = [Buffer.from('BVWEB1\0\0', 'latin1')];
const count = Buffer.alloc(4);
count.writeUInt32LE(files.length);
parts.push(count);
for (const file of files) {
  const path = Buffer.from(relative(root, file).split(sep).join('/'), 'utf8');
  const data = readFileSync(file);
  const head = Buffer.alloc(8);
  head.writeUInt32LE(path.length, 0);
  head.writeUInt32LE(data.length, 4);
  parts.push(head, path, data);
}
writeFileSync(out, Buffer.concat(parts));
