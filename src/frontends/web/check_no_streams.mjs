// Fails when the page's WebAssembly holds any of the C++ streams or locales:
// reads the map of its functions' names that emscripten writes
// (--emit-symbol-map, one "index:name" a line) and names each function of
// theirs it finds. On success it writes STAMP, for the build to know.
//   node check_no_streams.mjs SYMBOLS STAMP
import { readFileSync, writeFileSync } from 'node:fs';

// The streams, their buffers and iterators, the locale with its facets, and
// the C library's locale calls that only they make.
const STREAMS_OR_LOCALE = new RegExp(
  [
    'basic_(i|o)?stream\\b', 'basic_ios\\b', 'ios_base', 'basic_(stream|string|file)buf', 'stringstream', 'fstream',
    '(i|o)streambuf_iterator', 'locale', 'facet', 'ctype', 'codecvt', 'num_(put|get)', '(num|money)punct',
    'money_(put|get)', 'time_(put|get)', 'collate<', 'messages<', '\\bstd::__2::(cin|cout|cerr|clog)\\b',
  ].join('|'),
  'i',
);

const [symbols, stamp] = process.argv.slice(2);
if (!symbols || !stamp) {
  console.error('usage: node check_no_streams.mjs SYMBOLS STAMP');
  process.exit(2);
}
// Emscripten writes a name's blanks, commas and brackets as \20, \2c, \28 ...
const names = readFileSync(symbols, 'utf8')
  .split('\n')
  .filter((line) => line.includes(':'))
  .map((line) => line.slice(line.indexOf(':') + 1).replace(/\\([0-9a-f]{2})/gi, (_, hex) => String.fromCharCode(parseInt(hex, 16))));
if (names.length === 0) {
  console.error(`${symbols} names no function`);
  process.exit(1);
}
const found = names.filter((name) => STREAMS_OR_LOCALE.test(name));
if (found.length > 0) {
  console.error(`the page's WebAssembly holds ${found.length} functions of the C++ streams or locales, such as:`);
  for (const name of found.slice(0, 12)) console.error(`  ${name}`);
  process.exit(1);
}
writeFileSync(stamp, `${names.length} functions, none of the streams or locales\n`);
