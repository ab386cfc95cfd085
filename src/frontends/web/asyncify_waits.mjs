// Which functions of a WebAssembly program may be on the stack while it
// waits, so that ASYNCIFY instruments those alone (ASYNCIFY_ONLY) and the
// rest of the game runs as plain code; and the check that a program so
// built instruments every function that may call into a wait.
//
//   node asyncify_waits.mjs list PLAIN.wat PLAIN.js OUT
//     PLAIN: the program linked without ASYNCIFY, with its functions' names
//     (--profiling-funcs), disassembled by binaryen's wasm-dis; OUT: one
//     name a line, for -sASYNCIFY_ONLY=@OUT.
//   node asyncify_waits.mjs check BUILT.wat BUILT.js STAMP
//     BUILT: the program as built with that list. Fails, naming them, when
//     a function that may call a waiting one is not instrumented itself.
//
// A wait is a call of an import that sleeps: emscripten_sleep and the
// others emscripten counts as sleeping, and every EM_ASYNC_JS function. The
// calls followed are the direct ones; those through emscripten's invoke_*
// (a call made where an exception may pass), to the table's entry when the
// entry is a constant and else to every entry of the callee's type; and the
// indirect ones (virtual functions, std::function), to every table entry of
// their type. So a call is followed wherever it may go, never less.
import { readFileSync, writeFileSync } from 'node:fs';

const SLEEPING = new Set([
  'emscripten_sleep', 'emscripten_wget', 'emscripten_wget_data', 'emscripten_idb_load', 'emscripten_idb_store',
  'emscripten_idb_delete', 'emscripten_idb_exists', 'emscripten_idb_load_blob', 'emscripten_idb_store_blob',
  'SDL_Delay', 'emscripten_scan_registers', 'emscripten_lazy_load_code', 'emscripten_fiber_swap', 'fd_sync',
  '__wasi_fd_sync', '_emval_await', '_dlopen_js',
]);
const isSleeping = (jsName) => jsName.startsWith('__asyncjs__') || SLEEPING.has(jsName.replace(/^_/, ''));

function fail(message) {
  console.error(`asyncify_waits: ${message}`);
  process.exit(1);
}

const signature = (params, results) => `${params.join(',')}->${results.join(',') || 'none'}`;
const valueTypes = (text) => [...text.matchAll(/\b(i32|i64|f32|f64)\b/g)].map((m) => m[1]);

// The program as wasm-dis writes it, with what its script hands it as imports.
function readProgram(watFile, jsFile) {
  const wat = readFileSync(watFile, 'utf8');
  const js = readFileSync(jsFile, 'utf8');
  const library = js.match(/var asmLibraryArg\s*=\s*\{([^}]*)\}/);
  if (!library) fail(`${jsFile} holds no asmLibraryArg`);
  const jsNameOf = new Map([...library[1].matchAll(/"([^"]+)"\s*:\s*([\w$]+)/g)].map((m) => [m[1], m[2]]));

  const types = new Map();
  for (const m of wat.matchAll(/^ \(type (\$\S+) \(func((?: \(param[^)]*\))*)((?: \(result[^)]*\))*)\)\)$/gm))
    types.set(m[1], signature(valueTypes(m[2]), valueTypes(m[3])));

  const imports = new Map();  // name in the text -> the script's name
  for (const m of wat.matchAll(/^ \(import "[^"]*" "([^"]*)" \(func (\$\S+)/gm)) imports.set(m[2], jsNameOf.get(m[1]) || m[1]);

  const functions = new Map();  // name -> { signature, body }
  for (const part of wat.split(/\n (?=\(func \$)/).slice(1)) {
    const end = part.indexOf('\n');
    const head = end < 0 ? part : part.slice(0, end);
    const name = head.match(/^\(func (\$\S+)/)[1];
    const params = [...head.matchAll(/\(param (?:\$\S+ )?(i32|i64|f32|f64)\)/g)].map((m) => m[1]);
    const results = [...head.matchAll(/\(result ([^)]*)\)/g)].flatMap((m) => valueTypes(m[1]));
    functions.set(name, { signature: signature(params, results), body: part });
  }
  if (functions.size === 0) fail(`${watFile} holds no function`);

  const table = [];
  const byType = new Map();
  for (const m of wat.matchAll(/^ \(elem \(i32\.const (\d+)\)([^\n]*)\)$/gm)) {
    m[2].trim().split(' ').forEach((name, k) => {
      table[Number(m[1]) + k] = name;
      const f = functions.get(name);
      const s = f ? f.signature : null;
      if (!s) return;
      if (!byType.has(s)) byType.set(s, new Set());
      byType.get(s).add(name);
    });
  }

  const exportOf = new Map([...wat.matchAll(/^ \(export "([^"]*)" \(func (\$\S+)\)\)$/gm)].map((m) => [m[1], m[2]]));
  return { js, types, imports, functions, table, byType, exportOf };
}

const LETTER = { v: 'none', i: 'i32', j: 'i64', f: 'f32', d: 'f64' };

// Every function's callees, wherever a call may go.
function calleesOf(program) {
  const callees = new Map();
  for (const [name, f] of program.functions) {
    const to = new Set();
    for (const m of f.body.matchAll(/\(call (\$\S+)(\s*\(i32\.const (\d+)\))?|\(call_indirect (?:\$\S+ )?\(type (\$\S+)\)/g)) {
      if (m[4]) {
        for (const t of program.byType.get(program.types.get(m[4])) || []) to.add(t);
        continue;
      }
      const invoke = (program.imports.get(m[1]) || '').match(/^invoke_([vijfd])([ijfd]*)$/);
      if (!invoke) {
        to.add(m[1]);
      } else if (m[3] !== undefined && program.table[Number(m[3])]) {
        to.add(program.table[Number(m[3])]);
      } else {
        const s = signature([...invoke[2]].map((c) => LETTER[c]), invoke[1] === 'v' ? [] : [LETTER[invoke[1]]]);
        for (const t of program.byType.get(s) || []) to.add(t);
      }
    }
    callees.set(name, to);
  }
  return callees;
}

const readable = (name) => name.slice(1).replace(/\\([0-9a-f]{2})/gi, (_, hex) => String.fromCharCode(parseInt(hex, 16)));

const [mode, watFile, jsFile, out] = process.argv.slice(2);
if (!['list', 'check'].includes(mode) || !out) {
  console.error('usage: node asyncify_waits.mjs list|check PROGRAM.wat PROGRAM.js OUT');
  process.exit(2);
}
const program = readProgram(watFile, jsFile);
const callees = calleesOf(program);
const sleeping = new Set([...program.imports].filter(([, js]) => isSleeping(js)).map(([name]) => name));
if (sleeping.size === 0) fail(`${watFile} imports nothing that sleeps`);

if (mode === 'list') {
  // Back from the waits through every caller.
  const callers = new Map();
  for (const [from, to] of callees)
    for (const t of to) {
      if (!callers.has(t)) callers.set(t, []);
      callers.get(t).push(from);
    }
  const waiting = new Set(sleeping);
  const todo = [...sleeping];
  while (todo.length) for (const c of callers.get(todo.pop()) || []) if (!waiting.has(c)) waiting.add(c), todo.push(c);
  const names = [...waiting].filter((n) => program.functions.has(n)).map(readable).sort();
  if (!names.includes('main')) fail('main never waits: the program read is not the one meant');
  // Emscripten's trampolines through which the script calls the table (an
  // invoke_* with a 64-bit value among others): only an ASYNCIFY link makes
  // them, so they are named by their prefix.
  names.push('dynCall_*', 'legalstub$dynCall_*');
  writeFileSync(out, names.join('\n') + '\n');
} else {
  // An instrumented function reads ASYNCIFY's state, the global that asyncify_start_unwind sets.
  const key = program.js.match(/_asyncify_start_unwind\s*=\s*Module\["_asyncify_start_unwind"\]\s*=\s*Module\["asm"\]\["([^"]+)"\]/);
  const start = key && program.functions.get(program.exportOf.get(key[1]) || '$asyncify_start_unwind');
  const state = start && start.body.match(/\(global\.set (\$\S+)/);
  if (!state) fail(`${watFile} has no asyncify_start_unwind: it is not built with ASYNCIFY`);
  const reads = `(global.get ${state[1]})`;
  const instrumented = new Set([...program.functions].filter(([, f]) => f.body.includes(reads)).map(([n]) => n));
  const waits = (n) => sleeping.has(n) || instrumented.has(n);
  const missed = [...callees].filter(([from, to]) => !waits(from) && [...to].some(waits)).map(([from]) => from);
  if (missed.length > 0) {
    console.error(`asyncify_waits: ${missed.length} functions may call into a wait but are not instrumented, such as:`);
    for (const n of missed.slice(0, 12)) {
      const into = [...callees.get(n)].filter(waits).slice(0, 3).map(readable).join(', ');
      console.error(`  ${readable(n)}, which calls ${into}`);
    }
    process.exit(1);
  }
  writeFileSync(out, `${instrumented.size} of ${program.functions.size} functions instrumented, every caller of a wait among them\n`);
}
