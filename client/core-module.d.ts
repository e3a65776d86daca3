// The Emscripten-built game core, resolved by the bundler to the module of the wasm build.
declare module 'belvane-core' {
  export interface BelvaneCore {
    coreInfo(): string;
  }
  export interface CoreOptions {
    locateFile?: (path: string) => string;
  }
  export default function createBelvaneCore(options?: CoreOptions): Promise<BelvaneCore>;
}

// Replaced at bundle time by the content-hashed address of the core's .wasm file.
declare const BELVANE_WASM_URL: string;
