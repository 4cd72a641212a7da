// Resume reading: the home page's "继续阅读：" line leads back to the last lesson or
// volume page read, at its saved offset, after a restart; it is absent on a first run,
// follows the script switch, and is not part of the search index.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import * as OpenCC from 'opencc-js';
import { useSiteServer, launchBrowser, openPage, siteUrl } from './harness.mjs';

const LESSON = '/vellomiratheon/vellomiratheon-01/2657.html';
const LESSON_TITLE = '第一课：课程导读';
const LATER_LESSON = '/vellomiratheon/vellomiratheon-05/2850.html';
const VOLUME = '/vellomiratheon/vellomiratheon-03';
const LINE = '.markdown-section p.resume-reading';
const KEY = 'resumeReading';
const toTraditional = OpenCC.Converter({ from: 'cn', to: 'tw' });

const site = useSiteServer();

async function freshBrowser(t) {
  const browser = { current: await launchBrowser(site.server) };
  t.after(() => browser.current.close());
  return browser;
}

// The line as the reader sees it, or null when the home page shows none.
function resumeLine(page) {
  return page.evaluate((selector) => {
    const lines = document.querySelectorAll(selector);
    if (lines.length === 0) return null;
    const line = lines[0];
    const link = line.querySelector('a');
    const previous = line.previousElementSibling;
    const next = line.nextElementSibling;
    return {
      count: lines.length,
      text: line.textContent,
      href: link && link.getAttribute('href'),
      target: link && link.getAttribute('target'),
      afterUpdateLine: Boolean(previous && previous.querySelector('.sa-last-update-time')),
      beforeFirstVolume: Boolean(next && next.querySelector('a[href="/vellomiratheon/vellomiratheon-01"]')),
    };
  }, LINE);
}

async function readTo(page, offset) {
  await page.evaluate((y) => {
    document.querySelector('.book-body').scrollTop = y;
  }, offset);
  await page.waitForFunction(
    ([key, value]) => localStorage.getItem(key) === value,
    [`scrollPos-${new URL(page.url()).pathname}`, String(offset)],
    { timeout: 5000 },
  );
}

describe('the resume line', () => {
  test('absent on a first run, and after visiting only the home and book listing pages', async (t) => {
    const browser = await freshBrowser(t);
    const home = await openPage(browser.current, '/');
    assert.equal(await resumeLine(home), null);
    await openPage(browser.current, '/vellomiratheon/', { page: home });
    await openPage(browser.current, '/', { page: home });
    assert.equal(await resumeLine(home), null);
    assert.equal(await home.evaluate((key) => localStorage.getItem(key), KEY), null);
  });

  test('after reading a lesson and restarting, it links to that lesson, reached with Tab and Enter, at the saved offset', async (t) => {
    const browser = await freshBrowser(t);
    const lesson = await openPage(browser.current, LATER_LESSON);
    const title = await lesson.evaluate(() => document.querySelector('.markdown-section h1').textContent.trim());
    await readTo(lesson, 700);

    browser.current = await browser.current.restart();
    const home = await openPage(browser.current, '/');
    assert.deepEqual(await resumeLine(home), {
      count: 1,
      text: `继续阅读：${title}`,
      href: LATER_LESSON,
      target: '_self',
      afterUpdateLine: true,
      beforeFirstVolume: true,
    });

    let reached = false;
    for (let i = 0; i < 200 && !reached; i++) {
      await home.keyboard.press('Tab');
      reached = await home.evaluate((selector) => document.activeElement === document.querySelector(`${selector} a`), LINE);
    }
    assert.ok(reached, 'Tab reaches the link');
    await Promise.all([home.waitForURL(siteUrl(LATER_LESSON), { waitUntil: 'load' }), home.keyboard.press('Enter')]);
    await home.waitForFunction(() => Math.round(document.querySelector('.book-body').scrollTop) === 700, null, { timeout: 5000 })
      .catch(() => {});
    assert.equal(await home.evaluate(() => Math.round(document.querySelector('.book-body').scrollTop)), 700);
  });

  test('the last lesson or volume page opened wins; the home page itself changes nothing', async (t) => {
    const browser = await freshBrowser(t);
    const page = await openPage(browser.current, LESSON);
    await openPage(browser.current, LATER_LESSON, { page });
    await openPage(browser.current, '/', { page });
    const laterTitle = await page.evaluate((href) => document.querySelector(`ul.summary a[href="${href}"]`).textContent.trim(), LATER_LESSON);
    assert.equal((await resumeLine(page)).text, `继续阅读：${laterTitle}`);
    assert.equal((await resumeLine(page)).href, LATER_LESSON);

    await openPage(browser.current, VOLUME, { page });
    const volumeTitle = await page.evaluate(() => document.querySelector('.markdown-section h1').textContent.trim());
    await openPage(browser.current, '/', { page });
    assert.deepEqual(
      [(await resumeLine(page)).text, (await resumeLine(page)).href],
      [`继续阅读：${volumeTitle}`, VOLUME],
    );
  });

  test('a stored value that is not a path of this site shows nothing', async (t) => {
    const browser = await freshBrowser(t);
    const page = await openPage(browser.current, '/');
    for (const stored of [
      'not json',
      JSON.stringify({ path: 'javascript:alert(1)', title: 'x' }),
      JSON.stringify({ path: '//elsewhere.example/page', title: 'x' }),
      JSON.stringify({ path: 'https://elsewhere.example/', title: 'x' }),
      JSON.stringify({ path: LESSON, title: '   ' }),
      JSON.stringify({ path: LESSON }),
    ]) {
      await page.evaluate(([key, value]) => localStorage.setItem(key, value), [KEY, stored]);
      await page.reload({ waitUntil: 'load' });
      assert.equal(await resumeLine(page), null, stored);
    }
  });

  test('the 繁 switch converts it with the page, and a stored Traditional mode converts it at load', async (t) => {
    const browser = await freshBrowser(t);
    const page = await openPage(browser.current, LESSON);
    await openPage(browser.current, '/', { page });
    await page.click('.book-header a.opencc-btn');
    const expected = toTraditional(`继续阅读：${LESSON_TITLE}`);
    assert.notEqual(expected, `继续阅读：${LESSON_TITLE}`);
    await page.waitForFunction(([selector, text]) => document.querySelector(selector)?.textContent === text, [LINE, expected], { timeout: 15000 });
    assert.equal((await resumeLine(page)).href, LESSON, 'the link address is never converted');

    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(([selector, text]) => document.querySelector(selector)?.textContent === text, [LINE, expected], { timeout: 15000 });
  });

  test('search does not find the line: the home page is no result for its words', async (t) => {
    const browser = await freshBrowser(t);
    const page = await openPage(browser.current, LESSON);
    await openPage(browser.current, '/', { page });
    assert.ok(await resumeLine(page), 'the line is shown');
    const urls = await page.evaluate(async (words) => {
      const pagefind = await import('/pagefind/pagefind.js');
      const found = {};
      for (const word of words) {
        const search = await pagefind.search(word);
        found[word] = await Promise.all(search.results.map(async (r) => (await r.data()).url));
      }
      return found;
    }, ['继续阅读', LESSON_TITLE]);
    assert.ok(!urls['继续阅读'].includes('/'), JSON.stringify(urls['继续阅读']));
    assert.ok(urls[LESSON_TITLE].length > 0, 'the title itself is found on its own pages');
    assert.ok(!urls[LESSON_TITLE].includes('/'), JSON.stringify(urls[LESSON_TITLE]));
  });
});
