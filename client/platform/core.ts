// Loads the game core (the WebAssembly module) once; everything the game decides lives there.
import createBelvaneCore, { type BelvaneCore } from 'belvane-core';

let loading: Promise<BelvaneCore> | null = null;

export function loadCore(): Promise<BelvaneCore> {
  loading ??= createBelvaneCore({ locateFile: () => BELVANE_WASM_URL });
  return loading;
}
