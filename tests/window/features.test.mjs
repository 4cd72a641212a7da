// Reader features in the real reader window under Xvfb, with real mouse clicks:
// the font drop-down's theme survives a restart, a search opens its lesson, and a phrase
// typed in Traditional characters finds its lesson first.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { onlyLessonWith } from '../browser/support/course-text.mjs';
import { buildQueries } from '../browser/support/search-queries.mjs';
import { APP_ORIGIN } from './driven.mjs';
import { RUNTIME_STARTED, click, openInReader, waitInPage } from './reader-page.mjs';
import { useReaders } from './readers.mjs';

const LESSON = `${APP_ORIGIN}/vellomiratheon/vellomiratheon-01/2657.html`;
// A rare word of the course text, found in one lesson only.
const QUERY = '媢嫉';
const found = onlyLessonWith(QUERY);
const FOUND_LESSON = `${APP_ORIGIN}${found.path}`;
const FOUND_TITLE = found.title;
// A result's own link, not the links of its sub-results.
const RESULT_LINK = '#search .pagefind-ui__result-inner > .pagefind-ui__result-title a';

const readers = useReaders('vellomira-features-');

const themeOf = (reader) => reader.run(`const book = document.querySelector('.book');
  return { classes: [...book.classList].filter((c) => /^(font-|color-theme-)/.test(c)).sort(),
           background: getComputedStyle(document.querySelector('.book-body')).backgroundColor,
           stored: localStorage.getItem(':fontState') }`);

test('the font drop-down switches to the night theme, and the theme holds after a restart', async () => {
  let reader = await readers.start();
  await openInReader(reader, LESSON);
  assert.deepEqual((await themeOf(reader)).classes, ['font-family-1', 'font-size-2']);

  await click(reader, '.book-header .font-settings .toggle-dropdown');
  await waitInPage(reader, "return getComputedStyle(document.querySelector('.font-settings .dropdown-menu')).display !== 'none'");
  await click(reader, '.font-settings .dropdown-menu .buttons:nth-child(4) .button:nth-child(3)');
  await waitInPage(reader, "return document.querySelector('.book').classList.contains('color-theme-2')");
  const night = { classes: ['color-theme-2', 'font-family-1', 'font-size-2'], background: 'rgb(28, 31, 43)', stored: '{"size":2,"family":1,"theme":2}' };
  assert.deepEqual(await themeOf(reader), night);
  assert.equal(await reader.quit(), 0);

  reader = await readers.start();
  await waitInPage(reader, `return ${RUNTIME_STARTED}`);
  assert.deepEqual(await themeOf(reader), night);
  await openInReader(reader, LESSON);
  assert.deepEqual(await themeOf(reader), night);
  assert.equal(await reader.quit(), 0);
});

test('a search from the sidebar finds a lesson, and its result opens it', async () => {
  const reader = await readers.start();
  await openInReader(reader, LESSON);
  await click(reader, '#trigger-search');
  await waitInPage(reader, "return document.getElementById('search-overlay').classList.contains('visible') && document.activeElement === document.querySelector('#search .pagefind-ui__search-input')");
  // The query goes in as typed text would; CJK input methods are not available under Xvfb.
  await reader.run(`const input = document.activeElement; input.value = ${JSON.stringify(QUERY)};
    input.dispatchEvent(new Event('input', { bubbles: true })); return true`);
  await waitInPage(reader, `const links = [...document.querySelectorAll(${JSON.stringify(RESULT_LINK)})];
    return links.length === 1 && links[0].textContent.trim() === ${JSON.stringify(FOUND_TITLE)}`);

  const mark = reader.lines.length;
  await click(reader, RESULT_LINK);
  await reader.loaded(FOUND_LESSON, { after: mark });
  await waitInPage(reader, `return location.href === ${JSON.stringify(FOUND_LESSON)} && ${RUNTIME_STARTED}`);
  assert.equal(await reader.run("return document.querySelector('.markdown-section h1').firstChild.textContent.trim()"), FOUND_TITLE);
  assert.equal(await reader.run("return document.getElementById('search-overlay').classList.contains('visible')"), false);
  assert.equal(await reader.quit(), 0);
});

test('a phrase typed in Traditional characters lists its lesson first, the phrase marked whole', async () => {
  const [{ query, expect, source }] = buildQueries({ perKind: 5 })['phrase-tw'].filter((q) => q.expect.length === 1);
  const reader = await readers.start();
  await openInReader(reader, LESSON);
  await click(reader, '#trigger-search');
  await waitInPage(reader, "return document.activeElement === document.querySelector('#search .pagefind-ui__search-input')");
  await reader.run(`const input = document.activeElement; input.value = ${JSON.stringify(query)};
    input.dispatchEvent(new Event('input', { bubbles: true })); return true`);
  await waitInPage(reader, `const link = document.querySelector(${JSON.stringify(RESULT_LINK)});
    return !!link && link.getAttribute('href') === ${JSON.stringify(expect[0])}`);
  const marks = await reader.run("return [...document.querySelectorAll('#search .pagefind-ui__result')[0].querySelectorAll('mark')].map((m) => m.textContent)");
  assert.ok(marks.length > 0 && marks.every((m) => m.replace(/[^\p{L}\p{N}]/gu, '') === source), JSON.stringify(marks));
  assert.equal(await reader.quit(), 0);
});
