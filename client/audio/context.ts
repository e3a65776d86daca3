// The page's audio context: made on the first unlock from the standard constructor or, in older
// engines, the prefixed one; absent where the browser has no Web Audio at all.

type AudioContextClass = new (options?: AudioContextOptions) => AudioContext;

/** A context that may be resumed (realtime and offline contexts both can). */
export type SynthContext = BaseAudioContext & { resume?: () => Promise<void> };

/** A new interactive context, or null without audio support or when the browser refuses one. */
export function createPageAudioContext(): SynthContext | null {
  const scope = globalThis as { AudioContext?: AudioContextClass; webkitAudioContext?: AudioContextClass };
  const Context = scope.AudioContext ?? scope.webkitAudioContext;
  if (!Context) return null;
  try {
    return new Context({ latencyHint: 'interactive' });
  } catch {
    return null;
  }
}

/** Resumes a suspended context; a refusal (no gesture yet, offline context) is ignored. */
export function resumeIfSuspended(ctx: SynthContext): void {
  if (ctx.state !== 'suspended' || typeof ctx.resume !== 'function') return;
  try {
    ctx.resume().catch(() => undefined);
  } catch {
    // an engine that throws instead of rejecting: stays suspended until the next gesture
  }
}

/** Decodes encoded audio; accepts both the promise form and the older callback-only form. */
export function decodeAudio(ctx: BaseAudioContext, bytes: ArrayBuffer): Promise<AudioBuffer> {
  return new Promise((resolve, reject) => {
    try {
      const pending: Promise<AudioBuffer> | undefined = ctx.decodeAudioData(bytes, resolve, reject);
      pending?.then(resolve, reject);
    } catch (error) {
      reject(error);
    }
  });
}
