// The page's side of the core's storage: localStorage, with every failure absorbed. Private
// windows and full quotas throw on access; the game then simply runs without persistence.

export interface KeyValueStore {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

export class PageStorage {
  constructor(private readonly store: KeyValueStore | null) {}

  static fromWindow(): PageStorage {
    try {
      return new PageStorage(window.localStorage);
    } catch {
      return new PageStorage(null);
    }
  }

  /** The stored text, or null when absent or unreadable. */
  get(key: string): string | null {
    try {
      return this.store?.getItem(key) ?? null;
    } catch {
      return null;
    }
  }

  /** Never throws; false when the write failed (the previous value then stays in place). */
  set(key: string, value: string): boolean {
    try {
      if (!this.store) return false;
      this.store.setItem(key, value);
      return true;
    } catch {
      return false; // quota exceeded or storage disabled
    }
  }
}
