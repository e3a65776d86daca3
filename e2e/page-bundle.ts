// Code of the repository bundled into one script for a page, where a test drives a part of the
// client on its own (the mesh, the synthesiser, the display-list executor). Each entry is
// bundled once per test process.
import { resolve } from 'node:path';

import * as esbuild from 'esbuild';

const bundles = new Map<string, Promise<string>>();

/** The file at `entry` (relative to the repository) and all it imports, as one script. */
export function pageBundle(entry: string): Promise<string> {
  let bundle = bundles.get(entry);
  if (!bundle) {
    bundle = esbuild
      .build({
        entryPoints: [resolve(entry)],
        bundle: true,
        format: 'iife',
        target: 'es2022',
        write: false,
        logLevel: 'warning',
      })
      .then((built) => built.outputFiles[0]?.text ?? '');
    bundles.set(entry, bundle);
  }
  return bundle;
}
