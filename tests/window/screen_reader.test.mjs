// Read-aloud and a screen reader in the real window, one voice at a time. The test runs on
// its own session bus, where the accessibility bus starts on demand; it says there that a
// screen reader runs, as the desktop's switch does, and the reader's window tells its pages.
// Without a screen reader, read-aloud plays on through focus moves, key presses, caret
// moves and dialogs, as before. With one, each of them stops it, as the learner turns to
// the screen reader; and while it plays nothing the screen reader would announce changes.
// The audio is the reader's own offline voice (the remote service behind a closed port).
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { APP_ORIGIN, closedPort } from './driven.mjs';
import { click, openInReader, pressKey, waitInPage } from './reader-page.mjs';
import { useReaders } from './readers.mjs';
import { accessibleTree, moveCaret, setScreenReaderEnabled } from './desktop/session.mjs';

// The course introduction: a short first group, then long ones, so that it plays on.
const LESSON = `${APP_ORIGIN}/vellomiratheon/vellomiratheon-01/2657.html`;
const NEXT_LESSON = `${APP_ORIGIN}/vellomiratheon/vellomiratheon-01/2696.html`;
const SPEAKER = '.book-header a[aria-label="语音播报"]';

// Watches the page without changing what it does: the audio element it plays and every
// source it played, the keys it saw, and what a screen reader would be told: changes to
// the speaker's name, role and pressed state, to live regions, and focus moves.
const WATCH = `window.__sources = [];
  window.__keys = 0;
  window.__told = [];
  const realPlay = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function () {
    window.__audio = this;
    if (window.__sources[window.__sources.length - 1] !== this.src) window.__sources.push(this.src);
    return realPlay.apply(this, arguments);
  };
  window.addEventListener('keydown', () => { window.__keys += 1; }, true);
  window.addEventListener('focusin', (e) => window.__told.push('focus ' + e.target.tagName), true);
  new MutationObserver((records) => {
    for (const r of records) {
      const el = r.target.nodeType === 1 ? r.target : r.target.parentElement;
      if (el && el.closest('${SPEAKER}') && r.type === 'attributes' && /^(aria-label|aria-pressed|role|title)$/.test(r.attributeName)) {
        window.__told.push(r.attributeName + '=' + el.getAttribute(r.attributeName));
      } else if (el && el.closest('[aria-live]:not([aria-live="off"]), [role="alert"], [role="status"], [role="log"]')) {
        window.__told.push('live ' + el.textContent.trim().slice(0, 40));
      }
    }
  }).observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
  return true`;

const PLAYING = "(!!window.__audio && window.__audio.src.startsWith('blob:') && !window.__audio.paused && window.__audio.currentTime > 0)";
const PRESSED = `document.querySelector('${SPEAKER}').getAttribute('aria-pressed')`;
const HIGHLIGHTED = "(CSS.highlights.has('vellomira-reading') || !!document.querySelector('.readaloud-current'))";
// Where the page's attention is now, to tell later that a trigger has reached it.
const NOW = `const a = window.__audio;
  const s = getSelection();
  return { keys: window.__keys, active: document.activeElement === document.querySelector('${SPEAKER}'),
           caretInText: !!(s.focusNode && (s.focusNode.nodeType === 1 ? s.focusNode : s.focusNode.parentElement).closest('.markdown-section')),
           src: a ? a.src : '', time: a ? a.currentTime : 0 }`;

const readers = useReaders('vellomira-screen-reader-');
let reader;
let caretText;

// Each way a learner turns to the screen reader: what it does, how the page shows it has
// arrived (a page expression, given the state before it), and what puts things back.
const TRIGGERS = [
  { name: 'Tab moves focus to the next control', act: () => pressKey(reader, 'Tab'), arrived: () => '!document.activeElement.matches(\'' + SPEAKER + '\')' },
  { name: 'Control, the usual key to hush speech', act: () => pressKey(reader, 'Control_L'), arrived: (before) => `window.__keys > ${before.keys}` },
  { name: 'the caret moves in the text, as browse mode moves it', act: () => moveCaret(reader, caretText, 2), arrived: () => {
    return "(() => { const n = getSelection().focusNode; return !!n && !!(n.nodeType === 1 ? n : n.parentElement).closest('.markdown-section'); })()";
  } },
  { name: 'the search opens with its key', act: () => pressKey(reader, 'slash'), arrived: () => "!!document.querySelector('#search-overlay.visible')", undo: () => pressKey(reader, 'Escape') },
  { name: 'a click opens the font settings', act: () => click(reader, '.font-settings .toggle-dropdown'), arrived: () => "!!document.querySelector('.font-settings .dropdown-menu.open')", undo: () => pressKey(reader, 'Escape') },
];

// Starts read-aloud from the keyboard, as a screen reader user does: Enter on the speaker.
async function startReading() {
  await reader.run(`getSelection().removeAllRanges(); document.querySelector('${SPEAKER}').focus(); return true`);
  pressKey(reader, 'Return');
  await waitInPage(reader, `return ${PRESSED} === 'true' && ${PLAYING}`, { timeoutMs: 60000 });
}

test('without a screen reader, read-aloud plays on through focus moves, keys, caret moves and dialogs', async () => {
  const port = await closedPort();
  reader = await readers.launch({ env: { VELLOMIRA_TEST_HTTPS_PROXY: `http://127.0.0.1:${port}` } });
  await reader.loaded(`${APP_ORIGIN}/`);
  await openInReader(reader, LESSON);
  await reader.run(WATCH);
  assert.equal(await reader.run('return window.__vellomiraScreenReader'), false);
  caretText = await reader.run("return [...document.querySelectorAll('.markdown-section p')].map((p) => p.textContent.trim()).find((t) => t.length > 20 && !/最后更新/.test(t)).slice(0, 8)");

  await startReading();
  for (const trigger of TRIGGERS) {
    const before = await reader.run(NOW);
    await trigger.act();
    await waitInPage(reader, `return ${trigger.arrived(before)}`);
    // Still playing afterwards: the same audio further on, or the next group's.
    await waitInPage(reader, `return ${PRESSED} === 'true' && ${PLAYING} && (window.__audio.src !== ${JSON.stringify(before.src)} || window.__audio.currentTime > ${before.time})`,
      { timeoutMs: 60000 }).catch((error) => { throw new Error(`${trigger.name}: ${error.message}`); });
    if (trigger.undo) await trigger.undo();
  }
  pressKey(reader, 'Escape');
  await reader.run(`document.querySelector('${SPEAKER}').click(); return true`);
  await waitInPage(reader, `return ${PRESSED} === 'false' && window.__audio.paused`);
});

test('with a screen reader, each way of turning to it stops read-aloud', async () => {
  // Told while the page is open: the bus's change signal reaches it.
  setScreenReaderEnabled(true);
  await waitInPage(reader, 'return window.__vellomiraScreenReader === true');
  for (const trigger of TRIGGERS) {
    await startReading();
    const before = await reader.run(NOW);
    await trigger.act();
    await waitInPage(reader, `return ${PRESSED} === 'false' && window.__audio.paused && !${HIGHLIGHTED}`, { timeoutMs: 20000 })
      .catch((error) => { throw new Error(`${trigger.name} did not stop read-aloud (before: ${JSON.stringify(before)}): ${error.message}`); });
    if (trigger.undo) await trigger.undo();
  }
});

test('with a screen reader, while read-aloud plays nothing it would announce changes; the speaker is a named toggle', async () => {
  await reader.run('window.__sources = []; return true');
  await startReading();
  await reader.run('window.__told = []; return true');
  // On into the second group, past a moment of loading between the two.
  await waitInPage(reader, `return window.__sources.filter((s) => s.startsWith('blob:')).length >= 2 && ${PLAYING}`, { timeoutMs: 120000 });
  assert.deepEqual(await reader.run('return window.__told'), []);
  const speaker = () => accessibleTree(reader).filter((n) => n.name === '语音播报').map((n) => `${n.role}:${n.pressed}`);
  assert.deepEqual(speaker(), ['toggle button:true']);

  pressKey(reader, 'Return');
  await waitInPage(reader, `return ${PRESSED} === 'false' && window.__audio.paused`);
  assert.deepEqual(await reader.run('return window.__told'), ['aria-pressed=false']);
  assert.deepEqual(speaker(), ['toggle button:false']);
});

test('the next page knows from its start; when the screen reader goes, so does the rule', async () => {
  await openInReader(reader, NEXT_LESSON);
  assert.equal(await reader.run('return window.__vellomiraScreenReader'), true);
  setScreenReaderEnabled(false);
  await waitInPage(reader, 'return window.__vellomiraScreenReader === false');
  await openInReader(reader, LESSON);
  assert.equal(await reader.run('return window.__vellomiraScreenReader'), false);
  assert.equal(await reader.quit(), 0);
});

test('a screen reader already running at start: the home page is told once the bus answers, and so is the next page', async () => {
  setScreenReaderEnabled(true);
  reader = await readers.launch();
  await reader.loaded(`${APP_ORIGIN}/`);
  await waitInPage(reader, 'return window.__vellomiraScreenReader === true');
  await openInReader(reader, LESSON);
  assert.equal(await reader.run('return window.__vellomiraScreenReader'), true);
  setScreenReaderEnabled(false);
  await waitInPage(reader, 'return window.__vellomiraScreenReader === false');
  assert.equal(await reader.quit(), 0);
});
