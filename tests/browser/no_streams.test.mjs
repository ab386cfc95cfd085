// The build's check that the page's WebAssembly holds none of the C++
// streams or locales, on listings of function names as emscripten writes
// them: it refuses one that holds any, names them, and passes one that holds
// only the game's own functions and the string and number formatting it uses.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const CHECK = fileURLToPath(new URL('../../src/frontends/web/check_no_streams.mjs', import.meta.url));

const CLEAN = [
  '0:getTempRet0',
  '17:main',
  '40:runGame\\28Game&\\29',
  '41:snprintf',
  '42:std::__2::to_chars_result\\20std::__2::__to_chars_itoa<unsigned\\20int>\\28char*\\2c\\20char*\\2c\\20unsigned\\20int\\29',
  '43:std::__2::basic_string<char\\2c\\20std::__2::char_traits<char>\\2c\\20std::__2::allocator<char>\\20>::append\\28char\\20const*\\29',
  '44:web::PageLines::write\\28std::__2::basic_string_view<char\\2c\\20std::__2::char_traits<char>\\20>\\29',
];

function check(lines) {
  const folder = mkdtempSync(join(tmpdir(), 'kelvano-names-'));
  try {
    writeFileSync(join(folder, 'names'), lines.join('\n') + '\n');
    const run = spawnSync(process.execPath, [CHECK, join(folder, 'names'), join(folder, 'stamp')], { encoding: 'utf8' });
    const stamp = join(folder, 'stamp');
    return { status: run.status, said: run.stderr, stamp: existsSync(stamp) ? readFileSync(stamp, 'utf8') : null };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

test('a listing of the game, its strings and its number formatting passes', () => {
  const r = check(CLEAN);
  assert.equal(r.status, 0, r.said);
  assert.equal(r.stamp, '7 functions, none of the streams or locales\n');
});

test('a listing with any function of the streams or locales is refused, naming it', () => {
  for (const intruder of [
    '50:std::__2::basic_ostream<char\\2c\\20std::__2::char_traits<char>\\20>::flush\\28\\29',
    '51:std::__2::basic_istream<char\\2c\\20std::__2::char_traits<char>\\20>::~basic_istream\\28\\29',
    '52:std::__2::basic_streambuf<char\\2c\\20std::__2::char_traits<char>\\20>::setbuf\\28char*\\2c\\20long\\29',
    '53:std::__2::locale::use_facet\\28std::__2::locale::id&\\29\\20const',
    '54:std::__2::ctype<char>::classic_table\\28\\29',
    '55:std::__2::__num_put_base::__format_float\\28char*\\2c\\20char\\20const*\\2c\\20unsigned\\20int\\29',
    '56:std::__2::ios_base::init\\28void*\\29',
    '57:__uselocale',
  ]) {
    const r = check([...CLEAN, intruder]);
    assert.equal(r.status, 1, intruder);
    assert.equal(r.stamp, null, intruder);
    const name = intruder.slice(intruder.indexOf(':') + 1).replace(/\\([0-9a-f]{2})/g, (_, h) => String.fromCharCode(parseInt(h, 16)));
    assert.ok(r.said.includes(`  ${name}\n`), `${intruder}: ${r.said}`);
  }
});

test('a listing that names no function is refused', () => {
  const r = check([]);
  assert.equal(r.status, 1);
  assert.equal(r.stamp, null);
});
