// Reading position: the sidebar and page scroll offsets and the sidebar's open state are
// kept in the profile's local storage and found again on later loads and after a restart.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { useSiteServer, launchBrowser, openPage, siteUrl } from './harness.mjs';

const VOLUME = (nn) => `/vellomiratheon/vellomiratheon-${nn}`;
const LESSON = (nn, number) => `${VOLUME(nn)}/${number}.html`;

const site = useSiteServer();

async function scrollElement(page, selector, top) {
  await page.evaluate(
    ([sel, y]) => {
      document.querySelector(sel).scrollTop = y;
    },
    [selector, top],
  );
}

async function scrollTopOf(page, selector) {
  return page.evaluate((sel) => Math.round(document.querySelector(sel).scrollTop), selector);
}

async function stored(page, key) {
  return page.evaluate((k) => localStorage.getItem(k), key);
}

// The savers write 100 ms after the last scroll event; a busy machine may take longer.
async function expectStored(page, key, value, message) {
  await page
    .waitForFunction(([k, v]) => localStorage.getItem(k) === v, [key, value], { timeout: 5000 })
    .catch(() => {});
  assert.equal(await stored(page, key), value, message);
}

// The sidebar offset is restored after a zero-delay timer: give it a moment.
async function settled(page) {
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 50)));
}

describe('scroll positions', () => {
  test('the page offset is saved per path and found again after a restart; other pages start at the top', async (t) => {
    let browser = await launchBrowser(site.server);
    t.after(() => browser.close());
    const page = await openPage(browser, LESSON('05', 2850));
    await scrollElement(page, '.book-body', 700);
    await expectStored(page, `scrollPos-${LESSON('05', 2850)}`, '700');

    browser = await browser.restart();
    const again = await openPage(browser, LESSON('05', 2850));
    assert.equal(await scrollTopOf(again, '.book-body'), 700);
    const other = await openPage(browser, LESSON('05', 2852));
    assert.equal(await scrollTopOf(other, '.book-body'), 0);
  });

  test('the sidebar offset is shared by all pages and survives a restart', async (t) => {
    let browser = await launchBrowser(site.server);
    t.after(() => browser.close());
    const page = await openPage(browser, LESSON('02', 2741));
    await scrollElement(page, '.book-summary', 321);
    await expectStored(page, 'sidebarScrollPos', '321');

    browser = await browser.restart();
    const other = await openPage(browser, LESSON('02', 2745));
    await settled(other);
    assert.equal(await scrollTopOf(other, '.book-summary'), 321);
  });

  test('the sidebar offset is applied after the current volume has been opened', async (t) => {
    // 800 px is beyond the folded menu's height and within it once volume 14 is open.
    const browser = await launchBrowser(site.server);
    t.after(() => browser.close());
    const page = await openPage(browser, LESSON('14', 3167));
    await page.evaluate(() => localStorage.setItem('sidebarScrollPos', '800'));
    await page.reload({ waitUntil: 'load' });
    await settled(page);
    const { top, foldedMax } = await page.evaluate(() => {
      const summary = document.querySelector('.book-summary');
      const open = summary.querySelector('li.open > ul');
      return { top: Math.round(summary.scrollTop), foldedMax: summary.scrollHeight - open.offsetHeight - summary.clientHeight };
    });
    assert.ok(foldedMax < 800, `the test needs a folded menu shorter than 800 px (max ${foldedMax})`);
    assert.equal(top, 800);
  });

  test('a saved page offset of 0 is restored as 0', async (t) => {
    const browser = await launchBrowser(site.server);
    t.after(() => browser.close());
    const page = await browser.newPage();
    // Runs before the site's load handler: only restoring the stored "0" brings it back to 0.
    await page.addInitScript(() => {
      window.addEventListener('load', () => {
        document.querySelector('.book-body').scrollTop = 300;
      });
    });
    await openPage(browser, LESSON('05', 2850), { page });
    await expectStored(page, `scrollPos-${LESSON('05', 2850)}`, '300'); // the saver has run
    await page.evaluate(() => localStorage.setItem('scrollPos-' + location.pathname, '0'));
    await page.reload({ waitUntil: 'load' });
    assert.equal(await scrollTopOf(page, '.book-body'), 0);

    // A page with nothing saved keeps the offset the other script gave it.
    await page.goto(siteUrl(LESSON('05', 2852)), { waitUntil: 'load' });
    assert.equal(await scrollTopOf(page, '.book-body'), 300, 'without a saved value nothing is restored');
  });

  test('an address naming a day heading shows that heading, not the saved offset', async (t) => {
    const browser = await launchBrowser(site.server);
    t.after(() => browser.close());
    const page = await openPage(browser, LESSON('05', 2850));
    await scrollElement(page, '.book-body', 200);
    await expectStored(page, `scrollPos-${LESSON('05', 2850)}`, '200');
    const id = await page.evaluate(() => document.querySelectorAll('.page-inner h2')[4].id);
    await page.goto(`${page.url()}#${id}`, { waitUntil: 'load' });
    await page.reload({ waitUntil: 'load' });
    await page.waitForTimeout(200);
    const seen = await page.evaluate((headingId) => {
      const body = document.querySelector('.book-body');
      const heading = document.getElementById(headingId);
      return {
        top: Math.round(body.scrollTop),
        headingBelowHeader: Math.round(heading.getBoundingClientRect().top - body.getBoundingClientRect().top),
      };
    }, id);
    assert.ok(seen.top > 1000, `scrolled to ${seen.top}`);
    assert.ok(seen.headingBelowHeader >= 40 && seen.headingBelowHeader <= 60, `heading at ${seen.headingBelowHeader} px`);

    // Without the fragment the page opens at its saved offset again.
    await expectStored(page, `scrollPos-${LESSON('05', 2850)}`, String(seen.top));
    await page.goto(page.url().split('#')[0], { waitUntil: 'load' });
    assert.equal(await scrollTopOf(page, '.book-body'), seen.top);
  });

  test('the three addresses of one volume page keep three separate offsets', async (t) => {
    let browser = await launchBrowser(site.server, { viewport: { width: 1280, height: 400 } });
    t.after(() => browser.close());
    const paths = [VOLUME('01'), `${VOLUME('01')}/`, `${VOLUME('01')}/page/1/`];
    const offsets = [100, 150, 200];
    for (const [i, path] of paths.entries()) {
      const page = await openPage(browser, path);
      await scrollElement(page, '.book-body', offsets[i]);
      await expectStored(page, `scrollPos-${path}`, String(offsets[i]), path);
      await page.close();
    }
    browser = await browser.restart();
    for (const [i, path] of paths.entries()) {
      const page = await openPage(browser, path);
      assert.equal(await scrollTopOf(page, '.book-body'), offsets[i], path);
      await page.close();
    }
  });
});

describe('sidebar state', () => {
  async function sidebarState(page) {
    return page.evaluate(() => {
      const book = document.querySelector('.book');
      return {
        shown: book.classList.contains('with-summary'),
        withoutAnimation: book.classList.contains('without-animation'),
        stored: localStorage.getItem(':sidebar'),
      };
    });
  }

  test('on a wide window it starts shown, the button hides it with animation, and a restart keeps it hidden', async (t) => {
    let browser = await launchBrowser(site.server);
    t.after(() => browser.close());
    const page = await openPage(browser, LESSON('01', 2657));
    assert.deepEqual(await sidebarState(page), { shown: true, withoutAnimation: true, stored: 'true' });

    await page.locator('.book-header > a.btn .fa-align-justify').click();
    assert.deepEqual(await sidebarState(page), { shown: false, withoutAnimation: false, stored: 'false' });

    browser = await browser.restart();
    const again = await openPage(browser, LESSON('01', 2657));
    assert.deepEqual(await sidebarState(again), { shown: false, withoutAnimation: false, stored: 'false' });

    await again.locator('.book-header > a.btn .fa-align-justify').click();
    assert.deepEqual(await sidebarState(again), { shown: true, withoutAnimation: false, stored: 'true' });
  });

  test('the S key toggles the sidebar, but not while typing in a field', async (t) => {
    const browser = await launchBrowser(site.server);
    t.after(() => browser.close());
    const page = await openPage(browser, LESSON('01', 2657));
    await page.keyboard.press('s');
    assert.equal((await sidebarState(page)).shown, false);
    await page.keyboard.press('Shift+S');
    await page.keyboard.press('Control+s');
    assert.equal((await sidebarState(page)).shown, false);
    await page.evaluate(() => {
      const field = document.createElement('textarea');
      field.id = 'typing-here';
      document.querySelector('.page-inner').prepend(field);
    });
    await page.focus('#typing-here');
    await page.keyboard.press('s');
    assert.equal((await sidebarState(page)).shown, false);
    await page.evaluate(() => document.getElementById('typing-here').classList.add('mousetrap'));
    await page.keyboard.press('s');
    assert.equal((await sidebarState(page)).shown, true);
  });

  test('on a 600 px wide window the stored state is not applied', async (t) => {
    let browser = await launchBrowser(site.server);
    t.after(() => browser.close());
    const page = await openPage(browser, LESSON('01', 2657));
    assert.equal(await stored(page, ':sidebar'), 'true');
    browser = await browser.restart({ viewport: { width: 600, height: 800 } });
    const narrow = await openPage(browser, LESSON('01', 2657));
    assert.deepEqual(await sidebarState(narrow), { shown: false, withoutAnimation: false, stored: 'true' });
  });
});
