// Reports the built site's size: files, bytes, and the Brotli-stored size (quality 11,
// 22-bit window, identical files stored once), plus what the search index holds.
//   node measure_site.mjs <site dir>
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { createHash } from 'node:crypto';
import { join, relative, sep } from 'node:path';
import { brotliCompressSync, constants, gunzipSync } from 'node:zlib';

const siteDir = process.argv[2];
if (!siteDir) {
  console.error('usage: node measure_site.mjs <site dir>');
  process.exit(2);
}

function* files(dir) {
  for (const name of readdirSync(dir)) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) yield* files(path);
    else yield path;
  }
}

let count = 0;
let bytes = 0;
let stored = 0;
let storedEveryEntry = 0;
const streams = new Map();
const byTop = new Map();
for (const path of files(siteDir)) {
  const data = readFileSync(path);
  const key = relative(siteDir, path).split(sep).join('/');
  const top = key.endsWith('.html') ? 'pages' : key.split('/').slice(0, key.startsWith('static/') ? 3 : 1).join('/');
  byTop.set(top, (byTop.get(top) ?? 0) + 1);
  count++;
  bytes += data.length;
  const digest = createHash('sha256').update(data).digest('hex');
  let size = streams.get(digest);
  if (size === undefined) {
    size = brotliCompressSync(data, {
      params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_LGWIN]: 22, [constants.BROTLI_PARAM_SIZE_HINT]: data.length },
    }).length;
    streams.set(digest, size);
    stored += size;
  }
  storedEveryEntry += size;
}
console.log(`files: ${count} (${[...byTop].map(([k, v]) => `${k} ${v}`).join(', ')})`);
console.log(`bytes: ${bytes}`);
console.log(`stored (Brotli q11, distinct streams): ${stored}; every entry counted: ${storedEveryEntry}; identical files: ${count - streams.size}`);

const indexDir = join(siteDir, 'pagefind');
const entry = JSON.parse(readFileSync(join(indexDir, 'pagefind-entry.json'), 'utf8'));
const fragments = readdirSync(join(indexDir, 'fragment')).map((n) => JSON.parse(gunzipSync(readFileSync(join(indexDir, 'fragment', n))).subarray(12).toString('utf8')));
const anchors = fragments.reduce((n, f) => n + f.anchors.filter((a) => a.element === 'h2').length, 0);
console.log(`search index: languages ${Object.keys(entry.languages).join(', ')}; pages ${Object.values(entry.languages).map((l) => l.page_count).join(', ')}; ` +
  `index chunks ${readdirSync(join(indexDir, 'index')).length}; fragments ${fragments.length}; day-section anchors ${anchors}; ` +
  `files ${[...files(indexDir)].length}`);
