// What the word lookup adds to the reader, and how much of the course it covers:
// the Brotli-stored size (quality 11, 22-bit window, as the asset table stores files) of
// its data, splitter, credits page, page script and style, and the build's coverage report.
//   node bench/site/lookup_size.mjs <site dir> <coverage report>
// (after a build: build/wwwroot and build/site/lookup-coverage.txt)
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';

const [, , siteDir, reportFile] = process.argv;
if (!siteDir || !reportFile) {
  console.error('usage: node bench/site/lookup_size.mjs <site dir> <coverage report>');
  process.exit(2);
}
const stored = (bytes) => brotliCompressSync(bytes, {
  params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_LGWIN]: 22 },
}).length;

let raw = 0;
let brotli = 0;
const add = (name, bytes) => {
  raw += bytes.length;
  brotli += stored(bytes);
  return name;
};
const lookupDir = join(siteDir, 'lookup');
const names = readdirSync(lookupDir).map((f) => add(`lookup/${f}`, readFileSync(join(lookupDir, f))));
// The page script and style are parts of js.js and style.css: measured on their own.
const source = new URL('../../site/', import.meta.url);
add('page script', readFileSync(new URL('scripts/features/60-lookup.js', source)));
add('style', readFileSync(new URL('styles/lookup.css', source)));

console.log(`files: ${names.length} under lookup/, plus the page script and style`);
console.log(`bytes: ${raw}; Brotli-stored: ${brotli} (${(brotli / 1048576).toFixed(2)} MiB; target at most 2.5 MB)`);
console.log(readFileSync(reportFile, 'utf8').split('\n').slice(0, 4).join('\n'));
