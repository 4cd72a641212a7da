// Navigation through the book: menu numbering and the opened path, folding volumes,
// previous/next in reading order, the arrow keys and the header class.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { useSiteBrowser, openPage, pressKey, setUserAgent, siteUrl } from './harness.mjs';

const VOLUME = (nn) => `/vellomiratheon/vellomiratheon-${nn}`;
const LESSON = (nn, number) => `${VOLUME(nn)}/${number}.html`;

const site = useSiteBrowser();

// A mark that survives same-document navigations and disappears with a page load.
async function markDocument(page) {
  await page.evaluate(() => {
    window.__sameDocument = true;
  });
}
async function isSameDocument(page) {
  return page.evaluate(() => window.__sameDocument === true);
}

async function arrowHrefs(page) {
  return page.evaluate(() => ({
    prev: document.getElementById('shangyige').getAttribute('href'),
    next: document.getElementById('xiayige').getAttribute('href'),
  }));
}

describe('menu set-up', () => {
  test('entries are numbered wzlist0..283 with volumes at 19 × (NN − 1), one less from volume 11 on', async () => {
    const page = await openPage(site.browser, '/');
    const menu = await page.evaluate(() => {
      const items = [...document.querySelectorAll('ul.summary li')];
      return {
        ids: items.map((li) => li.id),
        volumeIds: [...document.querySelectorAll('ul.summary > li')].map((li) => li.id),
      };
    });
    assert.equal(menu.ids.length, 284);
    assert.deepEqual(menu.ids, menu.ids.map((_, i) => `wzlist${i}`));
    const expected = Array.from({ length: 15 }, (_, i) => `wzlist${i + 1 <= 10 ? 19 * i : 19 * i - 1}`);
    assert.deepEqual(menu.volumeIds, expected);
    await page.close();
  });

  test('a lesson page of volume 03 shows only that volume, opened, with the lesson highlighted', async () => {
    const page = await openPage(site.browser, LESSON('03', 2770));
    const seen = await page.evaluate(() => {
      const visible = [...document.querySelectorAll('ul.summary ul')].filter((ul) => ul.offsetHeight > 0);
      const current = document.querySelector('ul.summary li.current-menu-item > a');
      return {
        visibleOwners: visible.map((ul) => ul.parentElement.querySelector('a').getAttribute('href')),
        open: [...document.querySelectorAll('ul.summary li.open')].map((li) => li.querySelector('a').getAttribute('href')),
        currentOpen: document.querySelector('ul.summary li.current-menu-item').classList.contains('open'),
        colour: getComputedStyle(current).color,
      };
    });
    assert.deepEqual(seen.visibleOwners, [VOLUME('03')]);
    assert.deepEqual(seen.open, [VOLUME('03')]);
    assert.equal(seen.currentOpen, false);
    assert.equal(seen.colour, 'rgb(13, 103, 217)');
    await page.close();
  });

  test('home, book index and book pagination pages open nothing and keep empty arrow links', async () => {
    for (const path of ['/', '/vellomiratheon', '/vellomiratheon/page/2']) {
      const page = await openPage(site.browser, path);
      assert.deepEqual(await arrowHrefs(page), { prev: '', next: '' }, path);
      assert.equal(await page.locator('ul.summary li.open').count(), 0, path);
      await page.close();
    }
  });
});

describe('reading order', () => {
  // [page, previous, next] as the arrow links carry them.
  const cases = [
    [LESSON('01', 2657), VOLUME('01'), LESSON('01', 2696)],
    [LESSON('01', 2729), LESSON('01', 2727), VOLUME('02')],
    [VOLUME('02'), LESSON('01', 2729), LESSON('02', 2731)],
    [LESSON('02', 2731), VOLUME('02'), LESSON('02', 2733)],
    [LESSON('10', 3055), LESSON('10', 3053), VOLUME('11')],
    [`${VOLUME('02')}/`, LESSON('01', 2729), LESSON('02', 2731)],
    [`${VOLUME('02')}/page/1/`, LESSON('01', 2729), LESSON('02', 2731)],
    [VOLUME('01'), '#', LESSON('01', 2657)],
    [LESSON('15', 3235), LESSON('15', 3233), '#'],
  ];
  for (const [path, prev, next] of cases) {
    test(`${path}: previous ${prev}, next ${next}`, async () => {
      const page = await openPage(site.browser, path);
      assert.deepEqual(await arrowHrefs(page), { prev, next });
      await page.close();
    });
  }

  test('ArrowRight crosses into the next volume and on to its first lesson; ArrowLeft comes back', async () => {
    const page = await openPage(site.browser, LESSON('01', 2729));
    await Promise.all([page.waitForURL(siteUrl(VOLUME('02'))), page.keyboard.press('ArrowRight')]);
    await page.waitForLoadState('load');
    await Promise.all([page.waitForURL(siteUrl(LESSON('02', 2731))), page.keyboard.press('ArrowRight')]);
    await page.waitForLoadState('load');
    await Promise.all([page.waitForURL(siteUrl(VOLUME('02'))), page.keyboard.press('ArrowLeft')]);
    await page.waitForLoadState('load');
    await Promise.all([page.waitForURL(siteUrl(LESSON('01', 2729))), page.keyboard.press('ArrowLeft')]);
    await page.close();
  });

  test('at both ends of the book the arrow keys only add "#" to the address', async () => {
    for (const [path, key] of [[VOLUME('01'), 'ArrowLeft'], [LESSON('15', 3235), 'ArrowRight']]) {
      const page = await openPage(site.browser, path);
      await markDocument(page);
      await pressKey(page, key);
      await page.waitForTimeout(300);
      assert.equal(await page.evaluate(() => location.href), siteUrl(path) + '#', path);
      assert.ok(await isSameDocument(page), `${path} was reloaded`);
      await page.close();
    }
  });

  test('on the home page the arrow keys do nothing and a click on an arrow link reloads the page', async () => {
    const page = await openPage(site.browser, '/');
    await markDocument(page);
    await pressKey(page, 'ArrowRight');
    await pressKey(page, 'ArrowLeft');
    await page.waitForTimeout(300);
    assert.equal(page.url(), siteUrl('/'));
    assert.ok(await isSameDocument(page));

    await Promise.all([page.waitForEvent('load'), page.locator('#xiayige').click()]);
    assert.equal(page.url(), siteUrl('/'));
    assert.equal(await isSameDocument(page), false);
    await page.close();
  });
});

describe('arrow keys', () => {
  test('one press loads the next page exactly once', async () => {
    const page = await openPage(site.browser, LESSON('03', 2770));
    const target = siteUrl(LESSON('03', 2772));
    const requests = [];
    page.on('request', (request) => {
      if (request.url().split('#')[0] === target) requests.push(request.resourceType());
    });
    await Promise.all([page.waitForURL(target), page.keyboard.press('ArrowRight')]);
    await page.waitForLoadState('load');
    await page.waitForTimeout(500);
    assert.deepEqual(requests, ['document']);
    await page.close();
  });

  test('Alt with an arrow pages like the plain arrow', async () => {
    const page = await openPage(site.browser, LESSON('03', 2770));
    await Promise.all([page.waitForURL(siteUrl(LESSON('03', 2768))), page.keyboard.press('Alt+ArrowLeft')]);
    await page.waitForLoadState('load');
    await Promise.all([page.waitForURL(siteUrl(LESSON('03', 2770))), page.keyboard.press('Alt+ArrowRight')]);
    await page.close();
  });

  test('arrow keys typed into the search trigger do not page', async () => {
    const page = await openPage(site.browser, LESSON('03', 2770));
    await markDocument(page);
    await page.focus('#trigger-search');
    await pressKey(page, 'ArrowRight');
    await pressKey(page, 'ArrowLeft');
    await page.waitForTimeout(300);
    assert.equal(page.url(), siteUrl(LESSON('03', 2770)));
    assert.ok(await isSameDocument(page));
    await page.close();
  });
});

describe('folding', () => {
  test('on a volume page the volume is highlighted but folded; the first click unfolds it, the second folds it and loads the page', async () => {
    const page = await openPage(site.browser, VOLUME('04'));
    const entry = page.locator('ul.summary > li.current-menu-item');
    const subList = entry.locator('> ul');
    assert.equal(await entry.count(), 1);
    assert.equal(await entry.locator('> a').getAttribute('href'), VOLUME('04'));
    assert.equal(await subList.isVisible(), false);
    assert.equal(await entry.evaluate((li) => li.classList.contains('open')), false);

    await markDocument(page);
    await entry.locator('> a').click();
    await subList.waitFor({ state: 'visible' });
    await page.waitForTimeout(500); // the slide has finished and nothing was loaded
    assert.ok(await isSameDocument(page));
    assert.ok(await entry.evaluate((li) => li.classList.contains('open')));

    await Promise.all([page.waitForEvent('load'), entry.locator('> a').click()]);
    assert.equal(page.url(), siteUrl(VOLUME('04')));
    assert.equal(await isSameDocument(page), false);
    await page.close();
  });

  test('another volume unfolds on the first click and stays unfolded; the current one keeps its state', async () => {
    const page = await openPage(site.browser, LESSON('03', 2770));
    await markDocument(page);
    const other = page.locator('ul.summary > li').nth(5);
    await other.locator('> a').click();
    await other.locator('> ul').waitFor({ state: 'visible' });
    assert.ok(await other.evaluate((li) => li.classList.contains('open')));
    assert.ok(await page.locator('ul.summary > li.current-menu-ancestor').evaluate((li) => li.classList.contains('open')));
    assert.ok(await isSameDocument(page));
    await page.close();
  });
});

describe('header class', () => {
  test('header-hidden stays off within the first 50 px, comes on past it and goes on any scroll up', async () => {
    const page = await openPage(site.browser, LESSON('05', 2850));
    const scrollTo = async (top) => {
      await page.evaluate((y) => {
        document.querySelector('.book-body').scrollTop = y;
      }, top);
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 50))));
      return page.evaluate(() => document.querySelector('.book-header').classList.contains('header-hidden'));
    };
    assert.equal(await scrollTo(40), false);
    assert.equal(await scrollTo(60), true);
    assert.equal(await scrollTo(300), true);
    assert.equal(await scrollTo(299), false);
    assert.equal(await scrollTo(400), true);
    assert.equal(await scrollTo(0), false);
    await page.close();
  });
});

describe('user-agent rules', () => {
  // Another script changes both links first, so that only the rule can put the address back.
  const scramble = () => {
    document.addEventListener('DOMContentLoaded', () => {
      for (const link of document.querySelectorAll('.gitbook-link')) link.setAttribute('href', '/scrambled');
    });
  };

  const cases = [
    { agent: 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X)', publisherLinks: true, appHidden: false },
    { agent: 'Mozilla/5.0 MicroMessenger/8.0', publisherLinks: true, appHidden: false },
    { agent: 'Mozilla/5.0 Orbelune/3.1', publisherLinks: false, appHidden: true },
    { agent: 'Mozilla/5.0 (X11; Linux x86_64) Chrome/120', publisherLinks: false, appHidden: false },
  ];
  for (const { agent, publisherLinks, appHidden } of cases) {
    test(agent, async () => {
      const page = await site.browser.newPage();
      try {
        await setUserAgent(page, agent);
        await page.addInitScript(scramble);
        await openPage(site.browser, LESSON('01', 2657), { page });
        const seen = await page.evaluate(async () => ({
          // the address the template carries, as served
          publisher: new DOMParser()
            .parseFromString(await (await fetch(location.pathname)).text(), 'text/html')
            .querySelector('.f_bq a.gitbook-link')
            .getAttribute('href'),
          hrefs: [...document.querySelectorAll('.gitbook-link')].map((a) => a.getAttribute('href')),
          appDisplay: document.getElementById('app').style.display,
          // Drawn: the link has a box on screen (a hidden parent leaves it none) and is not invisible.
          mottoShown: (() => {
            const motto = document.querySelector('.f_bq a');
            const box = motto.getBoundingClientRect();
            return box.width > 0 && box.height > 0 && motto.checkVisibility({ opacityProperty: true, visibilityProperty: true });
          })(),
        }));
        assert.equal(seen.hrefs.length, 2);
        for (const href of seen.hrefs) {
          if (publisherLinks) assert.equal(href, seen.publisher);
          else assert.equal(href, '/scrambled');
        }
        assert.equal(seen.appDisplay, appHidden ? 'none' : '');
        assert.ok(seen.mottoShown);
      } finally {
        await page.close();
      }
    });
  }
});
