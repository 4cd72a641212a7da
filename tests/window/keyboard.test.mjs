// The reader without a mouse: real key presses (xdotool) in the real window open the
// contents and a lesson, search, switch the script, show pinyin, read aloud, open and
// close every dialog, and turn pages. Focus is visible and never trapped outside dialogs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';

import { APP_ORIGIN } from './driven.mjs';
import { useReaders } from './readers.mjs';
import { focusReader, openInReader, pressKey, waitInPage, RUNTIME_STARTED } from './reader-page.mjs';
import { windowShot } from './desktop/session.mjs';

const LESSON = `${APP_ORIGIN}/vellomiratheon/vellomiratheon-01/2696.html`;
const NEXT_LESSON = `${APP_ORIGIN}/vellomiratheon/vellomiratheon-01/2698.html`;

const readers = useReaders('vellomira-keyboard-');
let reader;

// What has focus: its accessible name (label, title, text), and where it is.
const FOCUSED = `const el = document.activeElement;
  const name = el.getAttribute('aria-label') || el.getAttribute('title') || el.textContent.trim().slice(0, 20);
  return { name, inHeader: !!el.closest('.book-header'), inMenu: !!el.closest('.dropdown-menu'),
           inContents: !!el.closest('ul.summary'), inSearch: !!el.closest('#search-overlay'),
           inKeys: !!el.closest('#keyboard-window'), tag: el.tagName }`;
const focused = () => reader.run(FOCUSED);

function keys(...names) {
  focusReader(reader);
  for (const name of names) execFileSync('xdotool', ['key', '--clearmodifiers', name]);
}

// Presses Tab until `test` (a page expression over `el`, the focused element) holds.
async function tabUntil(test, { shift = false, max = 120 } = {}) {
  for (let i = 0; i < max; i++) {
    if (await reader.run(`const el = document.activeElement; return !!(${test})`)) return i;
    keys(shift ? 'shift+Tab' : 'Tab');
  }
  throw new Error(`Tab never reached ${test}; focus is on ${JSON.stringify(await focused())}`);
}

test('Tab goes through the header left to right; the contents button opens and closes the contents', async () => {
  reader = await readers.start();
  await openInReader(reader, LESSON);
  const seen = [];
  await tabUntil('el.closest(".book-header")');
  for (let i = 0; i < 12; i++) {
    const now = await focused();
    if (!now.inHeader) break;
    seen.push(now.name);
    keys('Tab');
  }
  const leftToRight = await reader.run(`return [...document.querySelectorAll('.book-header .js-toolbar-action')]
    .map((el) => el.matches('a') ? el : el.querySelector('a'))
    .sort((a, b) => a.getBoundingClientRect().left - b.getBoundingClientRect().left)
    .map((a) => a.getAttribute('aria-label') || a.getAttribute('title') || a.textContent.trim())`);
  assert.deepEqual(seen, leftToRight);
  assert.equal(seen[0], '目录');

  // Shift+Tab walks back into the header from the right.
  keys('shift+Tab');
  assert.equal((await focused()).name, leftToRight[leftToRight.length - 1]);

  await tabUntil('el.title === "目录"', { shift: true });
  const open = () => reader.run("return document.querySelector('.book').classList.contains('with-summary')");
  const before = await open();
  keys('Return');
  await waitInPage(reader, `return document.querySelector('.book').classList.contains('with-summary') === ${!before}`);
  keys('space');
  await waitInPage(reader, `return document.querySelector('.book').classList.contains('with-summary') === ${before}`);
  assert.equal(await open(), true, 'the contents are shown again');
});

test('the contents with the arrow keys: fold, move, unfold, open a lesson with Enter', async () => {
  // Back from the header into the contents, then to their first entry, a volume.
  await tabUntil('el.closest("ul.summary")', { shift: true });
  keys('Home');
  assert.equal(await reader.run("return document.activeElement === document.querySelector('ul.summary a')"), true);
  const volume = await focused();
  const expanded = () => reader.run("return document.activeElement.getAttribute('aria-expanded')");
  if (await expanded() === 'true') keys('Left');
  assert.equal(await expanded(), 'false');
  keys('Down');
  const second = await focused();
  assert.notEqual(second.name, volume.name);
  keys('Right');
  await waitInPage(reader, "return document.activeElement.getAttribute('aria-expanded') === 'true'");
  keys('Down');
  const lesson = await reader.run("const a = document.activeElement; return { href: a.href, inVolume: !!a.closest('li ul') }");
  assert.ok(lesson.inVolume, 'Down from an unfolded volume goes to its first lesson');
  keys('Up');
  assert.equal((await focused()).name, second.name);
  keys('Down');
  const mark = reader.lines.length;
  keys('Return');
  await reader.loaded(lesson.href, { after: mark });
  await waitInPage(reader, `return ${RUNTIME_STARTED}`);
});

test('search, script switch, pinyin and read-aloud from the keyboard; dialogs hold and return focus', async () => {
  await openInReader(reader, LESSON);
  // Search: "/" opens the overlay with focus in its field; Tab stays inside; Escape closes.
  keys('slash');
  await waitInPage(reader, "return document.getElementById('search-overlay').classList.contains('visible') && !!document.activeElement.closest('#search-overlay')");
  execFileSync('xdotool', ['type', '--delay', '80', 'APP']);
  await waitInPage(reader, "return document.querySelectorAll('#search .pagefind-ui__result').length > 0", { timeoutMs: 60000 });
  for (let i = 0; i < 25; i++) keys('Tab');
  assert.ok((await focused()).inSearch, 'Tab stays in the search overlay');
  keys('Escape');
  await waitInPage(reader, "return !document.getElementById('search-overlay').classList.contains('visible')");
  assert.ok(!(await focused()).inSearch);

  // The header's buttons by Tab.
  await tabUntil('el.classList.contains("opencc-btn")');
  keys('Return');
  await waitInPage(reader, "return localStorage.getItem('gitbook-opencc-mode') === 'tw' && document.querySelector('.markdown-section').textContent.includes('學而時習之')", { timeoutMs: 60000 });

  await tabUntil('el.classList.contains("pinyin-btn")');
  keys('space');
  await waitInPage(reader, "return document.querySelectorAll('.pinyin-ruby ruby').length > 100", { timeoutMs: 60000 });
  assert.equal(await reader.run("return document.querySelector('.pinyin-btn').getAttribute('aria-pressed')"), 'true');

  // Read-aloud: the button's icon tells loading (spinner), playing (stop) and idle.
  await tabUntil('el.getAttribute("aria-label") === "语音播报"', { shift: true });
  await reader.run(`const icon = document.activeElement.querySelector('i'); window.__ttsIcons = [];
    new MutationObserver(() => __ttsIcons.push(icon.className)).observe(icon, { attributes: true }); return true`);
  keys('Return');
  await waitInPage(reader, "return __ttsIcons.some((c) => !c.includes('fa-volume-up'))", { timeoutMs: 60000 });
  // A press while playing stops; one while loading is ignored, so wait for either end.
  await waitInPage(reader, "return !document.activeElement.querySelector('i').classList.contains('fa-spinner')", { timeoutMs: 120000 });
  if (await reader.run("return document.activeElement.querySelector('i').classList.contains('fa-stop')")) keys('Return');
  await waitInPage(reader, "return document.activeElement.querySelector('i').classList.contains('fa-volume-up')", { timeoutMs: 60000 });

  // The font drop-down: focus moves in, Tab goes round its buttons, Enter picks, Escape
  // closes and focus is back on its button.
  await tabUntil('el.classList.contains("toggle-dropdown")', { shift: true });
  keys('Return');
  await waitInPage(reader, "return !!document.activeElement.closest('.dropdown-menu.open')");
  const round = [];
  for (let i = 0; i < 8; i++) {
    round.push((await focused()).name);
    keys('Tab');
  }
  assert.deepEqual(round, ['小字', '大字', '宋', '黑', '白', '黄', '夜', '小字']);
  // Focus is on 大字 now; two back is 夜.
  keys('shift+Tab', 'shift+Tab', 'Return');
  await waitInPage(reader, "return document.querySelector('.book').classList.contains('color-theme-2')");
  keys('Escape');
  await waitInPage(reader, "return !document.querySelector('.dropdown-menu.open') && document.activeElement.classList.contains('toggle-dropdown')");
});

test('the keyboard window lists every key; focus is visible in every theme; page-turn keys still work', async () => {
  // Ctrl+? and F1 both open it; every key the page binds is listed.
  for (const combo of ['ctrl+question', 'F1']) {
    const before = await focused();
    keys(combo);
    await waitInPage(reader, "return !!document.activeElement.closest('#keyboard-window')");
    const listed = await reader.run("return [...document.querySelectorAll('#keyboard-window th')].map((th) => th.textContent)");
    for (const key of ['→', '←', 'S', '/', 'F1 / Ctrl+?', 'Esc', 'Tab / Shift+Tab']) {
      assert.ok(listed.includes(key), `${key} in ${JSON.stringify(listed)}`);
    }
    for (let i = 0; i < 6; i++) keys('Tab');
    assert.ok((await focused()).inKeys, 'Tab stays in the keyboard window');
    keys('Escape');
    await waitInPage(reader, "return !document.getElementById('keyboard-window')");
    assert.equal((await focused()).name, before.name, 'focus is back where it was');
  }

  // A focus ring on a header button that stands out, in each theme.
  for (const [theme, name] of [['white', '白'], ['sepia', '黄'], ['night', '夜']]) {
    await reader.run(`gitbook.fontsettings.setTheme(${JSON.stringify(theme)}); return true`);
    await tabUntil('el.classList.contains("pinyin-btn")');
    const ring = await reader.run("const s = getComputedStyle(document.activeElement); return { style: s.outlineStyle, width: s.outlineWidth, color: s.outlineColor, halo: s.boxShadow }");
    assert.equal(ring.style, 'solid', `${name}: ${JSON.stringify(ring)}`);
    assert.equal(ring.width, '3px');
    assert.notEqual(ring.halo, 'none');
    await windowShot(reader, `focus-ring-${theme}`);
  }

  // The page body keeps the arrow keys: Escape leaves nothing open, a click-free focus on
  // the page, then Right and Left turn pages.
  await reader.run("document.activeElement.blur(); document.querySelector('.page-wrapper').focus(); return true");
  let mark = reader.lines.length;
  keys('Right');
  await reader.loaded(NEXT_LESSON, { after: mark });
  await waitInPage(reader, `return ${RUNTIME_STARTED}`);
  mark = reader.lines.length;
  pressKey(reader, 'Left');
  await reader.loaded(LESSON, { after: mark });
  assert.equal(await reader.quit(), 0);
});

test('Tab past the last control goes round to the first, with its ring; Shift+Tab goes back', async () => {
  reader = await readers.start();
  await openInReader(reader, LESSON);
  // The page's controls in Tab order: the header's drawn left to right where its first stands.
  const last = await reader.run(`const all = [...document.querySelectorAll('a[href], button, input, select, textarea, [tabindex]')]
      .filter((el) => el.tabIndex >= 0 && el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden'
        && !el.closest('[aria-hidden="true"], .dropdown-menu:not(.open)'));
    const inHeader = (el) => !!el.closest('.book-header') && !el.closest('.dropdown-menu');
    window.__firstControl = inHeader(all[0])
      ? all.filter(inHeader).sort((a, b) => a.getBoundingClientRect().left - b.getBoundingClientRect().left)[0] : all[0];
    const el = all[all.length - 1]; el.focus();
    return el.getAttribute('aria-label') || el.getAttribute('title') || el.textContent.trim()`);
  assert.equal(last, '下一页');
  // The page handles a key a moment after xdotool has sent it: wait for the focus to move.
  keys('Tab');
  await waitInPage(reader, 'return document.activeElement === window.__firstControl');
  assert.equal(await reader.run("return document.activeElement.matches(':focus-visible')"), true, 'a focus ring shows');
  keys('shift+Tab');
  await waitInPage(reader, "return document.activeElement.getAttribute('aria-label') === '下一页' || document.activeElement.title === '下一页'");
  assert.equal(await reader.quit(), 0);
});
