// The page runtime `gitbook`: start-up queue, events, state, storage, module loader,
// toolbar and drop-downs, and the in-page navigation.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { useSiteBrowser, openPage, siteUrl } from './harness.mjs';

const LESSON = (nn, number) => `/vellomiratheon/vellomiratheon-${nn}/${number}.html`;

const site = useSiteBrowser();

async function withPage(path, fn, { setUp } = {}) {
  const page = await site.browser.newPage();
  try {
    if (setUp) await setUp(page);
    await openPage(site.browser, path, { page });
    return await fn(page);
  } finally {
    await page.close();
  }
}

describe('scripts and globals', () => {
  test('after book.js the page globals are jQuery 2.1.4; theme.js keeps its libraries to itself', async () => {
    await withPage('/', async (page) => {
      const seen = await page.evaluate(() => ({
        global: window.jQuery.fn.jquery,
        same: window.$ === window.jQuery,
        mousetrapGlobal: typeof window.Mousetrap,
        required: window.require(['GitBook', 'JQUERY'], (gb, jq) => [gb === window.gitbook, jq === window.jQuery]),
      }));
      assert.deepEqual(seen, { global: '2.1.4', same: true, mousetrapGlobal: 'undefined', required: [true, true] });
    });
  });

  test('require of an unknown name throws the runtime\'s message', async () => {
    await withPage('/', async (page) => {
      const message = await page.evaluate(() => {
        try {
          window.require(['gitbook', 'Lodash'], () => {});
          return null;
        } catch (e) {
          return e.message;
        }
      });
      assert.equal(message, "GitBook module lodash doesn't exist");
    });
  });

  test('wordbook.js is byte for byte book.js', async () => {
    await withPage('/', async (page) => {
      const [book, wordbook] = await page.evaluate(() =>
        Promise.all(['book.js', 'wordbook.js'].map((f) => fetch(`/static/themes/o/js/${f}`).then((r) => r.text()))),
      );
      assert.ok(book.length > 80000);
      assert.equal(wordbook, book);
    });
  });
});

describe('start-up queue and events', () => {
  test('a function queued before the runtime loads runs at document ready, after the site\'s ready handlers', async () => {
    await withPage(
      LESSON('01', 2657),
      async (page) => {
        const seen = await page.evaluate(() => window.__queued);
        // the site's ready handler numbered the menu and filled the arrow links before
        assert.deepEqual(seen, { readyState: 'interactive', numbered: true, nextHref: '/vellomiratheon/vellomiratheon-01/2696.html' });
      },
      {
        setUp: (page) =>
          page.addInitScript(() => {
            window.gitbook = [
              () => {
                window.__queued = {
                  readyState: document.readyState,
                  numbered: document.getElementById('wzlist0') !== null,
                  nextHref: document.getElementById('xiayige').getAttribute('href'),
                };
              },
            ];
          }),
      },
    );
  });

  test('a function pushed after start-up runs at once', async () => {
    await withPage('/', async (page) => {
      const ran = await page.evaluate(() => {
        let called = false;
        window.gitbook.push(() => {
          called = true;
        });
        return called;
      });
      assert.equal(ran, true);
    });
  });

  test('a second hasChanged fires "page.change" but not "start", and the toolbar is rendered again', async () => {
    await withPage(LESSON('01', 2657), async (page) => {
      const seen = await page.evaluate(() => {
        const fired = [];
        const before = document.querySelectorAll('.js-toolbar-action').length;
        window.gitbook.events.bind('start', () => fired.push('start'));
        window.gitbook.events.bind('page.change', () => fired.push('page.change'));
        window.gitbook.page.hasChanged({ page: {}, file: {}, gitbook: {}, book: {}, basePath: '.', config: { pluginsConfig: {} } });
        return { fired, before, after: document.querySelectorAll('.js-toolbar-action').length };
      });
      assert.deepEqual(seen.fired, ['page.change']);
      assert.ok(seen.before >= 4);
      assert.equal(seen.after, seen.before);
    });
  });

  test('page state: root is the page\'s folder, bookRoot the folder above it when a language is set', async () => {
    const cases = [
      ['/', 'http://vellomira.localhost/'],
      [LESSON('03', 2770), 'http://vellomira.localhost/vellomiratheon/vellomiratheon-03/'],
      ['/vellomiratheon/vellomiratheon-03', 'http://vellomira.localhost/vellomiratheon/'],
      ['/vellomiratheon/vellomiratheon-03/', 'http://vellomira.localhost/vellomiratheon/vellomiratheon-03/'],
    ];
    for (const [path, root] of cases) {
      await withPage(path, async (page) => {
        const state = await page.evaluate(() => {
          const s = window.gitbook.state;
          const live = {
            same: s === window.gitbook.page.getState(),
            book: s.$book[0] === document.querySelector('.book'),
            root: s.root,
            bookRoot: s.bookRoot,
            fontsettings: s.config.pluginsConfig.fontsettings,
            innerLanguage: s.innerLanguage,
          };
          window.gitbook.page.setState({ page: {}, file: {}, gitbook: {}, config: s.config, basePath: '..', book: { language: 'en' } });
          return { live, other: { root: s.root, bookRoot: s.bookRoot, innerLanguage: s.innerLanguage } };
        });
        assert.deepEqual(state.live, {
          same: true,
          book: true,
          root,
          bookRoot: root,
          fontsettings: { theme: 'white', family: 'sans', size: 2 },
          innerLanguage: '',
        }, path);
        assert.equal(state.other.innerLanguage, 'en');
        assert.equal(state.other.bookRoot, new URL('..', state.other.root).href, path);
        assert.equal(state.other.root, new URL('..', root).href, path);
      });
    }
  });
});

describe('storage', () => {
  test('values are JSON under ":" + key; plain text reads back as itself, null and empty text as the default', async () => {
    await withPage('/', async (page) => {
      const seen = await page.evaluate(() => {
        const storage = window.gitbook.storage;
        storage.set('numbers', [1, 2]);
        const written = localStorage.getItem(':numbers');
        const cases = {
          missing: null,
          json: '{"size":3}',
          text: 'plain words',
          empty: '',
          jsonNull: 'null',
          jsonFalse: 'false',
        };
        const read = {};
        for (const [name, raw] of Object.entries(cases)) {
          if (raw === null) localStorage.removeItem(':' + name);
          else localStorage.setItem(':' + name, raw);
          read[name] = storage.get(name, 'fallback');
        }
        storage.remove('numbers');
        return { written, read, removed: localStorage.getItem(':numbers') };
      });
      assert.deepEqual(seen, {
        written: '[1,2]',
        read: { missing: 'fallback', json: { size: 3 }, text: 'plain words', empty: 'fallback', jsonNull: 'fallback', jsonFalse: false },
        removed: null,
      });
    });
  });
});

describe('toolbar', () => {
  test('the site\'s buttons: the sidebar button is last in the header, the others inside pull-right before the h1', async () => {
    await withPage(LESSON('01', 2657), async (page) => {
      const layout = await page.evaluate(() => {
        const header = document.querySelector('.book-header');
        const describe = (el) => (el.querySelector('i') ? el.querySelector('i').className : '') + '|' + (el.getAttribute('aria-label') || el.querySelector('a')?.getAttribute('aria-label') || '');
        return {
          headerChildren: [...header.children].map((el) => [el.tagName, ...el.classList].join('.')),
          sidebarButton: describe(header.lastElementChild),
          inPullRight: [...header.querySelector('.pull-right').children].map((el) => (el.tagName === 'H1' ? 'h1' : describe(el))),
        };
      });
      assert.deepEqual(layout.headerChildren, ['DIV.pull-right', 'A.btn.pull-left.js-toolbar-action']);
      assert.equal(layout.sidebarButton, 'fa fa-align-justify|');
      assert.deepEqual(layout.inPullRight, ['fa fa-font|Font Settings', 'fa fa-volume-up|语音播报', '|繁/简切换', '|显示/隐藏拼音', '|查词', 'h1']);
    });
  });

  test('createButton fills the defaults, numbers ids, renders drop-downs and honours index; removal renders again', async () => {
    await withPage(LESSON('01', 2657), async (page) => {
      const seen = await page.evaluate(() => {
        const toolbar = window.gitbook.toolbar;
        const idA = toolbar.createButton({ text: 'A', className: 'probe-a' });
        const named = toolbar.createButton({ id: 'mine', text: 'N', className: 'probe-n', position: 'right' });
        const idB = toolbar.createButton({
          icon: 'fa fa-cog',
          label: 'Probe',
          className: 'probe-b',
          dropdown: [[{ text: 'x' }, { text: 'y', className: 'why' }], { text: 'z' }],
        });
        const idC = toolbar.createButton({ className: 'probe-c', dropdown: '<p class="probe-markup">hi</p>', position: 'right' });
        const a = document.querySelector('.probe-a');
        const b = document.querySelector('.probe-b');
        const groups = [...b.querySelectorAll('.dropdown-menu .buttons')].map((g) => [...g.children].map((btn) => btn.className + ':' + btn.textContent));
        const result = {
          ids: [idA, named, idB],
          a: { tag: a.tagName, cls: a.className, text: a.textContent, label: a.getAttribute('aria-label'), href: a.getAttribute('href') },
          aBeforeH1: a.nextElementSibling === document.querySelector('.probe-n'),
          b: { cls: b.className, link: b.querySelector('a').className, menu: b.querySelector('.dropdown-menu').className, caret: b.querySelectorAll('.dropdown-caret > .caret-outer + .caret-inner').length },
          groups,
          c: { menu: document.querySelector('.probe-c .dropdown-menu').className, markup: document.querySelectorAll('.probe-c .probe-markup').length },
        };
        toolbar.removeButtons([idA, 'mine']);
        toolbar.removeButton(idC);
        result.afterRemoval = ['probe-a', 'probe-n', 'probe-b', 'probe-c'].map((c) => document.querySelectorAll('.' + c).length);
        result.sidebarStillLast = document.querySelector('.book-header').lastElementChild.querySelector('.fa-align-justify') !== null;
        return result;
      });
      assert.match(seen.ids[0], /^btn-\d+$/);
      assert.equal(seen.ids[1], 'mine');
      assert.equal(Number(seen.ids[2].slice(4)), Number(seen.ids[0].slice(4)) + 1, 'an explicit id does not advance the counter');
      assert.deepEqual(seen.a, { tag: 'A', cls: 'btn pull-left probe-a js-toolbar-action', text: ' A', label: '', href: '#' });
      assert.ok(seen.aBeforeH1);
      assert.deepEqual(seen.b, {
        cls: 'dropdown pull-left probe-b js-toolbar-action',
        link: 'btn toggle-dropdown',
        menu: 'dropdown-menu dropdown-left',
        caret: 1,
      });
      assert.deepEqual(seen.groups, [['button size-2 :x', 'button size-2 why:y'], ['button size-1 :z']]);
      assert.deepEqual(seen.c, { menu: 'dropdown-menu dropdown-right', markup: 1 });
      assert.deepEqual(seen.afterRemoval, [0, 0, 1, 0]);
      assert.ok(seen.sidebarStillLast);
    });
  });

  test('a toggle is rendered with its pressed state as it is at each render; other buttons have none', async () => {
    await withPage(LESSON('01', 2657), async (page) => {
      const seen = await page.evaluate(() => {
        const toolbar = window.gitbook.toolbar;
        let on = false;
        toolbar.createButton({ label: 'Probe toggle', className: 'probe-toggle', pressed: () => on });
        const plain = toolbar.createButton({ label: 'Probe plain', className: 'probe-plain' });
        const pressed = () => ['probe-toggle', 'probe-plain'].map((c) => document.querySelector('.' + c).getAttribute('aria-pressed'));
        const before = pressed();
        on = true;
        toolbar.removeButton(plain);
        return { before, after: document.querySelector('.probe-toggle').getAttribute('aria-pressed') };
      });
      assert.deepEqual(seen, { before: ['false', null], after: 'true' });
    });
  });

  test('index places a button among the header\'s .btn/.dropdown/h1 children', async () => {
    await withPage(LESSON('01', 2657), async (page) => {
      const order = await page.evaluate(() => {
        const toolbar = window.gitbook.toolbar;
        toolbar.createButton({ index: 0, className: 'probe-first' });
        toolbar.createButton({ index: 1, className: 'probe-second' });
        return [...document.querySelector('.book-header').children].map((el) => [...el.classList].find((c) => c.startsWith('probe-')) || [...el.classList].join('.'));
      });
      // probe-first goes before the sidebar button (index 0), probe-second at index 1
      assert.deepEqual(order, ['pull-right', 'probe-first', 'probe-second', 'btn.pull-left.js-toolbar-action']);
    });
  });

  test('drop-downs open on their toggle, stay open for clicks inside and close on any other click', async () => {
    await withPage(LESSON('01', 2657), async (page) => {
      const menu = page.locator('.font-settings .dropdown-menu');
      const isOpen = () => menu.evaluate((el) => el.classList.contains('open'));
      await page.locator('.font-settings .toggle-dropdown').click();
      assert.equal(await isOpen(), true);
      await menu.locator('.dropdown-caret').click({ force: true });
      assert.equal(await isOpen(), true);
      await page.locator('.page-inner p').first().click();
      assert.equal(await isOpen(), false);
      await page.locator('.font-settings .toggle-dropdown').click();
      await page.locator('.font-settings .toggle-dropdown').click();
      assert.equal(await isOpen(), false);
    });
  });
});

describe('runtime styles', () => {
  test('a drop-down menu is shown only while it is open, and its buttons share a row by group size', async () => {
    await withPage(LESSON('01', 2657), async (page) => {
      const menu = page.locator('.font-settings .dropdown-menu');
      assert.equal(await menu.isVisible(), false);
      await page.locator('.font-settings .toggle-dropdown').click();
      assert.equal(await menu.isVisible(), true);
      const widths = await menu.evaluate((el) =>
        [...el.querySelectorAll('.buttons')].map((group) => [...group.children].map((b) => Math.round((b.offsetWidth / group.clientWidth) * 100))),
      );
      for (const group of widths) {
        for (const share of group) assert.ok(Math.abs(share - Math.floor(100 / group.length)) <= 2, JSON.stringify(widths));
      }
    });
  });
});

// A day heading's anchor shows only on hover, and the reader's features change the lesson's
// layout after it is shown, so a click at the link's place may land on the heading's text:
// these cases click the link itself, as its own press does.
function clickLink(locator) {
  return locator.evaluate((link) => link.click());
}

describe('in-page navigation', () => {
  test('a click on the lesson heading\'s anchor only adds a history entry', async () => {
    await withPage(LESSON('02', 2741), async (page) => {
      await page.evaluate(() => {
        window.__sameDocument = true;
      });
      const before = await page.evaluate(() => ({ length: history.length, top: document.querySelector('.book-body').scrollTop }));
      const anchor = page.locator('.page-inner h1 a.anchorjs-link');
      const href = await anchor.getAttribute('href');
      await clickLink(anchor);
      const after = await page.evaluate(() => ({
        same: window.__sameDocument === true,
        length: history.length,
        state: history.state,
        hash: location.hash,
        top: document.querySelector('.book-body').scrollTop,
      }));
      assert.equal(after.same, true);
      assert.equal(after.hash, href);
      assert.equal(after.length, before.length + 1);
      assert.deepEqual(after.state, { path: siteUrl(LESSON('02', 2741)) + href });
      assert.equal(after.top, before.top, 'on a wide window .body-inner, which does not scroll, is the container');
    });
  });

  test('on a small screen a day-section anchor scrolls the page body to its heading', async () => {
    const page = await site.browser.newPage();
    try {
      await page.setViewportSize({ width: 1000, height: 700 });
      await openPage(site.browser, LESSON('02', 2741), { page });
      const anchor = page.locator('.page-inner h2 a.anchorjs-link').nth(3);
      assert.equal(await page.evaluate(() => document.querySelector('.book-body').scrollTop), 0);
      await clickLink(anchor);
      await page.waitForTimeout(1200); // the 800 ms scroll animation
      const { top, headingTop, bodyTop } = await page.evaluate(() => {
        const heading = document.querySelectorAll('.page-inner h2')[3];
        return {
          top: document.querySelector('.book-body').scrollTop,
          headingTop: heading.getBoundingClientRect().top,
          bodyTop: document.querySelector('.book-body').getBoundingClientRect().top,
        };
      });
      assert.ok(top > 500, `scrolled to ${top}`);
      assert.ok(Math.abs(headingTop - bodyTop) < 80, `heading at ${headingTop - bodyTop} px from the top`);
    } finally {
      await page.close();
    }
  });

  // The reader's features add to a lesson after it is shown (each day's study bar); what
  // they add above a target or above the place being read must not move it.
  test('a day-section anchor lands on its heading even when the page grows above it while scrolling', async () => {
    const page = await site.browser.newPage();
    try {
      await page.setViewportSize({ width: 1000, height: 700 });
      await openPage(site.browser, LESSON('02', 2741), { page });
      await clickLink(page.locator('.page-inner h2 a.anchorjs-link').nth(3));
      await page.waitForTimeout(300); // inside the 800 ms scroll animation
      await page.evaluate(() => {
        const grown = document.createElement('div');
        grown.style.height = '400px';
        document.querySelector('.markdown-section').prepend(grown);
      });
      await page.waitForTimeout(900);
      const gap = await page.evaluate(() => document.querySelectorAll('.page-inner h2')[3].getBoundingClientRect().top -
        document.querySelector('.book-body').getBoundingClientRect().top);
      assert.ok(Math.abs(gap) < 80, `heading at ${gap} px from the top`);
    } finally {
      await page.close();
    }
  });

  test('a fragment that is some id as written goes there, even when its decoded text is another id', async () => {
    const page = await site.browser.newPage();
    try {
      await page.setViewportSize({ width: 1000, height: 700 });
      await openPage(site.browser, LESSON('02', 2741), { page });
      // A decoy at the top of the page carries the day heading's id decoded.
      const decoded = await page.evaluate(() => {
        const heading = document.querySelectorAll('.page-inner h2')[3];
        const decoy = document.createElement('p');
        decoy.id = decodeURIComponent(heading.id);
        decoy.textContent = 'decoy';
        document.querySelector('.page-inner').prepend(decoy);
        return decoy.id !== heading.id;
      });
      assert.ok(decoded, 'the day heading\'s id is percent-encoded text');
      await clickLink(page.locator('.page-inner h2 a.anchorjs-link').nth(3));
      await page.waitForTimeout(1200); // the 800 ms scroll animation
      const top = await page.evaluate(() => document.querySelector('.book-body').scrollTop);
      assert.ok(top > 500, `scrolled to ${top}, not to the day heading`);
    } finally {
      await page.close();
    }
  });

  test('goNext loads the next page in place, keeping the book classes; back returns to the first', async () => {
    await withPage(LESSON('02', 2741), async (page) => {
      await page.evaluate(() => {
        window.__sameDocument = true;
      });
      const classesBefore = await page.evaluate(() => document.querySelector('.book').className);
      const titleBefore = await page.title();
      await page.evaluate(() => {
        document.querySelector('.book-summary').scrollTop = 100; // within the new page's folded menu
      });
      await page.evaluate(() => window.gitbook.navigation.goNext());
      await page.waitForURL(siteUrl(LESSON('02', 2743)));
      await page.waitForFunction(() => !document.querySelector('.book').classList.contains('is-loading'));
      const seen = await page.evaluate(() => ({
        same: window.__sameDocument === true,
        classes: document.querySelector('.book').className,
        books: document.querySelectorAll('.book').length,
        stateBook: window.gitbook.state.$book[0] === document.querySelector('.book'),
        heading: document.querySelector('.page-inner h1').id,
        sidebarTop: Math.round(document.querySelector('.book-summary').scrollTop),
        historyState: history.state,
      }));
      assert.equal(seen.same, true);
      assert.equal(seen.classes, classesBefore);
      assert.equal(seen.books, 1);
      assert.equal(seen.sidebarTop, 100);
      assert.ok(seen.stateBook);
      assert.deepEqual(seen.historyState, { path: siteUrl(LESSON('02', 2743)) });
      const titleAfter = await page.title();
      assert.notEqual(titleAfter, titleBefore);
      assert.ok(titleAfter.startsWith(seen.heading));

      await page.goBack();
      await page.waitForFunction((t) => document.title === t, titleBefore);
      assert.equal(await page.evaluate(() => window.__sameDocument), true);
    });
  });

  test('a response without a .book is refused with the runtime\'s message and changes nothing', async () => {
    await withPage(LESSON('02', 2741), async (page) => {
      const errors = [];
      page.on('console', (m) => {
        if (m.type() === 'error') errors.push(m.text());
      });
      const before = await page.evaluate(() => ({ url: location.href, length: history.length }));
      await page.evaluate(() => {
        document.querySelector('.navigation-next').setAttribute('href', '/static/themes/o/logo.svg');
        window.gitbook.navigation.goNext();
      });
      await page.waitForFunction(() => !document.querySelector('.book').classList.contains('is-loading'));
      await page.waitForTimeout(200);
      const after = await page.evaluate(() => ({ url: location.href, length: history.length }));
      assert.deepEqual(after, before);
      assert.ok(errors.some((e) => e.includes('Invalid gitbook page, redirecting...')), errors.join('\n'));
    });
  });

  test('a failed request leaves the page as it was and does not stay marked as loading', async () => {
    await withPage(LESSON('02', 2741), async (page) => {
      await page.route(siteUrl(LESSON('02', 2743)), (route) => route.abort('connectionrefused'));
      const errors = [];
      page.on('console', (m) => {
        if (m.type() === 'error') errors.push(m.text());
      });
      const before = await page.evaluate(() => ({ url: location.href, length: history.length, title: document.title }));
      await page.evaluate(() => window.gitbook.navigation.goNext());
      await page.waitForFunction(() => !document.querySelector('.book').classList.contains('is-loading'));
      const after = await page.evaluate(() => ({ url: location.href, length: history.length, title: document.title }));
      assert.deepEqual(after, before);
      assert.ok(errors.some((e) => e.includes(LESSON('02', 2743))), errors.join('\n'));
    });
  });

  test('the GET carries Access-Control-Expose-Headers: X-Current-Location', async () => {
    await withPage(LESSON('02', 2741), async (page) => {
      const request = page.waitForRequest((r) => r.resourceType() === 'xhr');
      await page.evaluate(() => window.gitbook.navigation.goPrev());
      const headers = (await request).headers();
      assert.equal(headers['access-control-expose-headers'], 'X-Current-Location');
    });
  });
});
