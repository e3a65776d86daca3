// The page's catalogue of mutators against the core's (game/model/mutators.hpp): the same ids,
// names and descriptions in the same order, so every switch the options screen shows is one the
// core knows.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import { MutatorCatalog } from './mutators';

/** The rows of the core's catalogue, its C++ string literals read as JSON strings. */
function coreCatalog(): Array<{ id: string; name: string; description: string }> {
  const header = readFileSync('game/model/mutators.hpp', 'utf8');
  const declared = /std::array<MutatorInfo, (\d+)> MutatorCatalog\{\{([\s\S]*?)\}\};/.exec(header);
  assert.ok(declared, 'the core declares MutatorCatalog');
  const [, size, table] = declared as unknown as [string, string, string];
  const literal = '"((?:[^"\\\\]|\\\\.)*)"';
  const row = new RegExp(`\\{${literal},\\s*${literal},\\s*${literal}\\}`, 'g');
  const text = (s: string): string => JSON.parse(`"${s}"`) as string;
  const rows = [...table.matchAll(row)].map((m) => ({ id: text(m[1]!), name: text(m[2]!), description: text(m[3]!) }));
  assert.equal(rows.length, Number(size), 'every row of the header is read');
  return rows;
}

test("the page's mutators are the core's, in its order", () => {
  assert.deepEqual(MutatorCatalog, coreCatalog());
});
