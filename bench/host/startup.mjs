// Start-up benchmark: from process start to the home page's load-finished in window `main`,
// under Xvfb, median of 5 runs (after one warm-up run that creates the profile).
//
//   scripts/virtual_display.sh node bench/host/startup.mjs build/vellomira-driven
//
// "spawn" is measured here, from spawning the process to reading its load-finished line;
// "main" is what the reader itself reports (milliseconds since its main() began).
import path from 'node:path';
import { launchReader, makeHome, APP_ORIGIN } from '../../tests/window/driven.mjs';

const executable = path.resolve(process.argv[2] ?? process.env.VELLOMIRA_DRIVEN ?? 'build/vellomira-driven');
const RUNS = 5;
const TARGET_MS = 500;
const home = makeHome('vellomira-bench-');

async function once() {
  const t0 = performance.now();
  const reader = await launchReader({ home, executable });
  const { ms } = await reader.loaded(`${APP_ORIGIN}/`);
  const spawnMs = performance.now() - t0;
  await reader.quit();
  return { spawnMs, mainMs: ms };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

await once(); // warm-up: creates the profile folder, fills the page cache
const runs = [];
for (let i = 0; i < RUNS; i++) runs.push(await once());
const spawnMedian = median(runs.map((r) => r.spawnMs));
const mainMedian = median(runs.map((r) => r.mainMs));
console.log(`runs (spawn ms): ${runs.map((r) => r.spawnMs.toFixed(0)).join(' ')}`);
console.log(`runs (main ms):  ${runs.map((r) => r.mainMs).join(' ')}`);
console.log(`start-up to home page load-finished, median of ${RUNS}: ${spawnMedian.toFixed(0)} ms from spawn, ${mainMedian} ms from main() (target < ${TARGET_MS} ms)`);
