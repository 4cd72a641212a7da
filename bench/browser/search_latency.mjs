// Time to answer a search query in the page, after the first: the widget's search()
// call plus the data of the five results it shows first, for the queries of
// tests/browser/support/search-queries.mjs (every kind), measured in the page with
// performance.now(). Prints per kind the median, 95th percentile and maximum, for the
// module the widget uses and, for comparison, for the built index's own module alone
// (each query is run through the index alone first, so both see its chunks loaded),
// and the first query's time after opening the overlay. Not run by the tests.
//
//   VELLOMIRA_SITE_SERVER=build/vellomira-site-server node bench/browser/search_latency.mjs [per kind]
import { startSiteServer, launchBrowser, openPage } from '../../tests/browser/harness.mjs';
import { buildQueries } from '../../tests/browser/support/search-queries.mjs';

const perKind = Number(process.argv[2] || 50);
const queries = buildQueries({ perKind });
const server = await startSiteServer();
const browser = await launchBrowser(server);
try {
  const page = await openPage(browser, '/vellomiratheon/vellomiratheon-01/2696.html');
  const timeQuery = (query, module = '/search/pagefind.js') => page.evaluate(async ({ q, module }) => {
    const search = await import(module);
    const start = performance.now();
    const found = await search.search(q);
    await Promise.all(found.results.slice(0, 5).map((r) => r.data()));
    return performance.now() - start;
  }, { q: query, module });

  // The first query as a reader meets it: the overlay opened, the module imported by the
  // widget, and what it reads ahead arrived while the query is being typed.
  await page.click('#trigger-search');
  await page.waitForFunction(() => document.getElementById('search-overlay').classList.contains('visible'));
  await page.waitForFunction(() => {
    const names = performance.getEntriesByType('resource').map((e) => new URL(e.name).pathname);
    return names.includes('/search/pinyin.json');
  }, null, { timeout: 30000 });
  await page.evaluate(() => new Promise((resolve) => requestIdleCallback(resolve, { timeout: 2000 })));
  const first = await timeQuery(queries['phrase-tw'][0].query);
  console.log(`first query after opening the overlay (a Traditional phrase): ${first.toFixed(1)} ms`);
  const summary = (times) => {
    times.sort((a, b) => a - b);
    const at = (p) => times[Math.min(times.length - 1, Math.floor(p * times.length))].toFixed(1);
    return `median ${at(0.5)} ms, p95 ${at(0.95)} ms, max ${at(1)} ms`;
  };
  const all = { ours: [], index: [] };
  for (const [kind, list] of Object.entries(queries)) {
    const ours = [];
    const index = [];
    for (const { query } of list) {
      index.push(await timeQuery(query, '/pagefind/pagefind.js'));
      ours.push(await timeQuery(query));
    }
    all.ours.push(...ours);
    all.index.push(...index);
    console.log(`${kind.padEnd(15)} n=${ours.length}  widget's module: ${summary(ours)}  |  index alone: ${summary(index)}`);
  }
  const over = all.ours.filter((t) => t > 50).length;
  console.log(`all after the first, n=${all.ours.length}: widget's module ${summary(all.ours)}, ${over} over 50 ms  |  index alone ${summary(all.index)}`);
} finally {
  await browser.close();
  await server.stop();
}
