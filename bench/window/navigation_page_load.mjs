// Page-to-page load time in the reader: from an ArrowRight key press (xdotool) to the
// window's load-finished for the next lesson, over consecutive lessons; prints each
// time, where it went (the engine's navigation timing of the new page: key press to the
// navigation's start, the request through the proxy, parsing with the page's scripts, the
// start-up queue at DOMContentLoaded, and the rest until load: styles' fonts and images),
// the median and the slowest turns. Not run by the tests.
//
//   VELLOMIRA_DRIVEN=build/vellomira-driven \
//     scripts/virtual_display.sh node bench/window/navigation_page_load.mjs [runs]
import { rmSync } from 'node:fs';
import { spawn } from 'node:child_process';

import { APP_ORIGIN, launchReader, makeHome } from '../../tests/window/driven.mjs';
import { RUNTIME_STARTED, focusReader, openInReader, waitInPage } from '../../tests/window/reader-page.mjs';

const runs = Number(process.argv[2] || 10);
const FIRST = `${APP_ORIGIN}/vellomiratheon/vellomiratheon-04/2804.html`;

function keyPress(key) {
  return new Promise((resolve, reject) => {
    const child = spawn('xdotool', ['key', '--clearmodifiers', key], { stdio: 'ignore' });
    child.on('error', reject);
    child.on('exit', resolve);
  });
}

const home = makeHome('vellomira-bench-');
const reader = await launchReader({ home });
try {
  await reader.loaded(`${APP_ORIGIN}/`);
  await openInReader(reader, FIRST);
  const times = [];
  const turns = [];
  for (let i = 0; i < runs; i++) {
    const next = APP_ORIGIN + (await reader.run("return document.getElementById('xiayige').getAttribute('href')"));
    focusReader(reader);
    const mark = reader.lines.length;
    const start = performance.now();
    const pressed = keyPress('Right');
    await reader.loaded(next, { after: mark });
    const ms = performance.now() - start;
    const pressedAt = Date.now() - ms;
    await pressed;
    times.push(ms);
    await waitInPage(reader, `return ${RUNTIME_STARTED}`);
    const parts = await reader.run(`const n = performance.getEntriesByType('navigation')[0];
      return { toStart: performance.timeOrigin - ${pressedAt}, request: n.responseEnd - n.fetchStart,
               parse: n.domInteractive - n.responseEnd, startUp: n.domContentLoadedEventEnd - n.domInteractive,
               rest: n.loadEventEnd - n.domContentLoadedEventEnd }`);
    const where = Object.entries(parts).map(([k, v]) => `${k} ${v.toFixed(0)}`).join(', ');
    turns.push({ next, ms, where });
    console.log(`${i + 1}\t${next}\t${ms.toFixed(1)} ms\t(${where})`);
    // As the bench table does: a moment on the page before the next key press.
    await new Promise((resolve) => setTimeout(resolve, 400));
  }
  const sorted = [...times].sort((a, b) => a - b);
  const mid = sorted.length / 2;
  const median = sorted.length % 2 ? sorted[Math.floor(mid)] : (sorted[mid - 1] + sorted[mid]) / 2;
  console.log(`median of ${runs}: ${median.toFixed(1)} ms (min ${sorted[0].toFixed(1)}, max ${sorted[sorted.length - 1].toFixed(1)})`);
  console.log('slowest turns:');
  for (const t of [...turns].sort((a, b) => b.ms - a.ms).slice(0, Math.max(3, Math.ceil(runs / 20)))) {
    console.log(`  ${t.ms.toFixed(0)} ms\t${t.next}\t(${t.where})`);
  }
  await reader.quit();
} finally {
  reader.kill();
  rmSync(home, { recursive: true, force: true });
}
