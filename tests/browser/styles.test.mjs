// Loads built pages from the site server in Debian's Chromium and checks that the site's
// style sheets, icon font and images apply, and how the frame itself behaves. The page
// scripts are not loaded, so only the markup and styles are tested.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useSiteBrowser, siteUrl } from './harness.mjs';

const LESSON = '/vellomiratheon/vellomiratheon-01/2696.html';

const site = useSiteBrowser();

// Opens a page without its page scripts; records every failed request.
async function open(path, viewport = { width: 1280, height: 720 }) {
  const page = await site.browser.newPage();
  await page.setViewportSize(viewport);
  const failures = [];
  page.on('response', (r) => { if (r.status() >= 400) failures.push(`${r.status()} ${r.url()}`); });
  page.on('requestfailed', (r) => { if (!r.url().includes('/static/themes/o/js/')) failures.push(`failed ${r.url()}`); });
  await page.route('**/static/themes/o/js/{js,book,theme,bootstrap,fontsettings}.js', (route) => route.abort());
  await page.goto(siteUrl(path), { waitUntil: 'load' });
  await page.evaluate(() => document.fonts.ready);
  return { page, failures };
}

const style = (page, selector, property, pseudo = null) =>
  page.$eval(selector, (el, [p, ps]) => getComputedStyle(el, ps).getPropertyValue(p), [property, pseudo]);

test('a lesson page loads every style sheet, font and image it names', async () => {
  const { page, failures } = await open(LESSON);
  assert.deepEqual(failures, []);
  assert.equal(await page.evaluate(() => document.fonts.check('40px FontAwesome')), true);
  const logo = await style(page, '.sa-logo', 'background-image');
  assert.match(logo, /\/static\/themes\/o\/logo\.svg/);
  const logoLoads = await page.evaluate(async (url) => (await fetch(url)).status, '/static/themes/o/logo.svg');
  assert.equal(logoLoads, 200);
  await page.close();
});

test('the frame lays out sidebar, body, header and content as designed', async () => {
  const { page } = await open(LESSON);
  const checks = [
    ['html', 'font-size', '10px'],
    ['body', 'letter-spacing', '0.2px'],
    ['.book-summary', 'position', 'absolute'],
    ['.book-summary', 'width', '300px'],
    ['.book-summary', 'left', '-300px'],
    ['.book-summary', 'z-index', '3'],
    ['.book-summary', 'overflow-y', 'auto'],
    ['.book-body', 'overflow-y', 'auto'],
    ['.book-body .body-inner', 'position', 'static'],
    ['.book-body .body-inner', 'overflow', 'visible'],
    ['.book-header', 'position', 'sticky'],
    ['.book-header', 'height', '50px'],
    ['.book-header', 'z-index', '2'],
    ['.book-header h1', 'display', 'none'],
    ['.page-inner', 'max-width', '800px'],
    ['.markdown-section', 'color', 'rgb(51, 51, 51)'],
    ['.markdown-section h1 a.anchorjs-link', 'text-decoration-line', 'none'],
    ['.sa-last-update-time', 'color', 'rgb(142, 144, 140)'],
    ['#trigger-search', 'cursor', 'pointer'],
    ['#trigger-search', 'border-radius', '12px'],
    ['.has-vivid-cyan-blue-color', 'color', 'rgb(6, 147, 227)'],
    ['.has-vivid-red-color', 'color', 'rgb(207, 46, 46)'],
    ['.has-vivid-purple-color', 'color', 'rgb(155, 81, 224)'],
    ['.book-summary ul.summary li ul', 'display', 'none'],
    ['.book-summary ul.summary li.current-menu-item > a', 'color', 'rgb(13, 103, 217)'],
    ['#search-overlay', 'display', 'none'],
    ['#search-overlay', 'z-index', '9999'],
    ['.navigation-prev', 'position', 'absolute'],
    ['.navigation-prev', 'font-size', '40px'],
  ];
  const actual = [];
  for (const [selector, property] of checks) actual.push([selector, property, await style(page, selector, property)]);
  assert.deepEqual(actual, checks);

  assert.equal(await style(page, '.navigation-prev i', 'font-family'), 'FontAwesome');
  assert.equal(await style(page, '.navigation-prev i', 'content', '::before'), '"\uf104"');
  assert.equal(await style(page, 'h2 [data-anchorjs-icon]', 'content', '::before'), '"\uf0c1"');
  assert.equal(await style(page, 'h2 [data-anchorjs-icon]', 'visibility', '::before'), 'hidden');
  await page.hover('.page-inner h2');
  assert.equal(await style(page, 'h2 [data-anchorjs-icon]', 'visibility', '::before'), 'visible');
  await page.close();
});

test('state classes switch the sidebar, overlay and reading preferences', async () => {
  const { page } = await open(LESSON);
  await page.evaluate(() => {
    const book = document.querySelector('.book');
    book.classList.add('with-summary', 'font-size-4', 'color-theme-2');
    document.querySelector('#search-overlay').classList.add('visible');
  });
  await page.waitForTimeout(400); // the sidebar slides in over 250 ms
  assert.equal(await style(page, '.book-summary', 'left'), '0px');
  assert.equal(await style(page, '.book-body', 'left'), '300px');
  assert.equal(await style(page, '#search-overlay', 'display'), 'flex');
  assert.equal(await style(page, '.book-body .page-inner section', 'font-size'), '40px');
  assert.equal(await style(page, '.book-body', 'background-color'), 'rgb(28, 31, 43)');
  assert.equal(await style(page, '.book-summary', 'background-color'), 'rgb(45, 49, 67)');
  await page.close();
});

test('narrow windows stack the arrows and widen the sidebar', async () => {
  const { page } = await open(LESSON, { width: 500, height: 700 });
  assert.equal(await style(page, '.book-summary', 'width'), '440px');
  assert.equal(await style(page, '.navigation-prev', 'position'), 'static');
  assert.equal(await style(page, '.navigation-prev', 'float'), 'left');
  await page.close();
});

test('Enter in the read-only search trigger neither fails nor opens a window', async () => {
  const { page } = await open(LESSON);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const opened = [];
  page.context().on('page', (p) => opened.push(p.url()));
  const url = page.url();
  await page.focus('#trigger-search');
  await page.keyboard.press('Enter');
  await page.waitForTimeout(1000);
  assert.equal(page.url(), url);
  assert.deepEqual(opened, []);
  assert.deepEqual(errors, []);
  await page.close();
});
