// Read-aloud offline: time from the press on a whole lesson to the start of playback in
// the local voice, with both remote endpoints refusing connections. Chromium and our site
// server, as in the browser tests; the target is 1000 ms.
//
//   VELLOMIRA_SITE_SERVER=build/vellomira-site-server node bench/local_voice/readaloud_start.mjs [rounds] [lesson path]
//
// The default lesson is the longest of the course (volume 12, lesson 3121).
import { readFileSync } from 'node:fs';
import { startSiteServer, launchBrowser, openPage } from '../../tests/browser/harness.mjs';

const rounds = Number(process.argv[2] || 5);
const lesson = process.argv[3] || '/vellomiratheon/vellomiratheon-12/3121.html';
const settings = JSON.parse(readFileSync(new URL('../../site/settings.json', import.meta.url), 'utf8'));
const remoteHosts = settings.speech.endpoints.map((url) => new URL(url).hostname);
const BUTTON = '.book-header a[aria-label="语音播报"]';

const server = await startSiteServer();
const browser = await launchBrowser(server, {
  args: [`--host-resolver-rules=${remoteHosts.map((h) => `MAP ${h} 127.0.0.1:1`).join(', ')}`],
  proxyBypass: remoteHosts,
});

const toPlaying = [];
const localToPlaying = [];
let characters = 0;
try {
  for (let round = 0; round < rounds; round++) {
    const page = await openPage(browser, lesson);
    await page.waitForSelector(BUTTON);
    characters = await page.evaluate(() => document.querySelector('.markdown-section').textContent.trim().length);
    // Page clock: the press, the first request to the local voice, and the moment the
    // button turns to "stop" (play() has resolved: audio is playing).
    await page.evaluate(([selector, local]) => {
      window.__bench = {};
      const realFetch = window.fetch;
      window.fetch = function (url, options) {
        if (url === local && window.__bench.local === undefined) window.__bench.local = performance.now();
        return realFetch.call(this, url, options);
      };
      new MutationObserver(() => {
        const icon = document.querySelector(selector + ' i');
        if (icon && icon.classList.contains('fa-stop') && window.__bench.playing === undefined) {
          window.__bench.playing = performance.now();
        }
      }).observe(document.querySelector('.book-header'), { subtree: true, attributes: true, attributeFilter: ['class'] });
      document.querySelector(selector).addEventListener('click', () => {
        window.__bench.press = performance.now();
      }, { capture: true });
    }, [BUTTON, settings.speech.localEndpoint]);
    await page.click(BUTTON);
    await page.waitForFunction(() => window.__bench.playing !== undefined, null, { timeout: 60000 });
    const t = await page.evaluate(() => window.__bench);
    toPlaying.push(t.playing - t.press);
    localToPlaying.push(t.playing - t.local);
    await page.close();
  }
} finally {
  await browser.close();
  await server.stop();
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const show = (values) => `median ${median(values).toFixed(0)} ms (min ${Math.min(...values).toFixed(0)}, max ${Math.max(...values).toFixed(0)})`;
console.log(`lesson ${lesson}: ${characters} characters of page text, ${rounds} rounds`);
console.log(`press -> playing:              ${show(toPlaying)}; target 1000 ms`);
console.log(`local voice request -> playing: ${show(localToPlaying)}`);
