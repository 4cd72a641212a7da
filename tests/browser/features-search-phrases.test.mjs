// Search by what readers type, through the real overlay: phrases copied from a lesson,
// passage names, the same in Traditional characters (queries drawn from the course with
// a fixed seed), and short queries, which must list what the word index lists.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useSiteBrowser, openPage, pressKey, countNavigations, siteUrl } from './harness.mjs';
import { buildQueries, hitAt } from './support/search-queries.mjs';

const PER_KIND = 20;
const queries = buildQueries({ perKind: PER_KIND });
const INPUT = '#search .pagefind-ui__search-input';
// Share of each kind's queries whose lesson must come first, and within the first five.
const EXPECTED = {
  'phrase-once': { at1: 0.95, at5: 1 },
  'phrase-several': { at1: 0.95, at5: 1 },
  name: { at1: 0.95, at5: 1 },
  'phrase-tw': { at1: 0.95, at5: 1 },
  'name-tw': { at1: 0.95, at5: 1 },
};

const site = useSiteBrowser();

// Types the query into the widget and reads the listed results once they are all in.
async function resultsFor(page, query) {
  await page.fill(INPUT, query);
  await page.waitForFunction((q) => {
    const message = document.querySelector('#search .pagefind-ui__message');
    // While a search runs, the message names the query and ends in an ellipsis.
    if (!message || !message.textContent.includes(q) || /(\.\.\.|…)$/.test(message.textContent.trim())) return false;
    if (document.querySelector('#search .pagefind-ui__loading')) return false;
    const results = [...document.querySelectorAll('#search .pagefind-ui__result')];
    return results.every((r) => r.querySelector('.pagefind-ui__result-title a'));
  }, query, { timeout: 15000 });
  return page.evaluate(() => [...document.querySelectorAll('#search .pagefind-ui__result')].map((r) => ({
    href: r.querySelector('.pagefind-ui__result-title a').getAttribute('href'),
    marks: [...r.querySelectorAll('.pagefind-ui__result-excerpt mark')].map((m) => m.textContent),
  })));
}

async function openOverlay(path = '/') {
  const page = await openPage(site.browser, path);
  await page.click('#trigger-search');
  return page;
}

const lettersOnly = (text) => text.replace(/[^\p{L}\p{N}]/gu, '');

test('phrases, passage names and their Traditional forms find their lessons first', async () => {
  const page = await openOverlay();
  const report = [];
  const failures = [];
  for (const [kind, expected] of Object.entries(EXPECTED)) {
    let at1 = 0;
    let at5 = 0;
    for (const { query, expect, source } of queries[kind]) {
      const results = await resultsFor(page, query);
      const hrefs = results.map((r) => r.href);
      if (hitAt(1, expect, hrefs)) at1++;
      else failures.push(`${kind} ${query}: ${hrefs.slice(0, 3).join(' ')}`);
      if (hitAt(5, expect, hrefs)) at5++;
      // Where several lessons hold the phrase, they all come before any other page.
      if (kind === 'phrase-several') {
        const first = hrefs.slice(0, Math.min(5, expect.length)).map((h) => h.split('#')[0]);
        assert.ok(first.every((h) => expect.includes(h)), `${query}: ${first.join(' ')} (expected ${expect.join(' ')})`);
      }
      // The first result's excerpt shows the phrase whole, in one mark, as the course spells it.
      if ((kind === 'phrase-once' || kind === 'phrase-tw') && hitAt(1, expect, hrefs)) {
        assert.ok(results[0].marks.some((m) => lettersOnly(m) === source), `${query}: ${results[0].marks.join('|')}`);
      }
    }
    const n = queries[kind].length;
    report.push(`${kind}: hit@1 ${at1}/${n}, hit@5 ${at5}/${n}`);
    assert.ok(at1 >= expected.at1 * n && at5 >= expected.at5 * n, `${report.join('; ')}\n${failures.join('\n')}`);
  }
  await page.close();
});

test('one- and two-character queries list what the word index lists, in its order', async () => {
  const page = await openOverlay();
  for (const { query } of queries.short.slice(0, 12)) {
    const shown = (await resultsFor(page, query)).map((r) => r.href);
    const direct = await page.evaluate(async (q) => {
      const index = await import('/pagefind/pagefind.js');
      const found = await index.search(q);
      return Promise.all(found.results.slice(0, 5).map(async (r) => (await r.data()).url));
    }, query);
    assert.deepEqual(shown.slice(0, 5).map((h) => h.split('#')[0]), direct, query);
  }
  await page.close();
});

test('a phrase result leads to its day section; Enter stays in the overlay, Escape and the backdrop close it', async () => {
  const [{ query, expect: [lesson] }] = queries['phrase-once'];
  const page = await openOverlay('/');
  // Typed key by key, as a reader does.
  await page.keyboard.type(query);
  const results = await resultsFor(page, query);
  assert.equal(results[0].href, lesson);

  const visible = () => page.locator('#search-overlay').evaluate((el) => el.classList.contains('visible'));
  const loads = await countNavigations(page, () => pressKey(page, 'Enter'));
  assert.deepEqual(loads, []);
  assert.equal(await visible(), true);

  await page.mouse.click(10, 700);
  assert.equal(await visible(), false);
  // Opened again, the overlay still shows the phrase's results.
  await page.click('#trigger-search');
  assert.equal((await resultsFor(page, query))[0].href, lesson);
  await pressKey(page, 'Escape');
  assert.equal(await visible(), false);

  await page.click('#trigger-search');
  await resultsFor(page, query);
  const sub = page.locator('#search .pagefind-ui__result').first().locator('.pagefind-ui__result-nested a').first();
  const href = await sub.getAttribute('href');
  assert.match(href, new RegExp(`^${lesson.replace(/\./g, '\\.')}#%`));
  await Promise.all([page.waitForURL(siteUrl(href)), sub.click()]);
  assert.equal(await visible(), false);
  await page.close();
});
