// Arenas that travel as links: the arena text, compacted and packed into the fragment of a page
// address ("/#arena=…"), so the host stores nothing and sees nothing of it. A page opened at
// such an address goes to the designer with that arena, through the core's reading of arena
// text (the same normaliser and size limit as a paste). Here the fragment is only packed and
// unpacked; anything that does not unpack within the limits is refused before the core sees it.
//
// The packed form is a letter, then base64url: "z" for deflate-raw bytes of the compact JSON
// text, "j" for the text's UTF-8 bytes as they are (a browser without CompressionStream).
import { base64UrlToBytes, bytesToBase64Url, streamThrough } from '../platform/packed-bytes';
import type { ShellApi } from '../shell-api';

export const LinkKey = 'arena';
/** The longest arena text the core reads (its paste limit), in UTF-8 bytes. */
export const MaxArenaBytes = 65536;
/** Longer fragments are refused unread. */
export const MaxLinkChars = 131072;

/** The note the designer shows when a link brought no arena. */
export const BrokenLinkNote = 'This share link holds no readable arena. Nothing changed.';

/** The fragment that carries an arena text: compact JSON, packed. */
export async function packArena(arenaText: string): Promise<string> {
  const compact = new TextEncoder().encode(JSON.stringify(JSON.parse(arenaText)));
  if (typeof CompressionStream === 'function') {
    const packed = await streamThrough(compact, new CompressionStream('deflate-raw'), Number.MAX_SAFE_INTEGER);
    if (packed) return `z${bytesToBase64Url(packed)}`;
  }
  return `j${bytesToBase64Url(compact)}`;
}

/** The arena text a fragment carries, or null when it is broken, foreign or too big. */
export async function unpackArena(packed: string): Promise<string | null> {
  if (packed.length > MaxLinkChars) return null;
  const bytes = base64UrlToBytes(packed.slice(1));
  if (!bytes) return null;
  let text: Uint8Array<ArrayBuffer> | null = null;
  try {
    if (packed.startsWith('z') && typeof DecompressionStream === 'function') {
      text = await streamThrough(bytes, new DecompressionStream('deflate-raw'), MaxArenaBytes);
    } else if (packed.startsWith('j') && bytes.length <= MaxArenaBytes) {
      text = bytes;
    }
    return text ? new TextDecoder('utf-8', { fatal: true }).decode(text) : null;
  } catch {
    return null; // not deflate data, or not UTF-8
  }
}

/** The page address that opens this arena in the designer. */
export async function shareLinkFor(origin: string, arenaText: string): Promise<string> {
  return `${origin}/#${LinkKey}=${await packArena(arenaText)}`;
}

/** The packed arena of an address's fragment ("#arena=…"), or null when it carries none. */
export function packedInHash(hash: string): string | null {
  const prefix = `#${LinkKey}=`;
  return hash.startsWith(prefix) ? hash.slice(prefix.length) : null;
}

let pendingNote: string | null = null;

/** A note for the designer panel about the latest link, taken once. */
export function takeLinkNote(): string | null {
  const note = pendingNote;
  pendingNote = null;
  return note;
}

/**
 * Opens the arena of a share link in the designer: as a new, unsaved map, undoable like a paste.
 * A link that carries no readable arena opens the designer unchanged, with a note saying so.
 * Returns whether the fragment was a share link at all.
 */
export async function openSharedArena(shell: ShellApi, hash: string): Promise<boolean> {
  const packed = packedInHash(hash);
  if (packed === null) return false;
  const text = await unpackArena(packed);
  shell.openEditor();
  if (text === null || !shell.designer.takeText(text, 'link')) pendingNote = BrokenLinkNote;
  return true;
}

/**
 * Follows share links: the one the page was opened with, and any pasted into the address bar of
 * the open page (only a hash change then) while `idle` says nothing would be cut short. The link
 * leaves the address once read, so a reload does not open it again.
 */
export function followShareLinks(shell: ShellApi, idle: () => boolean): void {
  const follow = (): void => {
    if (packedInHash(window.location.hash) === null) return;
    const hash = window.location.hash;
    history.replaceState(history.state, '', window.location.pathname + window.location.search);
    void openSharedArena(shell, hash);
  };
  follow();
  window.addEventListener('hashchange', () => {
    if (idle()) follow();
  });
}
