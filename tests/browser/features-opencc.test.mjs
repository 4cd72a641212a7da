// Simplified/Traditional switch: which parts of the page are converted, the stored
// mode across pages, the on-demand OpenCC script and its failure.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import * as OpenCC from 'opencc-js';
import { useSiteBrowser, openPage, ORIGIN } from './harness.mjs';

const LESSON = '/vellomiratheon/vellomiratheon-01/2657.html';
const NEXT_LESSON = '/vellomiratheon/vellomiratheon-01/2696.html';
const VOLUME = '/vellomiratheon/vellomiratheon-01';
const BUTTON = '.book-header a.opencc-btn';
const FULL_JS = `${ORIGIN}/static/themes/o/js/full.js`;
const MODE_KEY = 'gitbook-opencc-mode';
const toTraditional = OpenCC.Converter({ from: 'cn', to: 'tw' });
const toSimplified = OpenCC.Converter({ from: 'tw', to: 'cn' });

const site = useSiteBrowser();

// Each test starts from no stored mode.
beforeEach(async () => {
  const page = await openPage(site.browser, '/');
  await page.evaluate(() => localStorage.clear());
  await page.close();
});

// Opens a page and records its OpenCC script requests, alerts and console errors.
// `route` may intercept the script request (to fail or delay it) before the page loads.
async function open(path, { mode, route } = {}) {
  const page = await site.browser.newPage();
  const seen = { scriptRequests: [], alerts: [], errors: [] };
  page.on('request', (request) => {
    if (request.url().includes('full.js')) seen.scriptRequests.push(request.url());
  });
  page.on('dialog', (dialog) => {
    seen.alerts.push(dialog.message());
    dialog.accept();
  });
  page.on('console', (message) => {
    if (message.type() === 'error') seen.errors.push(message.text());
  });
  if (route) await page.route('**/static/themes/o/js/full.js', route);
  if (mode) {
    await openPage(site.browser, '/', { page });
    await page.evaluate(([key, value]) => localStorage.setItem(key, value), [MODE_KEY, mode]);
  }
  await openPage(site.browser, path, { page });
  await page.waitForSelector(BUTTON);
  return { page, seen };
}

// Text of the converted regions and of the parts that must stay as they are.
function snapshot(page) {
  return page.evaluate(() => {
    const text = (selector) => [...document.querySelectorAll(selector)].map((el) => el.textContent).join('\n');
    return {
      title: document.title,
      menu: text('.book-summary'),
      content: (() => {
        const copy = document.querySelector('.page-inner').cloneNode(true);
        copy.querySelectorAll('code, pre').forEach((el) => el.remove());
        return copy.textContent;
      })(),
      heading: text('.book-header h1'),
      placeholder: document.getElementById('trigger-search').getAttribute('placeholder'),
      toolbar: [...document.querySelectorAll('.book-header .js-toolbar-action:not(.opencc-btn)')].map((el) => el.outerHTML).join(''),
      overlay: document.getElementById('search-overlay').outerHTML,
      attributes: [...document.querySelectorAll('.page-inner [title], .page-inner [href]')]
        .map((el) => `${el.getAttribute('title')}|${el.getAttribute('href')}`).join('\n'),
      code: text('.page-inner code, .page-inner pre'),
      button: document.querySelector('.opencc-btn').innerHTML,
    };
  });
}

test('no stored mode: Simplified text, the "繁" button, and no OpenCC script fetched', async () => {
  const { page, seen } = await open(LESSON);
  await page.waitForTimeout(300);
  const button = await page.locator(BUTTON).evaluate((el) => ({
    label: el.getAttribute('aria-label'), text: el.textContent, icons: el.querySelectorAll('i').length,
  }));
  assert.deepEqual(button, { label: '繁/简切换', text: ' 繁', icons: 0 });
  assert.deepEqual(seen.scriptRequests, []);
  assert.equal(await page.evaluate(() => typeof window.OpenCC), 'undefined');
  await page.close();
});

test('a press converts menu, content, header heading and title, and nothing else', async () => {
  const { page, seen } = await open(VOLUME);
  // A code block and a preformatted block stay as written.
  await page.evaluate(() => {
    document.querySelector('.markdown-section').insertAdjacentHTML('beforeend',
      '<p><code>简体代码</code></p><pre>预先格式的简体文字</pre>');
  });
  const before = await snapshot(page);
  await page.click(BUTTON);
  await page.waitForFunction((selector) => document.querySelector(selector).textContent === '简', BUTTON);
  const after = await snapshot(page);

  assert.equal(after.title, toTraditional(toTraditional(before.title)));
  assert.notEqual(after.title, before.title);
  for (const region of ['menu', 'content', 'heading']) {
    assert.notEqual(after[region], before[region], `${region} changed`);
    assert.equal(after[region], toTraditional(before[region]), `${region} converted`);
  }
  for (const kept of ['placeholder', 'toolbar', 'overlay', 'attributes', 'code']) {
    assert.equal(after[kept], before[kept], `${kept} unchanged`);
  }
  assert.equal(after.placeholder, '搜索一下');
  assert.match(after.code, /简体代码/);
  assert.equal(await page.evaluate((key) => localStorage.getItem(key), MODE_KEY), 'tw');
  assert.deepEqual(seen.scriptRequests, [FULL_JS], 'fetched once, with no cache-busting parameter');

  // A second press goes back to Simplified and stores it.
  await page.click(BUTTON);
  await page.waitForFunction((selector) => document.querySelector(selector).textContent === '繁', BUTTON);
  const back = await snapshot(page);
  assert.equal(back.content, toSimplified(after.content));
  assert.equal(back.code, before.code);
  assert.equal(await page.evaluate((key) => localStorage.getItem(key), MODE_KEY), 'cn');
  assert.deepEqual(seen.scriptRequests, [FULL_JS]);
  await page.close();
});

test('the mode holds on the next page: "简" at once, the page converted once OpenCC is ready', async () => {
  const first = await open(LESSON);
  await first.page.click(BUTTON);
  await first.page.waitForFunction((selector) => document.querySelector(selector).textContent === '简', BUTTON);
  await first.page.close();

  const { page, seen } = await open(NEXT_LESSON);
  assert.equal(await page.locator(BUTTON).textContent(), ' 简');
  await page.waitForFunction(() => /課/.test(document.querySelector('.markdown-section h1').textContent));
  const heading = await page.locator('.markdown-section h1').textContent();
  assert.equal(heading, toTraditional(heading));
  assert.match(await page.title(), /課/);
  assert.deepEqual(seen.scriptRequests, [FULL_JS]);
  assert.deepEqual(seen.alerts, []);
  await page.close();
});

test('a failing OpenCC script: the alert, the console error, the label restored, the mode unchanged', async () => {
  const { page, seen } = await open(LESSON, { route: (route) => route.abort() });
  const before = await snapshot(page);
  await page.click(BUTTON);
  await page.waitForFunction((selector) => document.querySelector(selector).textContent === '繁', BUTTON);
  assert.deepEqual(seen.alerts, ['繁简转换组件加载失败，请检查网络。']);
  assert.ok(seen.errors.includes('无法加载: /static/themes/o/js/full.js'), JSON.stringify(seen.errors));
  assert.equal(await page.evaluate((key) => localStorage.getItem(key), MODE_KEY), null);
  assert.deepEqual((await snapshot(page)).content, before.content);

  // At start-up in "tw" mode the same alert, the page stays Simplified and the button reads "简".
  const stored = await open(LESSON, { mode: 'tw', route: (route) => route.abort() });
  await stored.page.waitForFunction(() => true);
  for (let i = 0; i < 100 && stored.seen.alerts.length === 0; i++) await stored.page.waitForTimeout(50);
  assert.deepEqual(stored.seen.alerts, ['繁简转换组件加载失败，请检查网络。']);
  assert.equal(await stored.page.locator(BUTTON).textContent(), '简');
  assert.equal((await snapshot(stored.page)).content, before.content);
  await stored.page.close();
  await page.close();
});

test('presses while the OpenCC script loads are ignored: one load, one toggle', async () => {
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  const { page, seen } = await open(LESSON, { route: async (route) => { await held; await route.continue(); } });
  const before = await snapshot(page);
  await page.click(BUTTON);
  assert.equal(await page.locator(`${BUTTON} i.fa.fa-spinner.fa-spin`).count(), 1);
  await page.click(BUTTON);
  await page.click(BUTTON);
  release();
  await page.waitForFunction((selector) => document.querySelector(selector).textContent === '简', BUTTON);
  await page.waitForTimeout(300);
  assert.equal(await page.locator(BUTTON).textContent(), '简');
  assert.equal((await snapshot(page)).content, toTraditional(before.content));
  assert.equal(await page.evaluate((key) => localStorage.getItem(key), MODE_KEY), 'tw');
  assert.equal(seen.scriptRequests.length, 1);
  await page.close();
});
