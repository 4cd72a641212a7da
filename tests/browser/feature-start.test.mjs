// The reader's own features cost a page nothing before it is shown: until the first frame
// of the parsed page has been drawn, the page fetches only what its own markup and styles
// name, and none of the features (resume, pinyin, lookup, prefetching) has started. Once the
// page has loaded, a press on each feature's control answers as before.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useSiteBrowser, openPage, siteUrl } from './harness.mjs';

const LESSON = '/vellomiratheon/vellomiratheon-01/2696.html';
const FEATURES = ['resume', 'pinyin', 'lookup', 'prefetch'];

// Runs before the page's own scripts: its DOMContentLoaded listener is the first, and the
// frame it asks for is the first one drawn of the parsed page.
function watchFirstFrame() {
  document.addEventListener('DOMContentLoaded', () => {
    requestAnimationFrame(() => {
      window.__firstFrameAt = performance.now();
    });
  }, { once: true });
}

const site = useSiteBrowser();

async function startOrder(page) {
  await page.waitForFunction(() => performance.getEntriesByName('vellomira-started').length > 0 && window.__firstFrameAt !== undefined);
  return page.evaluate(async () => {
    const html = await (await fetch(location.href, { cache: 'force-cache' })).text();
    const doc = new DOMParser().parseFromString(html, 'text/html');
    const named = [...doc.querySelectorAll('script[src], link[href], img[src]')]
      .map((e) => new URL(e.getAttribute('src') || e.getAttribute('href'), location.href).href);
    const navigation = performance.getEntriesByType('navigation')[0];
    return {
      firstFrameAt: window.__firstFrameAt,
      parsedAt: navigation.domContentLoadedEventEnd,
      named,
      marks: performance.getEntriesByType('mark').filter((m) => m.name.startsWith('vellomira-start:'))
        .map((m) => ({ name: m.name.slice('vellomira-start:'.length), at: m.startTime })),
      // Fonts and images the style sheets name count as the page's own.
      early: performance.getEntriesByType('resource')
        .filter((r) => r.startTime < window.__firstFrameAt && r.initiatorType !== 'css')
        .map((r) => r.name),
      later: performance.getEntriesByType('resource').filter((r) => r.startTime >= window.__firstFrameAt).map((r) => r.name),
    };
  });
}

test('before the first frame only the page\'s own files are fetched and no feature has started; then each starts in order', async () => {
  await site.browser.context.addInitScript(watchFirstFrame);
  const page = await site.browser.newPage();
  // A lesson read before, so that the home page has its resume line to add.
  for (const path of [LESSON, '/']) {
    await page.goto(siteUrl(path), { waitUntil: 'load' });
    const order = await startOrder(page);
    assert.deepEqual(order.marks.map((m) => m.name), FEATURES, path);
    for (const mark of order.marks) {
      assert.ok(mark.at > order.parsedAt && mark.at >= order.firstFrameAt, `${path}: ${mark.name} started before the first frame: ${JSON.stringify(order)}`);
    }
    const foreign = order.early.filter((url) => !order.named.includes(url));
    assert.deepEqual(foreign, [], `${path}: fetched before the first frame`);
  }
  // The features' own data does come, after the first frame (the reading engine, read
  // ahead when the page is idle).
  await page.goto(siteUrl(LESSON), { waitUntil: 'load' });
  await page.waitForFunction(() => performance.getEntriesByType('resource').some((r) => r.name.endsWith('/pinyin-pro.js')), null, { timeout: 30000 });
  const order = await startOrder(page);
  assert.ok(order.later.some((url) => url.endsWith('/pinyin-pro.js')), JSON.stringify(order.later));
  assert.ok(!order.early.some((url) => url.endsWith('/pinyin-pro.js')));
  await page.close();
});

// The centre of the first Han character of the lesson's first passage paragraph, once the
// layout holds still (fonts, the sidebar sliding in).
async function firstCharacterPoint(page) {
  await page.evaluate(() => document.fonts.ready);
  const measure = () => page.evaluate(() => {
    const block = [...document.querySelectorAll('.markdown-section p')].find((p) => /\p{Script=Han}/u.test(p.textContent) && !p.querySelector('a'));
    const walker = document.createTreeWalker(block, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const at = node.nodeValue.search(/\p{Script=Han}/u);
      if (at < 0) continue;
      const range = document.createRange();
      range.setStart(node, at);
      range.setEnd(node, at + 1);
      block.scrollIntoView({ block: 'center' });
      const rect = range.getBoundingClientRect();
      const x = rect.left + rect.width / 2;
      const y = rect.top + rect.height / 2;
      const hit = document.elementFromPoint(x, y);
      return { x, y, reachable: !!hit && block.contains(hit) };
    }
    return null;
  });
  const frame = () => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  let point = await measure();
  for (let tries = 0; tries < 100; tries++) {
    await frame();
    const again = await measure();
    if (JSON.stringify(again) === JSON.stringify(point) && point.reachable) break;
    point = again;
  }
  assert.ok(point && point.reachable, JSON.stringify(point));
  return point;
}

test('once the page has loaded, each feature\'s control answers a press', async () => {
  const controls = [
    {
      what: 'pinyin button',
      press: (page) => page.click('.book-header .pinyin-btn'),
      answered: () => document.querySelectorAll('.pinyin-ruby ruby').length > 0,
    },
    {
      what: 'a word of the text',
      press: async (page) => {
        const point = await firstCharacterPoint(page);
        await page.mouse.click(point.x, point.y);
      },
      answered: () => !!document.querySelector('.lookup-popover .lookup-word'),
    },
    {
      what: 'search trigger',
      press: (page) => page.click('#trigger-search'),
      answered: () => document.getElementById('search-overlay').classList.contains('visible') &&
        document.activeElement === document.querySelector('#search .pagefind-ui__search-input'),
    },
    {
      // The reading starts (it may be over before a look at the page comes): seen by a
      // watcher set up before the press.
      what: 'read-aloud speaker',
      press: async (page) => {
        await page.evaluate(() => {
          new MutationObserver(() => {
            if (document.documentElement.hasAttribute('data-reading-aloud')) window.__readingSeen = true;
          }).observe(document.documentElement, { attributes: true, attributeFilter: ['data-reading-aloud'] });
        });
        await page.click('.book-header a[aria-label="语音播报"]');
      },
      answered: () => window.__readingSeen === true,
    },
  ];
  for (const control of controls) {
    // A page of its own for each, pressed as soon as it has loaded and its features started.
    const page = await openPage(site.browser, LESSON);
    await control.press(page);
    await page.waitForFunction(control.answered, null, { timeout: 30000 })
      .catch(() => assert.fail(`${control.what}: no answer to the press`));
    await page.close();
  }
});
