// Compresses the web root's text files and the core's .wasm at build time, so the host sends them
// compressed without spending time on it per request: each file's brotli (quality 11) and gzip
// (level 9) forms go to FOLDER/.encoded/br/<path> and FOLDER/.encoded/gzip/<path>, where the
// packer picks them up (pack.mjs) and the host finds them beside the file (host/web_root.hpp).
// A form is kept only where it saves a tenth or more. Pictures, fonts and sounds are left alone:
// their formats are compressed already.
//   node tools/web/encode.mjs FOLDER
import { mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, extname, join, relative, sep } from 'node:path';
import { promisify } from 'node:util';
import { brotliCompress, constants, gzip } from 'node:zlib';

export const encodedFolder = '.encoded';
const compressible = new Set(['.html', '.css', '.js', '.mjs', '.json', '.map', '.svg', '.txt', '.xml', '.wasm']);
const worthKeeping = 0.9; // of the file's size

const coders = {
  br: (data) =>
    promisify(brotliCompress)(data, {
      params: {
        [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
        [constants.BROTLI_PARAM_SIZE_HINT]: data.length,
      },
    }),
  gzip: (data) => promisify(gzip)(data, { level: 9 }),
};

function walk(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    if (entry.name.startsWith('.')) return [];
    const full = join(dir, entry.name);
    return entry.isDirectory() ? walk(full) : [full];
  });
}

/** Writes the compressed forms of every compressible file of `folder`; returns their count. */
export async function encodeFolder(folder) {
  rmSync(join(folder, encodedFolder), { recursive: true, force: true });
  const files = walk(folder).filter((file) => compressible.has(extname(file).toLowerCase()));
  const written = await Promise.all(
    files.flatMap((file) =>
      Object.entries(coders).map(async ([coding, encode]) => {
        const data = readFileSync(file);
        const encoded = await encode(data);
        if (encoded.length > data.length * worthKeeping) return 0;
        const path = relative(folder, file).split(sep).join('/');
        const out = join(folder, encodedFolder, coding, path);
        mkdirSync(dirname(out), { recursive: true });
        writeFileSync(out, encoded);
        return 1;
      }),
    ),
  );
  return written.reduce((sum, n) => sum + n, 0);
}

if (process.argv[1] && import.meta.filename === process.argv[1]) {
  const [folder] = process.argv.slice(2);
  if (!folder) {
    console.error('usage: encode.mjs FOLDER');
    process.exit(2);
  }
  await encodeFolder(folder);
}
