// The build's list of the functions that may be on the stack while the
// page waits, and its check of the page as built, on a small program in the
// text binaryen's wasm-dis writes: a wait is found through a direct call,
// through emscripten's invoke_* to a constant table entry, and through an
// indirect call to any table entry of its type; a function that only calls
// what never waits stays plain; and the check refuses a build that leaves a
// caller of a wait uninstrumented, naming it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const TOOL = fileURLToPath(new URL('../../src/frontends/web/asyncify_waits.mjs', import.meta.url));

// The program; `instrumented` names the functions that read ASYNCIFY's state.
function program(instrumented = []) {
  const reads = (name) => (instrumented.includes(name) ? '\n  (drop (global.get $global$0))' : '');
  const func = (name, params, body) => ` (func $${name}${params}${reads(name)}\n${body}\n )`;
  return [
    '(module',
    ' (type $i32_=>_none (func (param i32)))',
    ' (type $i32_i32_=>_none (func (param i32 i32)))',
    ' (import "a" "a" (func $fimport$0 (param i32)))',
    ' (import "a" "b" (func $fimport$1 (param i32 i32)))',
    ' (import "a" "c" (func $fimport$2 (param i32)))',
    ' (global $global$0 (mut i32) (i32.const 0))',
    ' (table $0 3 3 funcref)',
    ' (elem (i32.const 1) $sleeps $draws)',
    ' (export "m" (func $main))',
    ' (export "s" (func $asyncify_start_unwind))',
    func('sleeps', ' (param $0 i32)', '  (call $fimport$0\n   (local.get $0)\n  )'),
    func('draws', ' (param $0 i32)', '  (nop)'),
    func('invokesSleeps', ' (param $0 i32)', '  (call $fimport$1\n   (i32.const 1)\n   (local.get $0)\n  )'),
    func('invokesDraws', ' (param $0 i32)', '  (call $fimport$1\n   (i32.const 2)\n   (local.get $0)\n  )'),
    func('virtualCall', ' (param $0 i32)', '  (call_indirect (type $i32_=>_none)\n   (local.get $0)\n   (local.get $0)\n  )'),
    func('awaitsScript', ' (param $0 i32)', '  (call $fimport$2\n   (local.get $0)\n  )'),
    func('main', ' (param $0 i32)', '  (call $invokesSleeps\n   (local.get $0)\n  )\n  (call $awaitsScript\n   (local.get $0)\n  )\n  (call $invokesDraws\n   (local.get $0)\n  )'),
    func('asyncify_start_unwind', ' (param $0 i32)', '  (global.set $global$0\n   (i32.const 1)\n  )'),
    ')',
  ].join('\n');
}

const SCRIPT =
  'var asmLibraryArg={"a":_emscripten_sleep,"b":invoke_vi,"c":__asyncjs__pageSleep};\n' +
  'var _asyncify_start_unwind=Module["_asyncify_start_unwind"]=function(){return(_asyncify_start_unwind=' +
  'Module["_asyncify_start_unwind"]=Module["asm"]["s"]).apply(null,arguments)};\n';

function run(mode, wat) {
  const folder = mkdtempSync(join(tmpdir(), 'kelvano-waits-'));
  try {
    writeFileSync(join(folder, 'p.wat'), wat);
    writeFileSync(join(folder, 'p.js'), SCRIPT);
    const out = join(folder, 'out');
    const r = spawnSync(process.execPath, [TOOL, mode, join(folder, 'p.wat'), join(folder, 'p.js'), out], { encoding: 'utf8' });
    return { status: r.status, said: r.stderr, out: existsSync(out) ? readFileSync(out, 'utf8') : null };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

const WAITING = ['awaitsScript', 'invokesSleeps', 'main', 'sleeps', 'virtualCall'];

test('the list holds every function that may call into a wait, and none that cannot', () => {
  const r = run('list', program());
  assert.equal(r.status, 0, r.said);
  assert.deepEqual(r.out.trim().split('\n'), [...WAITING, 'dynCall_*', 'legalstub$dynCall_*']);
});

test('a build that instruments every caller of a wait passes the check', () => {
  const r = run('check', program(WAITING));
  assert.equal(r.status, 0, r.said);
  assert.equal(r.out, '5 of 8 functions instrumented, every caller of a wait among them\n');
});

test('a build that leaves a caller of a wait plain fails the check, naming it', () => {
  for (const left of ['virtualCall', 'invokesSleeps', 'main']) {
    const r = run('check', program(WAITING.filter((n) => n !== left)));
    assert.equal(r.status, 1, left);
    assert.equal(r.out, null, left);
    assert.match(r.said, new RegExp(`^  ${left}, which calls `, 'm'), left);
  }
});
