// The reader follows the desktop's dark/light and contrast choice: a portal stand-in on
// the test's private session bus changes it while the reader runs; the page's computed
// colours show the result. A theme the reader picks wins and is kept.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';

import { APP_ORIGIN } from './driven.mjs';
import { useReaders } from './readers.mjs';
import { click, openInReader, waitInPage, RUNTIME_STARTED } from './reader-page.mjs';
import { contrastScript, startPortal, windowShot } from './desktop/session.mjs';

const LESSON = `${APP_ORIGIN}/vellomiratheon/vellomiratheon-01/2696.html`;
const NIGHT = 'rgb(28, 31, 43)';
const WHITE = 'rgb(255, 255, 255)';

// What the page shows: the lesson body's background, the colour class, what is stored.
const shown = (reader) => reader.run(`await new Promise((r) => requestAnimationFrame(r));
  return { background: getComputedStyle(document.querySelector('.book-body')).backgroundColor,
           classes: [...document.querySelector('.book').classList].filter((c) => c.startsWith('color-theme-')),
           stored: localStorage.getItem(':fontState') }`);

async function waitForBackground(reader, colour) {
  const since = Date.now();
  await waitInPage(reader, `return getComputedStyle(document.querySelector('.book-body')).backgroundColor === ${JSON.stringify(colour)}`, { intervalMs: 20 });
  return Date.now() - since;
}

// Waits until the page's media feature has taken the desktop's latest value.
const waitForScheme = (reader, dark) => waitInPage(reader, `return matchMedia('(prefers-color-scheme: dark)').matches === ${dark}`, { intervalMs: 20 });

test('with no theme picked the page follows the portal live; a picked theme wins and is kept', async () => {
  const readers = useReaders('vellomira-appearance-');
  const portal = await startPortal({ 'color-scheme': 1, contrast: 0 });
  let reader = await readers.start();
  await waitInPage(reader, `return ${RUNTIME_STARTED}`);

  // Dark at start: the night theme, shown but not stored as the reader's choice.
  assert.deepEqual(await shown(reader), { background: NIGHT, classes: ['color-theme-2'], stored: null });
  await windowShot(reader, 'follows-dark');

  // Each change of the desktop shows without a restart: 0 (no preference) and 2 are light.
  const took = {};
  for (const [scheme, colour] of [[0, WHITE], [1, NIGHT], [2, WHITE], [1, NIGHT]]) {
    await portal.set('color-scheme', scheme);
    took[`${scheme}`] = await waitForBackground(reader, colour);
  }
  await portal.set('color-scheme', 2);
  await waitForBackground(reader, WHITE);
  await windowShot(reader, 'follows-light');
  console.log(`# time from the portal's signal to the new background (ms): ${JSON.stringify(took)}`);

  // The reader picks the white theme in the font drop-down while the desktop is dark.
  await portal.set('color-scheme', 1);
  await waitForBackground(reader, NIGHT);
  await click(reader, '.font-settings .toggle-dropdown');
  await click(reader, '.font-settings .dropdown-menu.open .buttons:last-child .button:first-child');
  await waitForBackground(reader, WHITE);
  // The desktop goes light and dark again: the pick stays.
  await portal.set('color-scheme', 0);
  await waitForScheme(reader, false);
  await portal.set('color-scheme', 1);
  await waitForScheme(reader, true);
  assert.deepEqual(await shown(reader), { background: WHITE, classes: [], stored: '{"size":2,"family":1,"theme":0}' });

  // And after a restart, with the desktop still dark.
  assert.equal(await reader.quit(), 0);
  reader = await readers.start();
  await waitInPage(reader, `return ${RUNTIME_STARTED}`);
  await waitForScheme(reader, true);
  assert.deepEqual((await shown(reader)).classes, []);
  assert.equal(await reader.quit(), 0);
  portal.stop();
});

test('high contrast: text, links and buttons reach 7:1 in the white and the night theme', async () => {
  const readers = useReaders('vellomira-contrast-');
  const portal = await startPortal({ 'color-scheme': 0, contrast: 1 });
  const reader = await readers.start();
  await openInReader(reader, LESSON);
  await waitInPage(reader, "return matchMedia('(prefers-contrast: more)').matches");
  const probes = [
    '.markdown-section h1',
    '.markdown-section p:not([class])',
    '.markdown-section p.has-vivid-cyan-blue-color',
    '.markdown-section p.has-vivid-red-color',
    '.book-header .btn',
    '.book-summary ul.summary li.current-menu-item > a',
    '.book-summary ul.summary li a',
  ];
  const white = await reader.run(contrastScript(probes));
  await windowShot(reader, 'high-contrast-white');
  await portal.set('color-scheme', 1);
  await waitForBackground(reader, NIGHT);
  const night = await reader.run(contrastScript(probes));
  await windowShot(reader, 'high-contrast-night');
  // Every probe the lesson has (the plain and the red paragraphs are not in every lesson).
  const required = ['.markdown-section h1', '.markdown-section p.has-vivid-cyan-blue-color', '.book-header .btn',
    '.book-summary ul.summary li.current-menu-item > a'];
  for (const [theme, ratios] of Object.entries({ white, night })) {
    for (const selector of probes) {
      if (ratios[selector] === null && !required.includes(selector)) continue;
      assert.ok(ratios[selector] >= 7, `${theme}: ${selector} has contrast ${ratios[selector]}: ${JSON.stringify(ratios)}`);
    }
  }

  // Back to normal contrast: the header's buttons take the theme's own colour again.
  await portal.set('contrast', 0);
  await waitInPage(reader, "return !matchMedia('(prefers-contrast: more)').matches");
  assert.equal(await reader.run("return getComputedStyle(document.querySelector('.book-header .btn')).color"), 'rgb(59, 63, 84)');
  assert.equal(await reader.quit(), 0);
  portal.stop();
});

// GNOME's own setting, as the keyfile settings backend holds it under the reader's home.
function writeGnomeScheme(home, scheme) {
  const folder = path.join(home, '.config', 'glib-2.0', 'settings');
  mkdirSync(folder, { recursive: true });
  writeFileSync(path.join(folder, 'keyfile'), `[org/gnome/desktop/interface]\ncolor-scheme='${scheme}'\n`);
}

test('without a portal: GNOME\'s color-scheme setting, followed live; with neither, light', async () => {
  const readers = useReaders('vellomira-gnome-scheme-');
  writeGnomeScheme(readers.home, 'prefer-dark');
  let reader = await readers.launch({ env: { GSETTINGS_BACKEND: 'keyfile' } });
  await reader.loaded(`${APP_ORIGIN}/`);
  await waitInPage(reader, `return ${RUNTIME_STARTED}`);
  assert.equal((await shown(reader)).background, NIGHT);
  writeGnomeScheme(readers.home, 'default');
  await waitForBackground(reader, WHITE);
  assert.equal(await reader.quit(), 0);

  // No portal and no GNOME setting stored: light.
  reader = await readers.launch({ env: { GSETTINGS_BACKEND: 'memory' } });
  await reader.loaded(`${APP_ORIGIN}/`);
  await waitInPage(reader, `return ${RUNTIME_STARTED}`);
  assert.deepEqual(await shown(reader), { background: WHITE, classes: [], stored: null });
  assert.equal(await reader.quit(), 0);
});

test('a portal that answers late: the home page does not wait for it and takes the dark scheme when the answer comes', async () => {
  const readers = useReaders('vellomira-late-portal-');
  const portal = await startPortal({ 'color-scheme': 1, contrast: 1 }, { hold: true });
  const reader = await readers.start();
  await portal.asked();
  await waitInPage(reader, `return ${RUNTIME_STARTED}`);
  // Loaded and started with the question still unanswered: light at normal contrast.
  assert.deepEqual(await reader.run(`return [matchMedia('(prefers-color-scheme: dark)').matches,
    matchMedia('(prefers-contrast: more)').matches]`), [false, false]);
  assert.equal((await shown(reader)).background, WHITE);

  // The answer reaches the page that is showing, and the pages opened after it.
  await portal.answer();
  await waitForScheme(reader, true);
  await waitInPage(reader, "return matchMedia('(prefers-contrast: more)').matches");
  await waitForBackground(reader, NIGHT);
  assert.deepEqual(await shown(reader), { background: NIGHT, classes: ['color-theme-2'], stored: null });
  await openInReader(reader, LESSON);
  assert.deepEqual(await reader.run(`return [matchMedia('(prefers-color-scheme: dark)').matches,
    matchMedia('(prefers-contrast: more)').matches]`), [true, true]);

  // Followed live after the late answer as after a prompt one.
  await portal.set('color-scheme', 2);
  await waitForScheme(reader, false);
  assert.equal(await reader.quit(), 0);
  portal.stop();
});
