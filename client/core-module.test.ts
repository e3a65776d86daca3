// The module description (client/core-module.d.ts) against what the core registers in
// game/wasm/bindings.cpp: the same functions and records under the same names, each with its
// parameters and result of the matching JavaScript types. Embind's `val` stands for any type;
// every other C++ type has its one JavaScript type below. The sources are read as text, so the
// check needs no wasm build.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

/** A file of the repository (the tests run from its root). */
const read = (path: string): string => readFileSync(path, 'utf8');

/** A function's shape: parameter types and result type, as JavaScript types ('*': any). */
interface Shape {
  params: string[];
  result: string;
}

// ---- C++ ----------------------------------------------------------------------------------

/** C++ types that cross as JavaScript ones; a registered value object crosses as its record. */
const cppToJs: Record<string, string> = {
  void: 'void',
  bool: 'boolean',
  int: 'number',
  unsigned: 'number',
  double: 'number',
  float: 'number',
  'std::string': 'string',
  val: '*',
  'emscripten::val': '*',
};

function jsType(cpp: string, records: Map<string, string>): string {
  const bare = cpp.replace(/\bconst\b|[&*]/g, '').trim();
  const mapped = cppToJs[bare] ?? records.get(bare);
  if (mapped === undefined) throw new Error(`no JavaScript type for the C++ type "${cpp}"`);
  return mapped;
}

/** A parameter list's types: each parameter less its name. */
const cppParams = (list: string): string[] =>
  list.trim() === '' ? [] : list.split(',').map((p) => p.trim().replace(/\s*\b\w+$/, ''));

/** Member functions declared at the top level of a class body: name → [C++ params, C++ result]. */
function cppMethods(body: string): Map<string, [string[], string]> {
  const methods = new Map<string, [string[], string]>();
  for (const m of body.matchAll(/^ {2}((?:const )?[\w:<>]+(?: ?[&*])?) (\w+)\(([^)]*)\)(?: const)?\s*[{;]/gm)) {
    methods.set(m[2]!, [cppParams(m[3]!), m[1]!]);
  }
  return methods;
}

/** A struct's data members: name → C++ type. */
function cppFields(source: string, struct: string): Map<string, string> {
  const body = new RegExp(`struct ${struct} \\{([^}]*)\\};`).exec(source)?.[1];
  if (body === undefined) throw new Error(`no struct ${struct}`);
  return new Map([...body.matchAll(/^\s*([\w:]+) (\w+)(?: = [^;]*)?;/gm)].map((m) => [m[2]!, m[1]!]));
}

interface Bindings {
  functions: Map<string, Shape>;
  classes: Map<string, { constructor: string[]; methods: Map<string, Shape> }>;
  records: Map<string, Map<string, string>>;
}

function readBindings(): Bindings {
  const source = read('game/wasm/bindings.cpp');
  const block = /EMSCRIPTEN_BINDINGS\(\w+\) \{([\s\S]*)\n\}/.exec(source)?.[1];
  if (!block) throw new Error('no EMSCRIPTEN_BINDINGS block');
  const statements = block.split(';').map((s) => s.replace(/\/\/.*$/gm, '').replace(/\s+/g, ' ').trim());

  // Value objects first: their C++ types cross as their records.
  const recordNames = new Map<string, string>();
  const records = new Map<string, Map<string, string>>();
  for (const s of statements) {
    const head = /value_object<(\w+)>\("(\w+)"\)/.exec(s);
    if (!head) continue;
    const [, struct, name] = head as unknown as [string, string, string];
    const header = read(`game/${findStruct(struct)}`);
    const members = cppFields(header, struct);
    const fields = new Map<string, string>();
    for (const f of s.matchAll(/\.field\("(\w+)", &(\w+)::(\w+)\)/g)) {
      assert.equal(f[2], struct, `${name}.${f[1]} points into ${struct}`);
      assert.equal(f[3], f[1], `${name}: the field "${f[1]}" is the member ${f[3]}`);
      const member = members.get(f[3]!);
      assert.ok(member, `${struct} has a member ${f[3]}`);
      fields.set(f[1]!, member);
    }
    assert.deepEqual([...fields.keys()].sort(), [...members.keys()].sort(), `${name} registers every member of ${struct}`);
    recordNames.set(struct, name);
    records.set(name, fields);
  }
  for (const [name, fields] of records) {
    for (const [field, cpp] of fields) fields.set(field, jsType(cpp, recordNames));
    records.set(name, fields);
  }

  const functions = new Map<string, Shape>();
  const classes: Bindings['classes'] = new Map();
  for (const s of statements) {
    const free = /^emscripten::function\("(\w+)", &(\w+)\)$/.exec(s);
    if (free) {
      const [params, result] = freeFunction(free[2]!);
      functions.set(free[1]!, { params: params.map((p) => jsType(p, recordNames)), result: jsType(result, recordNames) });
      continue;
    }
    const cls = /class_<(\w+)>\("(\w+)"\)/.exec(s);
    if (!cls) continue;
    const [, cppName, name] = cls as unknown as [string, string, string];
    const body = new RegExp(`class ${cppName} \\{([\\s\\S]*?)\\n\\};`).exec(source)?.[1] ?? '';
    const declared = cppMethods(body);
    const ctor = /\.constructor<([^>]*)>\(\)/.exec(s)?.[1] ?? '';
    const methods = new Map<string, Shape>();
    for (const f of s.matchAll(/\.function\("(\w+)", &(\w+)::(\w+)\)/g)) {
      const found = declared.get(f[3]!);
      assert.ok(found, `${cppName}::${f[3]} is declared in the class`);
      methods.set(f[1]!, {
        params: found[0].map((p) => jsType(p, recordNames)),
        result: jsType(found[1], recordNames),
      });
    }
    classes.set(name, {
      constructor: ctor.split(',').filter((t) => t.trim()).map((t) => jsType(t, recordNames)),
      methods,
    });
  }
  return { functions, classes, records };
}

/** The header under game/ that defines a struct (found by name among the core's headers). */
function findStruct(struct: string): string {
  const known: Record<string, string> = { TouchState: 'input/device_state.hpp' };
  const path = known[struct];
  if (!path) throw new Error(`say in core-module.test.ts where struct ${struct} is defined`);
  return path;
}

/** A free function's C++ params and result, from the header the bindings include for it. */
function freeFunction(name: string): [string[], string] {
  const source = read('game/wasm/bindings.cpp');
  for (const include of source.matchAll(/#include "game\/([^"]+)"/g)) {
    const header = read(`game/${include[1]}`);
    const m = new RegExp(`^([\\w:<>]+) ${name}\\(([^)]*)\\);`, 'm').exec(header);
    if (m) return [cppParams(m[2]!), m[1]!];
  }
  throw new Error(`no declaration of ${name} in the headers the bindings include`);
}

// ---- TypeScript -----------------------------------------------------------------------------

/** Splits at `separator` outside brackets of every kind (and outside `=>`). */
function splitTop(text: string, separator: string): string[] {
  const parts: string[] = [];
  let depth = 0;
  let start = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text[i]!;
    if ('([{<'.includes(c)) depth += 1;
    else if (')]}'.includes(c) || (c === '>' && text[i - 1] !== '=')) depth -= 1;
    else if (c === separator && depth === 0) {
      parts.push(text.slice(start, i).trim());
      start = i + 1;
    }
  }
  parts.push(text.slice(start).trim());
  return parts.filter((p) => p !== '');
}

interface Declared {
  methods: Map<string, Shape>;
  properties: Map<string, string>;
}

/** The interfaces of the module declaration: their methods and properties, types as written. */
function readDeclaration(): Map<string, Declared> {
  const source = read('client/core-module.d.ts')
    .replace(/\/\*[\s\S]*?\*\//g, '')
    .replace(/\/\/.*$/gm, '');
  const interfaces = new Map<string, Declared>();
  for (const m of source.matchAll(/export interface (\w+) \{([^}]*)\}/g)) {
    const declared: Declared = { methods: new Map(), properties: new Map() };
    for (const member of splitTop(m[2]!.replace(/\s+/g, ' '), ';')) {
      const method = /^(\w+)\((.*)\): (.+)$/.exec(member);
      if (method) {
        const params = splitTop(method[2]!, ',').map((p) => p.replace(/^\w+\??: /, ''));
        declared.methods.set(method[1]!, { params, result: method[3]! });
        continue;
      }
      const property = /^(\w+)\??: (.+)$/.exec(member);
      assert.ok(property, `a member of ${m[1]} reads as a method or a property: ${member}`);
      declared.properties.set(property[1]!, property[2]!);
    }
    interfaces.set(m[1]!, declared);
  }
  return interfaces;
}

/** A constructor property's parameter types: "new (a: A, b: B) => C". */
const constructorParams = (type: string): string[] =>
  splitTop(/^new \((.*)\) => \w+$/.exec(type)?.[1] ?? '', ',').map((p) => p.replace(/^\w+\??: /, ''));

const sameShape = (declared: Shape, bound: Shape): boolean =>
  declared.params.length === bound.params.length &&
  declared.params.every((p, i) => bound.params[i] === '*' || bound.params[i] === p) &&
  (bound.result === '*' || bound.result === declared.result);

// Embind's own methods of every bound object, which the bindings do not list.
const embindOwn = new Set(['delete']);

test('the module description names what the core registers, with matching types', () => {
  const bound = readBindings();
  const declared = readDeclaration();
  const problems: string[] = [];

  const top = declared.get('BelvaneCore');
  assert.ok(top, 'BelvaneCore is declared');
  const topNames = [...top.methods.keys(), ...top.properties.keys()].sort();
  assert.deepEqual(topNames, [...bound.functions.keys(), ...bound.classes.keys()].sort(), 'the module object');
  for (const [name, shape] of bound.functions) {
    const mine = top.methods.get(name);
    if (!mine || !sameShape(mine, shape)) problems.push(`${name}: declared ${JSON.stringify(mine)}, bound ${JSON.stringify(shape)}`);
  }

  for (const [name, cls] of bound.classes) {
    const ctor = constructorParams(top.properties.get(name) ?? '');
    if (!sameShape({ params: ctor, result: '' }, { params: cls.constructor, result: '*' })) {
      problems.push(`new ${name}: declared (${ctor.join(', ')}), bound (${cls.constructor.join(', ')})`);
    }
    const mine = declared.get(name);
    assert.ok(mine, `${name} is declared`);
    const names = [...mine.methods.keys()].filter((n) => !embindOwn.has(n)).sort();
    assert.deepEqual(names, [...cls.methods.keys()].sort(), `${name}: the same methods`);
    for (const [method, shape] of cls.methods) {
      const own = mine.methods.get(method)!;
      if (!sameShape(own, shape)) {
        problems.push(`${name}.${method}: declared (${own.params.join(', ')}): ${own.result}, bound (${shape.params.join(', ')}): ${shape.result}`);
      }
    }
  }

  for (const [name, fields] of bound.records) {
    const mine = declared.get(name);
    assert.ok(mine, `the record ${name} is declared`);
    assert.deepEqual(Object.fromEntries(mine.properties), Object.fromEntries(fields), `the record ${name}`);
  }
  assert.deepEqual(problems, []);
});
