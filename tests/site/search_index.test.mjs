// Checks what the search index built over the site holds.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { gunzipSync } from 'node:zlib';
import { join } from 'node:path';
import { LESSONS_BY_VOLUME, lessonPath, siteDir, volumePath } from './site_fixture.mjs';

const indexDir = join(siteDir, 'pagefind');
const SIGNATURE = 'pagefind_dcd';

// Index files are gzip streams of a signature followed by the payload.
function readIndexFile(path) {
  const bytes = gunzipSync(readFileSync(path));
  assert.equal(bytes.subarray(0, SIGNATURE.length).toString(), SIGNATURE, path);
  return bytes.subarray(SIGNATURE.length);
}

const fragments = readdirSync(join(indexDir, 'fragment')).map((name) =>
  JSON.parse(readIndexFile(join(indexDir, 'fragment', name)).toString('utf8')),
);
const byUrl = new Map(fragments.map((f) => [f.url, f]));

test('the entry names one language, zh-cn, with all 306 pages', () => {
  const entry = JSON.parse(readFileSync(join(indexDir, 'pagefind-entry.json'), 'utf8'));
  assert.equal(entry.version, '1.4.0');
  assert.deepEqual(Object.keys(entry.languages), ['zh-cn']);
  const zh = entry.languages['zh-cn'];
  assert.equal(zh.page_count, 306);
  assert.equal(zh.wasm, null);
  assert.ok(existsSync(join(indexDir, `pagefind.${zh.hash}.pf_meta`)));
  for (const name of ['pagefind.js', 'pagefind-ui.js', 'pagefind-ui.css', 'pagefind-modular-ui.js', 'pagefind-modular-ui.css', 'pagefind-highlight.js', 'wasm.unknown.pagefind']) {
    assert.ok(existsSync(join(indexDir, name)), name);
  }
  assert.ok(readdirSync(join(indexDir, 'index')).every((n) => /^zh-cn_[0-9a-f]{7}\.pf_index$/.test(n)));
  assert.ok(readdirSync(join(indexDir, 'fragment')).every((n) => /^zh-cn_[0-9a-f]{7}\.pf_fragment$/.test(n)));
});

test('every page is indexed once under its site address', () => {
  const expected = [
    '/', '/vellomiratheon/', ...[2, 3, 4, 5, 14].map((n) => `/vellomiratheon/page/${n}/`),
    ...LESSONS_BY_VOLUME.flatMap((numbers, v) => [
      `${volumePath(v + 1)}/`, `${volumePath(v + 1)}/page/1/`, ...numbers.map((n) => lessonPath(v + 1, n)),
    ]),
  ].sort();
  assert.deepEqual(fragments.map((f) => f.url).sort(), expected);
});

test('titles come from the page heading; the menu is not indexed', () => {
  for (const url of ['/', '/vellomiratheon/', '/vellomiratheon/page/14/']) assert.equal(byUrl.get(url).meta.title, 'Vellomira');
  const volume = byUrl.get('/vellomiratheon/vellomiratheon-03/');
  assert.match(volume.meta.title, /^03/);
  assert.equal(byUrl.get('/vellomiratheon/vellomiratheon-03/page/1/').meta.title, volume.meta.title);
  for (const f of fragments) assert.deepEqual(Object.keys(f.meta), ['title'], f.url);

  // A lesson title stands in the menu of every page, but only its own page and its
  // volume's two listing pages hold it in their text.
  const lesson = byUrl.get(lessonPath(3, 2772));
  const title = lesson.meta.title.replace(/\s/g, '');
  const holders = fragments.filter((f) => f.content.replace(/[\s\u200b]/g, '').includes(title)).map((f) => f.url).sort();
  assert.deepEqual(holders, ['/vellomiratheon/vellomiratheon-03/', '/vellomiratheon/vellomiratheon-03/page/1/', lessonPath(3, 2772)].sort());
});

test('day sections are anchors with their encoded ids', () => {
  const lesson = byUrl.get(lessonPath(1, 2696));
  const days = lesson.anchors.filter((a) => a.element === 'h2');
  assert.equal(days.length, 7);
  for (const day of days) {
    assert.match(day.id, /^(?:%[0-9a-f]{2})+$/);
    assert.equal(decodeURIComponent(day.id).replace(/\s/g, ''), day.text.replace(/[\s\u200b]/g, ''));
  }
  const ids = lesson.anchors.map((a) => a.id);
  for (const id of ['search-overlay', 'book-search-input', 'app', 'shangyige', 'xiayige']) assert.ok(ids.includes(id), id);
  assert.equal(byUrl.get(lessonPath(1, 2657)).anchors.filter((a) => a.element === 'h2').length, 0);
});
