// Loads the game core (the WebAssembly module) once; everything the game decides lives there.
// The page's entry has usually started compiling the module already (core-compile.ts): the
// core's glue then only instantiates it.
import createBelvaneCore, { type BelvaneCore, type WasmImports } from 'belvane-core';

import { compileCore } from './core-compile';

let loading: Promise<BelvaneCore> | null = null;

async function instantiate(imports: WasmImports): Promise<[WebAssembly.Instance, WebAssembly.Module]> {
  try {
    const module = await compileCore();
    return [await WebAssembly.instantiate(module, imports), module];
  } catch {
    // A host that sends the module under another type defeats streaming: take the bytes.
    const bytes = await (await fetch(BELVANE_WASM_URL, { credentials: 'same-origin' })).arrayBuffer();
    const { instance, module } = await WebAssembly.instantiate(bytes, imports);
    return [instance, module];
  }
}

export function loadCore(): Promise<BelvaneCore> {
  loading ??= new Promise((resolve, reject) => {
    createBelvaneCore({
      locateFile: () => BELVANE_WASM_URL,
      instantiateWasm(imports, receive) {
        instantiate(imports).then(([instance, module]) => receive(instance, module), reject);
        return {};
      },
    }).then(resolve, reject);
  });
  return loading;
}
