// The harness itself: pages come from our site server at the app origin and the page
// runtime starts on them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useSiteBrowser, openPage, ORIGIN } from './harness.mjs';

const site = useSiteBrowser();

test('the home page is served at the app origin and the runtime starts with jQuery 2.1.4', async () => {
  const page = await openPage(site.browser, '/');
  const seen = await page.evaluate(() => ({
    origin: location.origin,
    jquery: window.jQuery.fn.jquery,
    dollar: window.$ === window.jQuery,
    hasBook: document.querySelectorAll('.book').length,
    toolbar: typeof window.gitbook.toolbar.createButton,
  }));
  assert.deepEqual(seen, { origin: ORIGIN, jquery: '2.1.4', dollar: true, hasBook: 1, toolbar: 'function' });
  await page.close();
});
