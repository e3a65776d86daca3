// Fetching and compiling the game core's WebAssembly module, apart from its loader (core.ts) so
// that the page's entry can start it first without taking in the core's glue code: the module
// compiles on the browser's compiler threads while the page mounts its screens.

let compiling: Promise<WebAssembly.Module> | null = null;

/** Starts fetching and compiling the core's module, once. */
export function compileCore(): Promise<WebAssembly.Module> {
  compiling ??= WebAssembly.compileStreaming(fetch(BELVANE_WASM_URL, { credentials: 'same-origin' }));
  return compiling;
}
