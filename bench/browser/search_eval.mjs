// How well the search finds what readers type: hit at 1 and hit at 5 per kind of query
// (tests/browser/support/search-queries.mjs, fixed seed), for the built index alone
// ("before": its own module, as the widget used it) and for the module the widget uses
// now ("after"). Queries go through each module's search() in the page, as the widget
// sends them; the overlay itself is covered by tests/browser/features-search-phrases.
// Not run by the tests.
//
//   VELLOMIRA_SITE_SERVER=build/vellomira-site-server node bench/browser/search_eval.mjs [per kind]
import { startSiteServer, launchBrowser, openPage } from '../../tests/browser/harness.mjs';
import { buildQueries, hitAt, SEED } from '../../tests/browser/support/search-queries.mjs';

const perKind = Number(process.argv[2] || 200);
const KINDS = ['phrase-once', 'phrase-several', 'name', 'phrase-tw', 'name-tw'];
const MODULES = { before: '/pagefind/pagefind.js', after: '/search/pagefind.js' };

const queries = buildQueries({ perKind });
const server = await startSiteServer();
const browser = await launchBrowser(server);
try {
  const page = await openPage(browser, '/');
  const rows = [];
  for (const kind of KINDS) {
    const row = { kind, n: queries[kind].length };
    for (const [which, module] of Object.entries(MODULES)) {
      let at1 = 0;
      let at5 = 0;
      for (const { query, expect } of queries[kind]) {
        const hrefs = await page.evaluate(async ({ module, query }) => {
          const search = await import(module);
          const found = await search.search(query);
          return Promise.all(found.results.slice(0, 5).map(async (r) => (await r.data()).url));
        }, { module, query });
        if (hitAt(1, expect, hrefs)) at1++;
        if (hitAt(5, expect, hrefs)) at5++;
      }
      row[which] = { at1, at5 };
    }
    rows.push(row);
  }
  const pct = (k, n) => `${((100 * k) / n).toFixed(1)}%`;
  console.log(`seed ${SEED}, up to ${perKind} queries per kind`);
  console.log('| Kind | Queries | Hit@1 before | Hit@5 before | Hit@1 after | Hit@5 after |');
  console.log('|---|---|---|---|---|---|');
  for (const r of rows) {
    console.log(`| ${r.kind} | ${r.n} | ${pct(r.before.at1, r.n)} | ${pct(r.before.at5, r.n)} | ${pct(r.after.at1, r.n)} | ${pct(r.after.at5, r.n)} |`);
  }
} finally {
  await browser.close();
  await server.stop();
}
