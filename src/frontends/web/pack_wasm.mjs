// Writes the WebAssembly file IN gzip-compressed and in base64 to OUT, for
// the page to carry inline and unpack.
//   node pack_wasm.mjs IN OUT
import { readFileSync, writeFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';

const [input, output] = process.argv.slice(2);
writeFileSync(output, gzipSync(readFileSync(input), { level: 9 }).toString('base64'));
