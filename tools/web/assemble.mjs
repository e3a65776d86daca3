// Assembles the web root: generated art, the wasm core and the client bundle under
// content-hashed names in assets/, the local font files, the page with its head filled in, and
// the compressed forms of the text files and the core (encode.mjs).
//   node tools/web/assemble.mjs --art DIR --wasm DIR --out DIR
import { createHash } from 'node:crypto';
import { cpSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { basename, join, resolve } from 'node:path';
import { parseArgs } from 'node:util';

import * as esbuild from 'esbuild';

import { encodeFolder } from './encode.mjs';

const { values } = parseArgs({
  options: { art: { type: 'string' }, wasm: { type: 'string' }, out: { type: 'string' } },
});
if (!values.art || !values.wasm || !values.out) {
  console.error('usage: assemble.mjs --art DIR --wasm DIR --out DIR');
  process.exit(2);
}
const root = resolve(import.meta.dirname, '../..');
const out = resolve(values.out);
const assets = join(out, 'assets');

rmSync(out, { recursive: true, force: true });
mkdirSync(assets, { recursive: true });

// Generated pictures and sounds; dot files (the contact sheet) stay behind.
cpSync(values.art, out, {
  recursive: true,
  filter: (src) => !basename(src).startsWith('.') || resolve(src) === resolve(values.art),
});

const hashOf = (bytes) => createHash('sha256').update(bytes).digest('hex').slice(0, 10);

// The core's .wasm, named by its content so browsers may cache it forever.
const wasmBytes = readFileSync(join(values.wasm, 'belvane-core.wasm'));
const wasmName = `belvane-core-${hashOf(wasmBytes)}.wasm`;
writeFileSync(join(assets, wasmName), wasmBytes);

// Fonts served from the web root so the game looks right on a LAN without internet.
const fontFaces = [
  ['Outfit', 'outfit', [400, 500, 600, 700]],
  ['Syne', 'syne', [600, 700, 800]],
];
mkdirSync(join(out, 'fonts'), { recursive: true });
// The faces the loading screen draws with (loading.css) are declared in the page's head with its
// rules; the others come with the style sheet, so the menu waiting hidden behind the loading screen
// asks for none of them before the loading screen's own.
const loadingFaces = new Set(['outfit-400', 'outfit-600', 'syne-800']);
let loadingFontCss = '';
let fontCss = '';
for (const [family, pkg, weights] of fontFaces) {
  for (const weight of weights) {
    const file = `${pkg}-latin-${weight}-normal.woff2`;
    cpSync(join(root, 'node_modules/@fontsource', pkg, 'files', file), join(out, 'fonts', file));
    const face =
      `@font-face{font-family:'${family}';font-style:normal;font-display:swap;` +
      `font-weight:${weight};src:url(/fonts/${file}) format('woff2')}\n`;
    if (loadingFaces.has(`${pkg}-${weight}`)) loadingFontCss += face;
    else fontCss += face;
  }
}

const coreModule = join(resolve(values.wasm), 'belvane-core.mjs');
const coreAlias = {
  name: 'belvane-core',
  setup(build) {
    build.onResolve({ filter: /^belvane-core$/ }, () => ({ path: coreModule }));
  },
};

const scripts = await esbuild.build({
  entryPoints: { main: join(root, 'client/main.ts'), game: join(root, 'client/game.ts') },
  bundle: true,
  splitting: true,
  format: 'esm',
  target: 'es2022',
  minify: true,
  sourcemap: false,
  outdir: assets,
  entryNames: '[name]-[hash]',
  chunkNames: 'chunk-[hash]',
  define: { BELVANE_WASM_URL: JSON.stringify(`/assets/${wasmName}`) },
  jsx: 'automatic',
  jsxImportSource: 'preact',
  plugins: [coreAlias],
  metafile: true,
  logLevel: 'warning',
});

// The loading screen's rules and the faces it draws with go in the page's head, so the first paint
// waits for no style sheet; the rest of the look is a sheet of its own that loads meanwhile.
const minifyCss = async (source) => (await esbuild.transform(source, { loader: 'css', minify: true })).code.trim();
const inlineStyle = await minifyCss(loadingFontCss + readFileSync(join(root, 'web/loading.css'), 'utf8'));
if (inlineStyle.includes('</')) throw new Error('the inlined style would end its element early');
const style = await minifyCss(fontCss + readFileSync(join(root, 'web/styles.css'), 'utf8'));
const styleName = `index-${hashOf(style)}.css`;
writeFileSync(join(assets, styleName), style);

const outputs = Object.entries(scripts.metafile.outputs);
const entryFile = (name) => {
  const hit = outputs.find(([, meta]) => meta.entryPoint?.endsWith(`client/${name}.ts`));
  if (!hit) throw new Error(`no bundle for ${name}`);
  return `/${hit[0].slice(hit[0].indexOf('assets/'))}`;
};
const main = entryFile('main');
const game = entryFile('game');
const chunks = outputs
  .filter(([file, meta]) => file.endsWith('.js') && !meta.entryPoint)
  .map(([file]) => `/${file.slice(file.indexOf('assets/'))}`);

// The rest of the hand-written web root, then the page with its head completed.
for (const name of readdirSync(join(root, 'web'))) {
  if (!['index.html', 'loading.css', 'styles.css'].includes(name)) {
    cpSync(join(root, 'web', name), join(out, name), { recursive: true });
  }
}
// The core starts downloading with the page rather than after the scripts that ask for it, and
// the chunks the two entries share are preloaded too, or the browser finds them only after
// parsing main. (The pictures stay with the scripts' own loads: preloaded, they crowded out the
// style sheet and the fonts and the menu painted later.)
// The style sheet is preloaded and made a style sheet once in; the loading screen lifts only after
// it has applied (client/platform/style-sheet.ts). Without scripts it is an ordinary style sheet.
const head = [
  `<style>${inlineStyle}</style>`,
  `<link id="style" rel="preload" as="style" href="/assets/${styleName}" onload="this.onload=null;this.rel='stylesheet'">`,
  `<noscript><link rel="stylesheet" href="/assets/${styleName}"></noscript>`,
  ...[main, game, ...chunks].map((file) => `<link rel="modulepreload" href="${file}">`),
  `<link rel="preload" href="/assets/${wasmName}" as="fetch" crossorigin>`,
  `<script type="module" async src="${main}"></script>`,
].join('\n');
const page = readFileSync(join(root, 'web/index.html'), 'utf8');
if (!page.includes('<!--belvane:head-->')) throw new Error('page template lost its head marker');
writeFileSync(join(out, 'index.html'), page.replace('<!--belvane:head-->', head));

// The compressed forms of the text files and the core, once the files are final.
await encodeFolder(out);
