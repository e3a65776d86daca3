// The page's entry: takes over the served first paint and starts the game module, which
// brings the WebAssembly core. Screens come on top of this shell.
const loading = document.getElementById('loading');

function setProgress(done: number, total: number): void {
  const bar = document.getElementById('loading-bar');
  const count = document.getElementById('loading-count');
  if (bar) bar.style.width = `${Math.round((100 * done) / Math.max(1, total))}%`;
  if (count) count.textContent = `${done} / ${total}`;
}

async function start(): Promise<void> {
  try {
    const game = await import('./game');
    await game.startGame({ onProgress: setProgress, onHud: () => undefined });
  } catch (error) {
    console.error('[belvane] start failed', error);
  } finally {
    // The loading screen leaves also when the start failed: the menu stays usable.
    loading?.classList.add('done');
  }
}

void start();
