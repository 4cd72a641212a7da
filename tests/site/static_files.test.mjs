// Checks the non-page files of the built site: theme, fonts, vendored libraries, images.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { listFiles, siteDir } from './site_fixture.mjs';

const read = (path) => readFileSync(join(siteDir, path));
const files = listFiles(siteDir);

test('the theme and upload folders hold exactly their files', () => {
  const theme = files.filter((f) => f.startsWith('static/themes/o/')).map((f) => f.slice('static/themes/o/'.length)).sort();
  assert.deepEqual(theme, [
    'css/bootstrap.css',
    'fonts/FontAwesome.otf', 'fonts/fontawesome-webfont.eot', 'fonts/fontawesome-webfont.svg',
    'fonts/fontawesome-webfont.ttf', 'fonts/fontawesome-webfont.woff', 'fonts/fontawesome-webfont.woff2',
    'js/book.js', 'js/bootstrap.js', 'js/fontsettings.js', 'js/full.js', 'js/jquery.min.js', 'js/js.js',
    'js/pinyin-pro.js', 'js/theme.js', 'js/ts-fsrs.mjs', 'js/wordbook.js',
    'logo.png', 'logo.svg', 'style.css', 'website.css',
  ]);
  assert.deepEqual(files.filter((f) => f.startsWith('static/uploads/')).sort(),
    ['static/uploads/2025/06/logo-150x150.png', 'static/uploads/2025/06/logo.png']);
  // Besides pages, theme and search index, only the search's phrase and pinyin tables and
  // modules (with the worker that converts Traditional queries), the classical readings for
  // pinyin, the word lookup's splitter and dictionary, and the study days.
  const lookupShards = Array.from({ length: 32 }, (_, i) => `lookup/entries-${String(i).padStart(2, '0')}.json`);
  assert.deepEqual(files.filter((f) => !f.endsWith('.html') && !f.startsWith('static/') && !f.startsWith('pagefind/')).sort(), [
    ...lookupShards, 'lookup/segmenter.js', 'lookup/words.json',
    'pinyin/readings-engine.js', 'pinyin/readings.json', 'search/convert-worker.js', 'search/pagefind.js', 'search/phrase-index.js', 'search/phrases.json',
    'search/pinyin-match.js', 'search/pinyin.json', 'search/result-data.js', 'study/days-index.json', 'study/days.json', 'study/schedule.js',
  ]);
});

test('vendored libraries are the pinned releases', () => {
  assert.match(read('static/themes/o/js/jquery.min.js').toString('utf8', 0, 200), /jQuery v1\.12\.4/);
  assert.match(read('static/themes/o/css/bootstrap.css').toString('utf8', 0, 200), /Bootstrap v3\.3\.4/);
  assert.match(read('static/themes/o/js/bootstrap.js').toString('utf8', 0, 200), /Bootstrap v3\.3\.4/);
  assert.equal(read('static/themes/o/js/full.js').length, 1120392);
  assert.match(read('static/themes/o/js/pinyin-pro.js').toString('utf8', 0, 300), /pinyinPro/);
  assert.match(read('static/themes/o/js/ts-fsrs.mjs').toString('utf8'), /export \{[^}]*\bfsrs\b/);
});

test('style.css carries the icon font rules pointing at the theme fonts', () => {
  const css = read('static/themes/o/style.css').toString('utf8');
  assert.match(css, /Font Awesome 4\.5\.0/);
  assert.match(css, /url\('fonts\/fontawesome-webfont\.woff2\?v=4\.5\.0'\)/);
  assert.doesNotMatch(css, /\.\.\/fonts\//);
  // Base reset, icon font, then the site's own rules, overlay last.
  const at = (needle) => css.indexOf(needle);
  assert.ok(at('box-sizing') < at('@font-face') && at('@font-face') < at('.book-summary {') && at('.book-summary {') < at('#search-overlay {'));
  const website = read('static/themes/o/website.css').toString('utf8');
  assert.match(website, /\.catli/);
  assert.match(website, /\.book\.font-size-4 \.book-body \.page-inner section \{ font-size: 4rem; \}/);
});

// Width and height from a PNG's header.
const pngSize = (bytes) => [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];

test('the logo images: one SVG, the same 200 × 200 PNG twice, a 150 × 150 PNG', () => {
  assert.match(read('static/themes/o/logo.svg').toString('utf8'), /<svg[^>]*viewBox/);
  const logo = read('static/themes/o/logo.png');
  assert.deepEqual(pngSize(logo), [200, 200]);
  assert.ok(logo.equals(read('static/uploads/2025/06/logo.png')));
  assert.deepEqual(pngSize(read('static/uploads/2025/06/logo-150x150.png')), [150, 150]);
});
