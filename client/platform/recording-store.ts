// The page's keeping of recorded matches. The core hands a finished match over as text (its
// recording in URL-safe base64); here it is packed with the browser's CompressionStream
// (deflate) for the list of recent matches in localStorage and for share links, whose fragment
// carries the whole recording so that no server keeps anything. The list holds the last
// RecentLimit matches, newest first; a kept match never drops out. Unpacking stops at the
// core's size limit, so a hostile link cannot inflate without bound; the core then judges
// what it holds.
import { base64UrlToBytes, bytesToBase64Url, streamThrough } from './packed-bytes';
import type { PageStorage } from './storage';

export const RecentKey = 'belvane-recent-matches';
export const RecentLimit = 20;
/** Bytes a recording may take unpacked (the core refuses larger ones). */
export const MaxRecordingBytes = 256 * 1024;
/** The share link's fragment: "#watch=" and the packed recording. */
export const WatchFragment = 'watch=';

export interface RecentMatch {
  id: string;
  date: number; // ms since the epoch, when the match ended
  mode: string; // "ascent", "duel-local", ...
  map: string; // the arena's name as shown
  players: number;
  winner: string; // the result's text
  kept: boolean;
  packed: string; // the recording, packed
}

/** The core's recording text, packed for storage and links. */
export async function packRecording(text: string): Promise<string> {
  const bytes = base64UrlToBytes(text);
  if (!bytes) throw new Error('not a recording');
  const packed = await streamThrough(bytes, new CompressionStream('deflate-raw'), Infinity);
  return bytesToBase64Url(packed ?? new Uint8Array());
}

/** The recording text again; null when the packed text is damaged or unpacks too large. */
export async function unpackRecording(packed: string): Promise<string | null> {
  if (packed.length > MaxRecordingBytes * 2) return null;
  const bytes = base64UrlToBytes(packed);
  if (!bytes) return null;
  const raw = await streamThrough(bytes, new DecompressionStream('deflate-raw'), MaxRecordingBytes);
  return raw ? bytesToBase64Url(raw) : null;
}

export function shareLink(origin: string, packed: string): string {
  return `${origin}/#${WatchFragment}${packed}`;
}

/** The packed recording a page address carries in its fragment, or null. */
export function linkedRecording(hash: string): string | null {
  const h = hash.startsWith('#') ? hash.slice(1) : hash;
  return h.startsWith(WatchFragment) ? h.slice(WatchFragment.length) : null;
}

function isRecent(v: unknown): v is RecentMatch {
  if (typeof v !== 'object' || v === null) return false;
  const m = v as Record<string, unknown>;
  return (
    typeof m.id === 'string' &&
    typeof m.date === 'number' &&
    typeof m.mode === 'string' &&
    typeof m.map === 'string' &&
    typeof m.players === 'number' &&
    typeof m.winner === 'string' &&
    typeof m.kept === 'boolean' &&
    typeof m.packed === 'string'
  );
}

/** The list of recent matches in the page's storage. */
export class RecentMatches {
  constructor(private readonly storage: PageStorage) {}

  /** Newest first; entries that are not recent matches are left out. */
  list(): RecentMatch[] {
    const text = this.storage.get(RecentKey);
    if (!text) return [];
    try {
      const v: unknown = JSON.parse(text);
      return Array.isArray(v) ? v.filter(isRecent) : [];
    } catch {
      return [];
    }
  }

  /** Puts a match first; the oldest matches not kept drop out past RecentLimit. When the
   * storage is full, older matches not kept give way until it fits. */
  add(match: RecentMatch): RecentMatch[] {
    let list = [match, ...this.list().filter((m) => m.id !== match.id)];
    while (list.length > RecentLimit) {
      const oldest = list.map((m) => m.kept).lastIndexOf(false);
      if (oldest <= 0) break;
      list.splice(oldest, 1);
    }
    while (!this.storage.set(RecentKey, JSON.stringify(list))) {
      const oldest = list.map((m) => m.kept).lastIndexOf(false);
      if (oldest <= 0) return this.list();
      list = list.filter((_, i) => i !== oldest);
    }
    return list;
  }

  setKept(id: string, kept: boolean): RecentMatch[] {
    const list = this.list().map((m) => (m.id === id ? { ...m, kept } : m));
    this.storage.set(RecentKey, JSON.stringify(list));
    return list;
  }
}
