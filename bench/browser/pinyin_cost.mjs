// Cost of pinyin over a long lesson: from the press of the "拼" button until the ruby is
// in the page, on the lesson with the most passage characters; the first press right
// after the page loaded (which may still load the library and the readings table) and
// once the page is idle, and the median of later presses (each after hiding the ruby
// again). Also prints the stored size of the added files. Not run by
// the tests.
//
//   VELLOMIRA_SITE_SERVER=build/vellomira-site-server node bench/browser/pinyin_cost.mjs [presses]
import { readFileSync } from 'node:fs';
import { brotliCompressSync, constants } from 'node:zlib';
import { startSiteServer, launchBrowser, openPage } from '../../tests/browser/harness.mjs';
import { lessons } from '../../tests/browser/support/course-text.mjs';

const presses = Number(process.argv[2] || 11);
const passageLength = (l) => l.days.flatMap((d) => d.text.split('\n')).filter((line) => line.startsWith('{scripture}'))
  .reduce((n, line) => n + (line.match(/\p{Script=Han}/gu) || []).length, 0);
const longest = lessons().reduce((a, b) => (passageLength(b) > passageLength(a) ? b : a));

const server = await startSiteServer();
const browser = await launchBrowser(server);
try {
  // The first press on a page just loaded, then on a page the reader has had open for a
  // moment (the reading engine is read ahead once the page is idle).
  const early = await openPage(browser, longest.path);
  const firstEarly = await pressOn(early);
  await early.evaluate(() => document.querySelector('.pinyin-btn').click()); // hidden again, and stored so
  await early.close();
  const page = await openPage(browser, longest.path);
  await page.waitForLoadState('networkidle');
  await page.evaluate(() => new Promise((resolve) => requestIdleCallback(resolve, { timeout: 2000 })));
  const press = () => pressOn(page);
  function pressOn(tab) { return tab.evaluate(() => new Promise((resolve) => {
    const section = document.querySelector('.markdown-section');
    const start = performance.now();
    const observer = new MutationObserver(() => {
      if (!section.querySelector('.pinyin-ruby')) return;
      observer.disconnect();
      resolve({ ms: performance.now() - start, rubies: section.querySelectorAll('ruby').length });
    });
    observer.observe(section, { childList: true, subtree: true });
    document.querySelector('.pinyin-btn').click();
  })); }
  const hide = () => page.evaluate(() => document.querySelector('.pinyin-btn').click());

  const first = await press();
  await hide();
  const times = [];
  for (let i = 0; i < presses; i++) {
    times.push((await press()).ms);
    await hide();
  }
  times.sort((a, b) => a - b);
  console.log(`${longest.path}: ${first.rubies} characters with pinyin`);
  console.log(`first press right after the page loaded: ${firstEarly.ms.toFixed(1)} ms`);
  console.log(`first press once the page is idle: ${first.ms.toFixed(1)} ms`);
  console.log(`later presses, n=${times.length}: median ${times[times.length >> 1].toFixed(1)} ms, max ${times[times.length - 1].toFixed(1)} ms`);
  await page.evaluate(() => localStorage.removeItem('vellomira-pinyin'));
} finally {
  await browser.close();
  await server.stop();
}

// Stored as the site store stores them (Brotli, quality 11, window 22).
const stored = (path) => brotliCompressSync(readFileSync(path), {
  params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_LGWIN]: 22 },
}).length;
const site = process.env.VELLOMIRA_SITE_DIR || 'build/wwwroot';
for (const file of ['static/themes/o/js/pinyin-pro.js', 'pinyin/readings.json', 'pinyin/readings-engine.js', 'search/pinyin.json', 'search/pinyin-match.js']) {
  const path = `${site}/${file}`;
  console.log(`${file}: ${readFileSync(path).length} bytes, ${stored(path)} stored`);
}
