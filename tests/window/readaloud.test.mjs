// The offline voice in the real reader window under Xvfb: with the remote speech service
// out of reach, a real click on the speaker plays the lesson in the local voice, the
// sentence group being read is highlighted and moves on, and a second click stops it.
// Only the app's own top frame holds the voice's token of this run.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { APP_ORIGIN } from './driven.mjs';
import { click, openInReader, waitInPage } from './reader-page.mjs';
import { useReaders } from './readers.mjs';

const LESSON = `${APP_ORIGIN}/vellomiratheon/vellomiratheon-01/2657.html`;
const BUTTON = '.book-header a[aria-label="语音播报"]';
// The text highlighted as being read: a highlight of the text range where the web view
// has them, else the paragraphs marked.
const SPOKEN = "(window.CSS && CSS.highlights ? (CSS.highlights.get('vellomira-reading') ? [...CSS.highlights.get('vellomira-reading')].map((r) => r.toString()).join('') : '') : [...document.querySelectorAll('.readaloud-current')].map((e) => e.textContent).join(''))";
const ICON = (name) => `return !!document.querySelector('${BUTTON} i.${name}')`;

const readers = useReaders('vellomira-readaloud-');

test('a click on the speaker plays the lesson offline, the highlight moves on, a second click stops', async () => {
  const reader = await readers.start();
  await openInReader(reader, LESSON);
  assert.equal(await reader.run("return typeof window.__vellomiraVoiceToken === 'string' && /^[0-9a-f]{32}$/.test(window.__vellomiraVoiceToken)"), true);
  // The local voice's answers as the page receives them; played fast so that the first
  // group ends within the test.
  await reader.run(`window.__answers = [];
    const fetched = window.fetch;
    window.fetch = (url, init) => fetched(url, init).then((response) => {
      if (String(url).includes('speech.vellomira.localhost')) window.__answers.push({ status: response.status, type: response.headers.get('content-type'), input: JSON.parse(init.body).input });
      return response;
    });
    const play = HTMLMediaElement.prototype.play;
    HTMLMediaElement.prototype.play = function () { this.playbackRate = 8; return play.call(this); };
    return true`);

  await click(reader, BUTTON);
  await waitInPage(reader, `return window.__answers.length > 0 && ${SPOKEN} !== ''`, { timeoutMs: 60000 });
  const [answer] = await reader.run('return window.__answers');
  assert.deepEqual([answer.status, answer.type], [200, 'audio/wav']);
  assert.match(answer.input, /^[a-z]+[1-5]([,.]? [a-z]+[1-5])*[,.]?$/);
  const first = await reader.run(`return ${SPOKEN}`);
  const title = await reader.run("return document.querySelector('.markdown-section h1').textContent.trim()");
  assert.ok(first.trim().startsWith(title), first);
  // Audio plays: the button shows the stop icon once playback has started.
  await waitInPage(reader, ICON('fa-stop'), { timeoutMs: 60000 });
  await waitInPage(reader, `return ${SPOKEN} !== '' && ${SPOKEN} !== ${JSON.stringify(first)}`, { timeoutMs: 120000 });

  await waitInPage(reader, ICON('fa-stop'), { timeoutMs: 60000 });
  await click(reader, BUTTON);
  await waitInPage(reader, `return ${ICON('fa-volume-up').slice(7)} && ${SPOKEN} === ''`, { timeoutMs: 30000 });
  assert.equal(await reader.quit(), 0);
});
