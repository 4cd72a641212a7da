// The offline voice in the real reader window under Xvfb: with the remote speech service
// behind a closed loopback port, a real click on the speaker plays the lesson in the
// reader's own voice (WAV from the local endpoint, played by the page's audio element),
// the sentence group being spoken is highlighted, moves on to the next group when the
// first one's audio ends and is brought back into view, and a second click stops it all.
//
// Xvfb has no sound card, yet WebKit's media pipeline still plays in real time (its audio
// sink falls back to a silent one), so the element's clock runs and `ended` fires as it
// would with speakers. The playback rate is left alone: raising it crashes WebKit's web
// process with this pipeline.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { APP_ORIGIN, closedPort } from './driven.mjs';
import { click, openInReader, waitInPage } from './reader-page.mjs';
import { useReaders } from './readers.mjs';

// The course introduction: its first group is the title and one sentence (a few seconds
// of speech), the second a long run of sentences, and the page is taller than the window.
const LESSON = `${APP_ORIGIN}/vellomiratheon/vellomiratheon-01/2657.html`;
const BUTTON = '.book-header a[aria-label="语音播报"]';
const PINYIN_ONLY = /^[a-z]+[1-5]([,.]? [a-z]+[1-5])*[,.]?$/;

// Watches the page without changing what it does: every speech request and its outcome
// (a WAV answer's length in seconds from its header), the audio element the page plays,
// and every highlight it sets, with whether the highlight was on screen once the page
// had handled it. After the first highlight the lesson's end is scrolled into view, as a
// reader scrolling on would do, so that the next group starts off screen.
const WATCH = `window.__speech = [];
  window.__spoken = [];
  const realFetch = window.fetch;
  window.fetch = function (url, init) {
    if (!/\\/v1\\/audio\\/speech$/.test(String(url))) return realFetch.call(this, url, init);
    const entry = { url: String(url), input: JSON.parse(init.body).input };
    window.__speech.push(entry);
    return realFetch.call(this, url, init).then(async (response) => {
      entry.status = response.status;
      entry.type = response.headers.get('content-type');
      const bytes = new DataView(await response.clone().arrayBuffer());
      const tag = (at) => String.fromCharCode(...[0, 1, 2, 3].map((i) => bytes.getUint8(at + i)));
      if (bytes.byteLength >= 44 && tag(0) === 'RIFF' && tag(8) === 'WAVE') {
        entry.seconds = bytes.getUint32(40, true) / bytes.getUint32(28, true);
      }
      return response;
    }, (error) => {
      entry.error = String(error);
      throw error;
    });
  };
  const realPlay = HTMLMediaElement.prototype.play;
  window.__playErrors = [];
  HTMLMediaElement.prototype.play = function () {
    window.__audio = this;
    const played = realPlay.call(this);
    const src = this.src.slice(0, 30);
    played.catch((error) => window.__playErrors.push(src + ': ' + error));
    return played;
  };
  const onScreen = (pieces) => {
    const rect = pieces[0].getBoundingClientRect();
    return rect.bottom > 0 && rect.top < window.innerHeight;
  };
  const record = (pieces, text) => {
    const entry = { text };
    window.__spoken.push(entry);
    setTimeout(() => {
      entry.inView = onScreen(pieces);
      if (window.__spoken.length === 1) {
        const paragraphs = document.querySelectorAll('.markdown-section p');
        paragraphs[paragraphs.length - 1].scrollIntoView({ block: 'end' });
        entry.inViewAfterScrollingOn = onScreen(pieces);
      }
    }, 0);
  };
  if (window.CSS && CSS.highlights) {
    /* On the prototype: a property set on the registry's wrapper object is lost when the
       engine collects and remakes that wrapper. */
    const registry = Object.getPrototypeOf(CSS.highlights);
    const realSet = registry.set;
    registry.set = function (name, highlight) {
      const result = realSet.call(this, name, highlight);
      if (name === 'vellomira-reading') record([...highlight], [...highlight].map((r) => r.toString()).join(''));
      return result;
    };
  } else {
    new MutationObserver(() => {
      const marked = [...document.querySelectorAll('.readaloud-current')];
      const text = marked.map((e) => e.textContent).join('');
      const last = window.__spoken[window.__spoken.length - 1];
      if (marked.length && (!last || last.text !== text)) record(marked, text);
    }).observe(document.querySelector('.markdown-section'), { subtree: true, attributes: true, attributeFilter: ['class'] });
  }
  return true`;

// The text highlighted now, and the lesson's spoken text (without the last-update line and
// ruby readings), both without whitespace, which the highlight's pieces leave out.
const HIGHLIGHTED = `(() => {
  const h = window.CSS && CSS.highlights && CSS.highlights.get('vellomira-reading');
  const pieces = h ? [...h].map((r) => r.toString()) : [...document.querySelectorAll('.readaloud-current')].map((e) => e.textContent);
  return pieces.join('').replace(/\\s+/g, '');
})()`;
const LESSON_TEXT = `(() => {
  const copy = document.querySelector('.markdown-section').cloneNode(true);
  copy.querySelectorAll('.sa-last-update-time, rt').forEach((e) => e.remove());
  return copy.textContent.replace(/\\s+/g, '');
})()`;
const PLAYING = "(!!window.__audio && window.__audio.src.startsWith('blob:') && !window.__audio.paused && window.__audio.currentTime > 0)";
const ICON = (name) => `document.querySelector('${BUTTON} i').classList.contains('${name}')`;

const readers = useReaders('vellomira-read-aloud-');

// Waits for `body`; on a time-out the error tells what the page and the reader were doing.
async function waitFor(reader, body, timeoutMs) {
  try {
    await waitInPage(reader, body, { timeoutMs });
  } catch (error) {
    const state = await reader.run(`const a = window.__audio;
      return JSON.stringify({ playErrors: window.__playErrors, speech: window.__speech, spoken: window.__spoken, icon: document.querySelector('${BUTTON} i').className,
        audio: a && { src: a.src.slice(0, 40), paused: a.paused, time: a.currentTime, duration: a.duration, error: a.error && a.error.code } })`)
      .catch((e) => `the page does not answer: ${e.message}`);
    throw new Error(`${error.message}\npage: ${state}\nreader stderr:\n${reader.stderr.slice(-2000)}`);
  }
}

// A reader whose remote speech service is behind a closed port, on the lesson, watched.
async function lessonOffline() {
  const port = await closedPort();
  const reader = await readers.launch({ env: { VELLOMIRA_TEST_HTTPS_PROXY: `http://127.0.0.1:${port}` } });
  await reader.loaded(`${APP_ORIGIN}/`);
  await openInReader(reader, LESSON);
  await reader.run(WATCH);
  return reader;
}

test('offline: a real click plays the lesson in the local voice, the highlight moves group by group and stays in view, a second click stops', async () => {
  const reader = await lessonOffline();

  await click(reader, BUTTON);
  // The first group's audio plays: the element's clock runs on a blob of the WAV answer.
  await waitFor(reader, `return window.__spoken.length > 0 && (${PLAYING})`, 60000);
  const speech = await reader.run('return window.__speech');
  const [primary, fallback, local] = speech;
  assert.ok(primary.error && fallback.error, `both remote endpoints unreachable: ${JSON.stringify(speech)}`);
  assert.ok(!/localhost/.test(primary.url + fallback.url));
  assert.match(local.url, /^http:\/\/speech\.vellomira\.localhost\//);
  assert.deepEqual([local.status, local.type], [200, 'audio/wav']);
  assert.ok(local.seconds > 0.5, `a WAV of speech: ${JSON.stringify(local)}`);
  assert.match(local.input, PINYIN_ONLY);

  // The highlight moves to the second group when the first one's audio has ended, and is
  // brought back on screen after the scroll away.
  await waitFor(reader, 'return window.__spoken.length >= 2 && window.__spoken[1].inView !== undefined', 120000);
  await waitFor(reader, `return ${ICON('fa-stop')} && (${PLAYING})`, 60000);
  const [first, second] = await reader.run('return window.__spoken');
  const title = await reader.run("return document.querySelector('.markdown-section h1').textContent.trim()");
  const text = await reader.run(`return ${LESSON_TEXT}`);
  const [firstText, secondText] = [first.text, second.text].map((t) => t.replace(/\s+/g, ''));
  assert.ok(firstText.startsWith(title) && text.startsWith(firstText), `group 1 is the lesson's start: ${firstText}`);
  assert.ok(!firstText.includes('最后更新于'), 'the last-update line is not highlighted');
  assert.ok(secondText.length > 0 && text.slice(firstText.length).startsWith(secondText), `group 2 follows group 1: ${secondText}`);
  assert.deepEqual([first.inView, first.inViewAfterScrollingOn, second.inView], [true, false, true]);
  assert.equal(await reader.run(`return ${HIGHLIGHTED}`), secondText);

  // It is group 2's audio that plays: the second answer of the local voice.
  const answers = (await reader.run('return window.__speech')).filter((s) => s.url === local.url);
  assert.ok(answers.length >= 2);
  assert.deepEqual([answers[1].status, answers[1].type], [200, 'audio/wav']);
  assert.ok(answers[1].input.length > local.input.length, 'group 2 is the longer one');
  // The window's media player refuses clips of a minute or more now and then on a busy
  // machine: the groups stay well under that. (The next group's answer may still be on its way.)
  const measured = answers.filter((a) => a.seconds !== undefined);
  assert.ok(measured.length >= 2 && measured.every((a) => a.seconds < 40), JSON.stringify(answers.map((a) => a.seconds)));
  // The engine may report a duration of 0 for a moment after the clip has begun.
  await waitFor(reader, 'return window.__audio.duration > 0', 10000);
  const duration = await reader.run('return window.__audio.duration');
  const audioState = await reader.run(`const a = window.__audio; return JSON.stringify({ src: a.src.slice(0, 60), ready: a.readyState, network: a.networkState, time: a.currentTime, paused: a.paused, error: a.error && a.error.code, playErrors: window.__playErrors, spoken: window.__spoken.length })`);
  assert.ok(Math.abs(duration - answers[1].seconds) < 0.1, `${duration} s playing, ${answers[1].seconds} s answered; ${audioState}`);

  // A second click stops: the speaker icon is back, the audio paused, the highlight gone.
  await click(reader, BUTTON);
  await waitFor(reader, `return ${ICON('fa-volume-up')} && window.__audio.paused && ${HIGHLIGHTED} === ''`, 30000);
  assert.equal(await reader.quit(), 0);
});

// The window's media player now and then refuses a well-formed clip of the local voice (it
// reports the source as unsupported), at times twice in a row. Here the second group's
// first two addresses point at bytes no player takes: the group is loaded again from the
// same audio and the reading goes on, in the order this engine reports a failed load and a
// refused play.
test('offline: a group the web view fails to load is loaded again, and the reading goes on', async () => {
  const reader = await lessonOffline();
  await reader.run(`window.__made = 0;
    window.__sources = [];
    const realMake = URL.createObjectURL;
    URL.createObjectURL = function (blob) {
      window.__made += 1;
      return realMake.call(URL, (window.__made === 2 || window.__made === 3) ? new Blob(['not audio at all'], { type: 'audio/wav' }) : blob);
    };
    const realPlay = HTMLMediaElement.prototype.play;
    HTMLMediaElement.prototype.play = function () {
      if (this.src.startsWith('blob:') && window.__sources[window.__sources.length - 1] !== this.src) window.__sources.push(this.src);
      return realPlay.call(this);
    };
    return true`);

  await click(reader, BUTTON);
  // Group 1, the two refused addresses of group 2, then group 2 again, playing.
  await waitFor(reader, `return window.__sources.length >= 4 && window.__audio.src === window.__sources[3] && ${ICON('fa-stop')} && (${PLAYING})`, 180000);
  const groups = (await reader.run('return window.__speech')).filter((s) => /localhost/.test(s.url));
  assert.equal(groups.length, new Set(groups.map((g) => g.input)).size, 'no group asked of the voice twice');
  assert.equal(await reader.run(`return document.querySelector('${BUTTON}').getAttribute('aria-pressed')`), 'true');

  await click(reader, BUTTON);
  await waitFor(reader, `return ${ICON('fa-volume-up')} && window.__audio.paused`, 30000);
  assert.equal(await reader.quit(), 0);
});
