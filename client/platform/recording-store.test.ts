import assert from 'node:assert/strict';
import { test } from 'node:test';

import { base64UrlToBytes, bytesToBase64Url } from './packed-bytes';
import {
  linkedRecording,
  MaxRecordingBytes,
  packRecording,
  RecentLimit,
  RecentMatches,
  shareLink,
  unpackRecording,
  type RecentMatch,
} from './recording-store';
import { PageStorage, type KeyValueStore } from './storage';

class MapStore implements KeyValueStore {
  readonly data = new Map<string, string>();
  quota = Infinity; // characters the store holds
  getItem(key: string): string | null {
    return this.data.get(key) ?? null;
  }
  setItem(key: string, value: string): void {
    if (value.length > this.quota) throw new Error('QuotaExceededError');
    this.data.set(key, value);
  }
}

function match(n: number, kept = false, packed = 'AAAA'): RecentMatch {
  return { id: `m${n}`, date: n, mode: 'duel-ai', map: 'Crystal Vault', players: 2, winner: 'P1 wins', kept, packed };
}

test('base64url round-trips every byte and refuses what it never makes', () => {
  const bytes = Uint8Array.from({ length: 256 }, (_, i) => i);
  for (const n of [0, 1, 2, 3, 255, 256]) {
    assert.deepEqual(base64UrlToBytes(bytesToBase64Url(bytes.subarray(0, n))), bytes.subarray(0, n));
  }
  assert.equal(base64UrlToBytes('ab+/'), null);
  assert.equal(base64UrlToBytes('A'), null);
});

test('a packed recording unpacks to the same text, smaller when it repeats', async () => {
  const text = bytesToBase64Url(new Uint8Array(6000).map((_, i) => (i % 40 < 3 ? i & 0xff : 0)));
  const packed = await packRecording(text);
  assert.ok(packed.length < text.length / 4, `${packed.length} of ${text.length}`);
  assert.equal(await unpackRecording(packed), text);
});

test('damaged or inflating packs unpack to nothing', async () => {
  assert.equal(await unpackRecording('not*base64'), null);
  assert.equal(await unpackRecording(bytesToBase64Url(new Uint8Array([1, 2, 3, 4, 5]))), null);
  // A small pack of zeros that would unpack past the core's limit.
  const bomb = await packRecording(bytesToBase64Url(new Uint8Array(MaxRecordingBytes + 10)));
  assert.ok(bomb.length < 2000);
  assert.equal(await unpackRecording(bomb), null);
});

test('share links carry the packed recording in the fragment', () => {
  const link = shareLink('http://192.168.1.5:7847', 'abc_-9');
  assert.equal(link, 'http://192.168.1.5:7847/#watch=abc_-9');
  assert.equal(linkedRecording(new URL(link).hash), 'abc_-9');
  assert.equal(linkedRecording('#join=12345'), null);
  assert.equal(linkedRecording(''), null);
});

test('recent matches: newest first, the oldest not kept drops out past the limit', () => {
  const store = new RecentMatches(new PageStorage(new MapStore()));
  store.add(match(0));
  store.add(match(1));
  store.setKept('m0', true);
  for (let n = 2; n < RecentLimit + 5; n++) store.add(match(n));
  const list = store.list();
  assert.equal(list.length, RecentLimit);
  // Newest first: the nineteen newest, then the kept one from the start.
  const expected = Array.from({ length: RecentLimit - 1 }, (_, i) => `m${RecentLimit + 4 - i}`).concat(['m0']);
  assert.deepEqual(list.map((m) => m.id), expected);
  assert.ok(list.at(-1)?.kept, 'the kept match stays');
});

test('recent matches: a full storage gives up old matches rather than the new one', () => {
  const raw = new MapStore();
  const store = new RecentMatches(new PageStorage(raw));
  for (let n = 0; n < 5; n++) store.add(match(n, false, 'x'.repeat(100)));
  raw.quota = 3 * 260;
  const list = store.add(match(9, false, 'x'.repeat(100)));
  assert.equal(list[0]?.id, 'm9');
  assert.ok(list.length < 6);
  assert.deepEqual(store.list().map((m) => m.id), list.map((m) => m.id));
});

test('recent matches ignore what is not a list of matches', () => {
  const raw = new MapStore();
  const store = new RecentMatches(new PageStorage(raw));
  raw.data.set('belvane-recent-matches', '{"nope":1}');
  assert.deepEqual(store.list(), []);
  raw.data.set('belvane-recent-matches', JSON.stringify([match(1), { id: 3 }, null]));
  assert.deepEqual(store.list().map((m) => m.id), ['m1']);
});
