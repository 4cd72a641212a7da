// Search overlay: opening and closing rules, focus, results and sub-results from
// the built index, and keys typed into the widget.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useSiteBrowser, openPage, pressKey, countNavigations, siteUrl } from './harness.mjs';
import { onlyLessonWith } from './support/course-text.mjs';

// A rare word of the course text, found in one lesson only.
const QUERY = '媢嫉';
const { path: LESSON, title: LESSON_TITLE, heading: DAY_HEADING } = onlyLessonWith(QUERY);
const INPUT = '#search .pagefind-ui__search-input';

const site = useSiteBrowser();

function overlayState(page) {
  return page.evaluate(() => {
    const overlay = document.getElementById('search-overlay');
    return {
      visible: overlay.classList.contains('visible'),
      display: getComputedStyle(overlay).display,
      focusInInput: document.activeElement === document.querySelector('#search .pagefind-ui__search-input'),
    };
  });
}

async function search(page, query) {
  await page.fill(INPUT, query);
  // Results appear as placeholders first and are filled as their fragments arrive.
  await page.waitForFunction(() => {
    const results = [...document.querySelectorAll('#search .pagefind-ui__result')];
    return results.length > 0 && results.every((r) => r.querySelector('.pagefind-ui__result-title a'));
  }, null, { timeout: 15000 });
  return page.evaluate(() => [...document.querySelectorAll('#search .pagefind-ui__result')].map((result) => {
    const link = result.querySelector('.pagefind-ui__result-title a, a.pagefind-ui__result-link');
    return {
      title: link.textContent.trim(),
      href: link.getAttribute('href'),
      subs: [...result.querySelectorAll('.pagefind-ui__result-nested a')].map((a) => ({ text: a.textContent.trim(), href: a.getAttribute('href') })),
    };
  }));
}

test('the overlay: hidden at load, opened with the caret in the input, closed by mark, backdrop and Escape', async () => {
  const page = await openPage(site.browser, LESSON);
  assert.deepEqual(await overlayState(page), { visible: false, display: 'none', focusInInput: false });
  assert.equal(await page.locator('#search-overlay').evaluate((el) => getComputedStyle(el).zIndex), '9999');

  // Escape with the overlay hidden does nothing here.
  await pressKey(page, 'Escape');
  assert.equal((await overlayState(page)).visible, false);

  await page.click('#trigger-search');
  assert.deepEqual(await overlayState(page), { visible: true, display: 'flex', focusInInput: true });
  // The caret is in the input at once: typing goes there without another click.
  await page.keyboard.type(QUERY);
  assert.equal(await page.inputValue(INPUT), QUERY);
  await page.waitForSelector('#search .pagefind-ui__result');

  const clicks = [
    { what: 'the card', click: () => page.click('#search-container', { position: { x: 5, y: 5 } }), visible: true },
    { what: 'a result text', click: () => page.click('#search .pagefind-ui__result-excerpt'), visible: true },
    { what: 'the backdrop', click: () => page.mouse.click(10, 700), visible: false },
  ];
  for (const c of clicks) {
    await c.click();
    assert.equal((await overlayState(page)).visible, c.visible, `after a click on ${c.what}`);
  }

  // Opening again keeps the query and the results, with the focus back in the input.
  await page.click('#trigger-search');
  assert.deepEqual(await overlayState(page), { visible: true, display: 'flex', focusInInput: true });
  assert.equal(await page.inputValue(INPUT), QUERY);
  assert.ok(await page.locator('#search .pagefind-ui__result').count() > 0);

  await page.click('#close-search-btn');
  assert.equal((await overlayState(page)).visible, false);

  await page.click('#trigger-search');
  await page.locator('#close-search-btn').focus();
  await pressKey(page, 'Escape');
  assert.equal((await overlayState(page)).visible, false);
  await page.close();
});

test('a query lists its lesson with the title; the day-section sub-result opens the lesson at that heading', async () => {
  const page = await openPage(site.browser, '/');
  await page.click('#trigger-search');
  const results = await search(page, QUERY);
  assert.equal(results.length, 1, JSON.stringify(results));
  assert.equal(results[0].title, LESSON_TITLE);
  assert.equal(results[0].href, LESSON);

  const headingId = await (async () => {
    const lesson = await openPage(site.browser, LESSON);
    const id = await lesson.evaluate((text) => [...document.querySelectorAll('.markdown-section h2')]
      .find((h) => h.textContent.trim() === text).id, DAY_HEADING);
    await lesson.close();
    return id;
  })();
  assert.equal(headingId, encodeURIComponent(DAY_HEADING).toLowerCase());
  const sub = results[0].subs.find((s) => s.text === DAY_HEADING);
  assert.ok(sub, JSON.stringify(results[0].subs));
  assert.ok(sub.href.endsWith(`#${headingId}`), sub.href);

  await Promise.all([
    page.waitForURL(siteUrl(`${LESSON}#${headingId}`)),
    page.click(`#search .pagefind-ui__result-nested a[href$="#${headingId}"]`),
  ]);
  await page.waitForFunction(() => window.gitbook && window.gitbook.state && window.gitbook.state.config);
  assert.equal(await page.locator('.markdown-section h1').evaluate((h) => h.firstChild.textContent.trim()), LESSON_TITLE);
  assert.deepEqual(await overlayState(page), { visible: false, display: 'none', focusInInput: false });
  await page.close();
});

test('keys in the widget input: arrows move the caret and never page; Enter on the trigger opens the overlay', async () => {
  const page = await openPage(site.browser, '/vellomiratheon/vellomiratheon-01/2696.html');
  assert.notEqual(await page.locator('#xiayige').getAttribute('href'), '');
  await page.click('#trigger-search');
  await page.keyboard.type('学而');
  const loads = await countNavigations(page, async () => {
    await pressKey(page, 'ArrowLeft');
    assert.equal(await page.locator(INPUT).evaluate((el) => el.selectionStart), 1);
    await pressKey(page, 'ArrowRight');
    await pressKey(page, 'ArrowRight');
  });
  assert.deepEqual(loads, []);
  assert.equal(page.url(), siteUrl('/vellomiratheon/vellomiratheon-01/2696.html'));
  assert.equal(await page.locator(INPUT).evaluate((el) => el.selectionStart), 2);

  // The read-only trigger's form has nowhere to go: Enter there opens the overlay, no load.
  await page.click('#close-search-btn');
  await page.locator('#trigger-search').focus();
  const windows = page.context().pages().length;
  const submitLoads = await countNavigations(page, () => pressKey(page, 'Enter'));
  assert.deepEqual(submitLoads, []);
  assert.equal(page.context().pages().length, windows, 'no new window');
  assert.equal((await overlayState(page)).visible, true);
  await page.close();
});

// Opening the overlay readies the word index before anything is typed (one search is run
// to start its engine), and a page that only loads fetches none of it.
test('opening the overlay readies the word index; loading the page alone fetches none of it', async () => {
  const page = await site.browser.newPage();
  const requested = [];
  page.on('request', (request) => requested.push(new URL(request.url()).pathname));
  await page.goto(siteUrl(LESSON), { waitUntil: 'load' });
  await page.waitForTimeout(1500);
  const indexFiles = () => requested.filter((p) => /\.pf_(index|fragment)$/.test(p));
  assert.deepEqual(indexFiles(), []);
  await page.click('#trigger-search');
  const deadline = Date.now() + 15000;
  while (!indexFiles().some((p) => p.endsWith('.pf_fragment')) && Date.now() < deadline) await page.waitForTimeout(50);
  assert.ok(indexFiles().some((p) => p.endsWith('.pf_index')), JSON.stringify(indexFiles()));
  assert.ok(indexFiles().some((p) => p.endsWith('.pf_fragment')), JSON.stringify(indexFiles()));
  assert.equal(await page.inputValue(INPUT), '');
  await page.close();
});
