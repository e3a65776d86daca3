// The page's keeping of recorded matches. The core hands a finished match over as text (its
// recording in URL-safe base64); here it is packed with the browser's CompressionStream
// (deflate) for the list of recent matches in localStorage and for share links, whose fragment
// carries the whole recording so that no server keeps anything. The list holds the last
// RecentLimit matches, newest first; a kept match never drops out. Unpacking stops at the
// core's size limit, so a hostile link cannot inflate without bound; the core then judges
// what it holds.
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

const Alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';

export function bytesToBase64Url(bytes: Uint8Array): string {
  let out = '';
  let acc = 0;
  let bits = 0;
  for (const b of bytes) {
    acc = ((acc << 8) | b) & 0xffffff;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out += Alphabet[(acc >> bits) & 63];
    }
  }
  if (bits > 0) out += Alphabet[(acc << (6 - bits)) & 63];
  return out;
}

/** Null for a character outside the alphabet or a length base64 never makes. */
export function base64UrlToBytes(text: string): Uint8Array | null {
  const out = new Uint8Array(Math.floor((text.length * 3) / 4));
  let n = 0;
  let acc = 0;
  let bits = 0;
  for (const ch of text) {
    const v = Alphabet.indexOf(ch);
    if (v < 0) return null;
    acc = ((acc << 6) | v) & 0xffffff;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out[n++] = (acc >> bits) & 0xff;
    }
  }
  if (bits >= 6) return null;
  return out.subarray(0, n);
}

async function pipeThrough(bytes: Uint8Array, stream: GenericTransformStream, limit: number): Promise<Uint8Array | null> {
  const source = new Blob([bytes as Uint8Array<ArrayBuffer>]).stream().pipeThrough(stream);
  const reader = source.getReader();
  const parts: Uint8Array[] = [];
  let size = 0;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.length;
      if (size > limit) {
        await reader.cancel();
        return null;
      }
      parts.push(value);
    }
  } catch {
    return null; // not deflate data
  }
  const out = new Uint8Array(size);
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}

/** The core's recording text, packed for storage and links. */
export async function packRecording(text: string): Promise<string> {
  const bytes = base64UrlToBytes(text);
  if (!bytes) throw new Error('not a recording');
  const packed = await pipeThrough(bytes, new CompressionStream('deflate-raw'), Infinity);
  return bytesToBase64Url(packed ?? new Uint8Array());
}

/** The recording text again; null when the packed text is damaged or unpacks too large. */
export async function unpackRecording(packed: string): Promise<string | null> {
  if (packed.length > MaxRecordingBytes * 2) return null;
  const bytes = base64UrlToBytes(packed);
  if (!bytes) return null;
  const raw = await pipeThrough(bytes, new DecompressionStream('deflate-raw'), MaxRecordingBytes);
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
