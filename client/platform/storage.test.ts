import assert from 'node:assert/strict';
import { test } from 'node:test';

import { PageStorage, type KeyValueStore } from './storage';

class MapStore implements KeyValueStore {
  readonly data = new Map<string, string>();
  getItem(key: string): string | null {
    return this.data.get(key) ?? null;
  }
  setItem(key: string, value: string): void {
    this.data.set(key, value);
  }
}

class ThrowingStore implements KeyValueStore {
  getItem(): string | null {
    throw new Error('SecurityError');
  }
  setItem(): void {
    throw new Error('QuotaExceededError');
  }
}

test('storage round-trips text and reports absent keys as null', () => {
  const storage = new PageStorage(new MapStore());
  assert.equal(storage.get('belvane-save'), null);
  assert.equal(storage.set('belvane-save', '{"musicOn":true}'), true);
  assert.equal(storage.get('belvane-save'), '{"musicOn":true}');
});

test('storage absorbs every failure of the browser store', () => {
  for (const storage of [new PageStorage(new ThrowingStore()), new PageStorage(null)]) {
    assert.equal(storage.set('belvane-save', 'x'), false);
    assert.equal(storage.get('belvane-save'), null);
  }
});

test('a failed write keeps the previous value', () => {
  const store = new MapStore();
  store.data.set('k', 'old');
  const full: KeyValueStore = {
    getItem: (key) => store.getItem(key),
    setItem: () => {
      throw new Error('QuotaExceededError');
    },
  };
  const storage = new PageStorage(full);
  storage.set('k', 'new');
  assert.equal(storage.get('k'), 'old');
});
