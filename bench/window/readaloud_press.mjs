// Read-aloud offline in the reader window: from a real click on the speaker (xdotool) to
// the first audio of the local voice playing, on the longest lesson of the course, with the
// remote speech service behind a closed loopback port. Each round loads the lesson afresh,
// which also stops the round before and cancels its synthesis. Two kinds of press, in
// turn: the pointer moved onto the speaker and clicked at once, and the pointer resting
// on the speaker until the page has its reading engine ready (as a hand reaching for the
// button gives it time to); each press two seconds after the lesson has loaded. Prints every round with where its time went, then the medians
// of each kind; the target is 300 ms. TIMELINE=1 adds each round's events and the spans
// in which the page's main thread was busy. Not run by the tests.
//
//   VELLOMIRA_DRIVEN=build/vellomira-driven \
//     scripts/virtual_display.sh node bench/window/readaloud_press.mjs [rounds of each kind] [lesson path]
import { execFileSync } from 'node:child_process';
import { rmSync } from 'node:fs';

import { APP_ORIGIN, closedPort, launchReader, makeHome } from '../../tests/window/driven.mjs';
import { click, focusReader, openInReader, waitInPage } from '../../tests/window/reader-page.mjs';

const rounds = Number(process.argv[2] || 7);
const lesson = process.argv[3] || '/vellomiratheon/vellomiratheon-12/3121.html';
const TARGET_MS = 300;
const SHOWN_MS = 2000;
const BUTTON = '.book-header a[aria-label="语音播报"]';

// Page clock: the press (the click event's time), each speech request's start and
// answer, the reading engine's load, the first `playing` of the local voice's audio, and
// (for TIMELINE) the media events and a 5 ms timer that shows when the main thread was busy.
const INSTRUMENT = `const t = window.__bench = { requests: [] };
  document.addEventListener('click', (e) => {
    if (t.press === undefined && e.target.closest('${BUTTON}')) t.press = e.timeStamp;
  }, true);
  const realFetch = window.fetch;
  window.fetch = function (url, init) {
    const request = { url: String(url), start: performance.now(), bytes: init && init.body ? init.body.length : 0 };
    if (/\\/v1\\/audio\\/speech$/.test(request.url)) t.requests.push(request);
    if (/readings\\.json$/.test(request.url)) t.readings = request;
    return realFetch.call(this, url, init).then((response) => {
      request.end = performance.now();
      return response;
    }, (error) => {
      request.end = performance.now();
      throw error;
    });
  };
  const load = window.vellomiraReadings.load;
  window.vellomiraReadings.load = function () {
    const started = performance.now();
    const loading = load.apply(this, arguments);
    loading.then(() => { if (t.engine === undefined) t.engine = { start: started, end: performance.now() }; });
    return loading;
  };
  const realPlay = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function () {
    if (!this.__benchWatched) {
      this.__benchWatched = true;
      this.addEventListener('playing', () => {
        if (t.playing === undefined && this.src.startsWith('blob:')) t.playing = performance.now();
      });
      for (const name of ['loadstart', 'loadedmetadata', 'playing', 'ended', 'pause']) {
        this.addEventListener(name, () => (t.events = t.events || []).push([name, this.src.slice(0, 5), performance.now()]));
      }
    }
    return realPlay.call(this);
  };
  const tick = () => { (t.ticks = t.ticks || []).push(performance.now()); if (t.playing === undefined) setTimeout(tick, 5); };
  document.addEventListener('click', tick, true);
  return true`;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// Moves the pointer to a point of the window, or onto the middle of `selector`, without clicking.
async function pointAt(reader, where) {
  const r = typeof where !== 'string' ? where : await reader.run(`const r = document.querySelector(${JSON.stringify(where)}).getBoundingClientRect();
    return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) }`);
  execFileSync('xdotool', ['mousemove', '--window', focusReader(reader), '--sync', String(r.x), String(r.y)]);
}

const home = makeHome('vellomira-bench-readaloud-');
const reader = await launchReader({ home, env: { VELLOMIRA_TEST_HTTPS_PROXY: `http://127.0.0.1:${await closedPort()}` } });
const KINDS = { straight: 'pointer moved and clicked at once', rested: 'pointer resting on the speaker first' };
const parts = Object.fromEntries(Object.keys(KINDS).map((kind) => [kind, { total: [], remote: [], engine: [], synthesis: [], start: [] }]));
let characters = 0;
try {
  await reader.loaded(`${APP_ORIGIN}/`);
  for (let round = 0; round < 2 * rounds; round++) {
    const kind = round % 2 ? 'rested' : 'straight';
    // Off the toolbar before the page loads, so that no press is announced early.
    await pointAt(reader, { x: 640, y: 400 });
    await openInReader(reader, APP_ORIGIN + lesson);
    await waitInPage(reader, 'return document.fonts.status === "loaded"');
    characters = await reader.run("return document.querySelector('.markdown-section').textContent.trim().length");
    await reader.run(INSTRUMENT);
    // The page has been shown a moment when the learner reaches for the speaker: what it
    // makes ready when idle after its load is ready by then.
    await new Promise((resolve) => setTimeout(resolve, SHOWN_MS));
    if (kind === 'rested') {
      await pointAt(reader, BUTTON);
      await reader.run('await window.vellomiraReadings.load(); return true');
    }
    await click(reader, BUTTON);
    await waitInPage(reader, 'return window.__bench.playing !== undefined', { timeoutMs: 60000, intervalMs: 20 });
    const t = await reader.run('return window.__bench');
    const local = t.requests.find((r) => r.url.startsWith('http://'));
    const remote = t.requests.filter((r) => r.url.startsWith('https://'));
    const measured = {
      total: t.playing - t.press,
      remote: Math.max(...remote.map((r) => r.end)) - t.press,
      engine: t.engine ? t.engine.end - Math.max(t.engine.start, t.press) : 0,
      synthesis: local.end - local.start,
      start: t.playing - local.end,
    };
    for (const [name, ms] of Object.entries(measured)) parts[kind][name].push(Math.max(0, ms));
    if (process.env.TIMELINE) {
      const rel = (ms) => Math.round(ms - t.press);
      console.log('  requests', t.requests.map((r) => `${r.url.slice(0, 30)} ${rel(r.start)}..${rel(r.end)}`).join(', '));
      console.log('  media', (t.events || []).map(([n, k, ms]) => `${n}:${k}@${rel(ms)}`).join(' '));
      const busy = [];
      for (let i = 1; i < t.ticks.length; i++) if (t.ticks[i] - t.ticks[i - 1] > 30) busy.push(`${rel(t.ticks[i - 1])}+${Math.round(t.ticks[i] - t.ticks[i - 1])}`);
      console.log('  main thread busy (from+ms)', busy.join(' '), '; engine', t.engine && `${rel(t.engine.start)}..${rel(t.engine.end)}`);
    }
    console.log(`round ${round + 1} (${kind}): press -> playing ${measured.total.toFixed(0)} ms` +
      ` (remote endpoints failed after ${measured.remote.toFixed(0)} ms, reading engine still loading ${Math.max(0, measured.engine).toFixed(0)} ms after the press,` +
      ` first group: ${local.bytes} bytes of request, answered in ${measured.synthesis.toFixed(0)} ms, playing ${measured.start.toFixed(0)} ms later)`);
  }
} finally {
  await reader.quit().catch(() => {});
  rmSync(home, { recursive: true, force: true });
}

console.log(`lesson ${lesson}: ${characters} characters of page text, ${rounds} rounds of each kind, medians:`);
for (const [kind, label] of Object.entries(KINDS)) {
  const p = parts[kind];
  console.log(`press -> first audio playing, ${label}: ${median(p.total).toFixed(0)} ms (min ${Math.min(...p.total).toFixed(0)}, max ${Math.max(...p.total).toFixed(0)}); target <= ${TARGET_MS} ms`);
  console.log(`  press -> both remote endpoints failed:   ${median(p.remote).toFixed(0)} ms`);
  console.log(`  reading engine loading after the press:  ${median(p.engine).toFixed(0)} ms`);
  console.log(`  first group request -> WAV answered:     ${median(p.synthesis).toFixed(0)} ms`);
  console.log(`  WAV answered -> playing:                 ${median(p.start).toFixed(0)} ms`);
}
