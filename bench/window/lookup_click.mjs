// Word lookup in the reader: from a real click on a character of the lesson text
// (xdotool) to the pop-over drawn (the frame after it is in the page), over several
// lessons, the first click of each freshly loaded page included. Prints each time, then
// the median and the 95th percentile of all clicks and of first clicks. Not run by the tests.
//
//   VELLOMIRA_DRIVEN=build/vellomira-driven \
//     xvfb-run -a -s "-screen 0 1600x1000x24" node bench/window/lookup_click.mjs [lessons] [clicks per lesson]
import { rmSync } from 'node:fs';
import { execFileSync } from 'node:child_process';

import { APP_ORIGIN, launchReader, makeHome } from '../../tests/window/driven.mjs';
import { focusReader, openInReader, waitInPage } from '../../tests/window/reader-page.mjs';

const lessons = Number(process.argv[2] || 10);
const clicksPerLesson = Number(process.argv[3] || 5);
let seed = 20261216;
const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);

// Times from the page itself: the click's capture listener starts the clock, the
// pop-over's arrival plus one frame stops it.
const INSTRUMENT = `window.__lookupTimes = [];
  window.addEventListener('click', () => {
    const t0 = performance.now();
    const seen = new MutationObserver(() => {
      if (!document.querySelector('.lookup-popover')) return;
      seen.disconnect();
      requestAnimationFrame(() => setTimeout(() => window.__lookupTimes.push(performance.now() - t0), 0));
    });
    seen.observe(document.body, { childList: true });
  }, true);
  return true;`;

// Window coordinates of a random Han character of the text that is on screen.
const PICK = (r) => `const chars = [];
  for (const block of document.querySelectorAll('.markdown-section h2, .markdown-section p')) {
    if (block.querySelector('a')) continue;
    const walker = document.createTreeWalker(block, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      for (let i = 0; i < node.nodeValue.length; i++) {
        if (!/\\p{Script=Han}/u.test(node.nodeValue[i])) continue;
        const range = document.createRange();
        range.setStart(node, i);
        range.setEnd(node, i + 1);
        const b = range.getBoundingClientRect();
        if (b.top > 60 && b.bottom < innerHeight - 10 && b.left > 0 && b.right < innerWidth) chars.push(b);
      }
    }
  }
  const b = chars[Math.floor(${r} * chars.length)];
  return b ? { x: Math.round(b.left + b.width / 2), y: Math.round(b.top + b.height / 2) } : null;`;

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};

const home = makeHome('vellomira-bench-');
const reader = await launchReader({ home });
const all = [];
const first = [];
const floor = [];
try {
  await reader.loaded(`${APP_ORIGIN}/`);
  let url = `${APP_ORIGIN}/vellomiratheon/vellomiratheon-01/2696.html`;
  for (let l = 0; l < lessons; l++) {
    await openInReader(reader, url);
    await waitInPage(reader, 'return document.fonts.status === "loaded"');
    await reader.run(INSTRUMENT);
    // The same wait with nothing drawn: the display's frame interval, part of every time above.
    floor.push(await reader.run(`const paint = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      await paint(); const t0 = performance.now(); await paint(); return performance.now() - t0;`));
    for (let c = 0; c < clicksPerLesson; c++) {
      // The same pick twice 100 ms apart: the layout holds still (the sidebar slides in
      // after a load), so the click lands where it was aimed.
      const r = random();
      let point = await reader.run(PICK(r));
      for (let tries = 0; tries < 50; tries++) {
        await new Promise((resolve) => setTimeout(resolve, 100));
        const again = await reader.run(PICK(r));
        if (JSON.stringify(again) === JSON.stringify(point)) break;
        point = again;
      }
      if (!point) break;
      const id = focusReader(reader);
      execFileSync('xdotool', ['key', 'Escape', 'mousemove', '--window', id, String(point.x), String(point.y), 'click', '1']);
      await waitInPage(reader, `return window.__lookupTimes.length === ${c + 1}`, { timeoutMs: 10000, intervalMs: 20 });
      const ms = (await reader.run('return window.__lookupTimes')).at(-1);
      all.push(ms);
      if (c === 0) first.push(ms);
      console.log(`${url.slice(APP_ORIGIN.length)}\tclick ${c + 1}\t${ms.toFixed(1)} ms`);
    }
    const next = await reader.run("return document.getElementById('xiayige').getAttribute('href')");
    url = APP_ORIGIN + next;
  }
  const line = (name, v) => console.log(`${name}: n=${v.length} median ${percentile(v, 50).toFixed(1)} ms, p95 ${percentile(v, 95).toFixed(1)} ms, max ${Math.max(...v).toFixed(1)} ms`);
  line('all clicks', all);
  line('first click of a page', first);
  line('frame floor (one frame, nothing drawn)', floor);
} finally {
  await reader.quit().catch(() => {});
  rmSync(home, { recursive: true, force: true });
}
