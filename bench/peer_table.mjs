// The reader against real peers, each pair measured side by side in the same run on the
// same pages, printed as one table of ratios (reader / peer; lower is better). Run it
// with ./scripts/bench.sh, which builds what it needs and provides the X display:
//
//   scripts/virtual_display.sh node bench/peer_table.mjs BUILD_DIR [SECTION...]
//
// SECTIONs (serving, startup, turns, tasks, tools) limit the run to those parts; default all.
//
// Peers: nginx (Debian) serving the built site from disk, and bench/window's minimal
// WebKitGTK program showing the same pages from that nginx.
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import readline from 'node:readline';

import { launchBrowser, startSiteServer } from '../tests/browser/harness.mjs';
import { LESSONS, longTasksAfterLoad, searchFirstOpening } from './browser/page_tasks.mjs';
import { APP_ORIGIN, launchReader, makeHome } from '../tests/window/driven.mjs';
import { programAndWebProcessMiB } from './peers/memory.mjs';
import { startNginx } from './peers/nginx.mjs';
import { fetchAll, siteKeys } from './peers/serving.mjs';

const build = path.resolve(process.argv[2] ?? 'build');
const sections = process.argv.slice(3);
const wanted = (name) => sections.length === 0 || sections.includes(name);
const SITE = path.join(build, 'wwwroot');
const FIRST = `${APP_ORIGIN}/vellomiratheon/vellomiratheon-04/2804.html`;
const SERVING_ROUNDS = 5;
const STARTUP_RUNS = 21;
const ALL_TURNS = 50;
const SETTLE_MS = 400; // after each load, before the next key press (not timed)

// Nearest-rank percentile.
const percentile = (xs, p) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.max(0, Math.ceil((p / 100) * s.length) - 1))];
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const mid = s.length / 2;
  return s.length % 2 ? s[Math.floor(mid)] : (s[mid - 1] + s[mid]) / 2;
};
const xdotool = (...args) => execFileSync('xdotool', args, { encoding: 'utf8' }).trim();
const log = (text) => process.stderr.write(text + '\n');

// The minimal program, with the same "load-finished <uri> <ms>" lines as the reader.
class MinimalReader {
  constructor(executable, proxy, startUrl, home) {
    const env = { ...process.env, HOME: home };
    for (const name of ['XDG_DATA_HOME', 'XDG_CACHE_HOME', 'XDG_CONFIG_HOME']) delete env[name];
    this.child = spawn(executable, [proxy, startUrl], { env, stdio: ['pipe', 'pipe', 'ignore'] });
    this.pid = this.child.pid;
    this.lines = [];
    this.waiters = [];
    this.exited = new Promise((resolve) => this.child.on('exit', resolve));
    readline.createInterface({ input: this.child.stdout }).on('line', (line) => {
      this.lines.push(line);
      this.waiters = this.waiters.filter((w) => !w(line));
    });
  }

  loaded(uri, { after = 0 } = {}) {
    const test = (l) => l.startsWith('load-finished ') && (!uri || l.split(' ')[1] === uri);
    const seen = this.lines.slice(after).find(test);
    if (seen) return Promise.resolve({ uri: seen.split(' ')[1] });
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`minimal reader: no load of ${uri}`)), 90000);
      this.waiters.push((line) => {
        if (!test(line)) return false;
        clearTimeout(timer);
        resolve({ uri: line.split(' ')[1] });
        return true;
      });
    });
  }

  async open(url) {
    const mark = this.lines.length;
    this.child.stdin.write(`load ${url}\n`);
    await this.loaded(url, { after: mark });
  }

  // Runs an async function body in the page, like the reader's test build.
  async run(body) {
    const mark = this.lines.length;
    this.child.stdin.write(`call ${body.replace(/\s*\n\s*/g, ' ')}\n`);
    const answered = (l) => l.startsWith('result ') || l.startsWith('result-error ');
    const line = this.lines.slice(mark).find(answered) ?? await new Promise((resolve) => {
      this.waiters.push((l) => answered(l) && (resolve(l), true));
    });
    if (line.startsWith('result-error ')) throw new Error(`minimal reader: ${line}`);
    return JSON.parse(line.slice('result '.length));
  }

  async quit() {
    this.child.stdin.end('quit\n');
    await this.exited;
  }
}

// The reader's test build, with the same operations.
async function startReader(executable, home) {
  const reader = await launchReader({ home, executable });
  reader.open = async (url) => {
    const mark = reader.lines.length;
    await reader.run(`location.href = ${JSON.stringify(url)}; return true`);
    await reader.loaded(url, { after: mark });
  };
  return reader;
}

function focus(pid) {
  const ids = xdotool('search', '--onlyvisible', '--pid', String(pid)).split('\n').filter(Boolean);
  if (!ids.length) throw new Error(`no visible window of process ${pid}`);
  xdotool('windowfocus', '--sync', ids[ids.length - 1]);
}

// ArrowRight → load-finished of the next page, in ms.
async function turnPage(program) {
  focus(program.pid);
  const mark = program.lines.length;
  const start = performance.now();
  xdotool('key', '--clearmodifiers', 'Right');
  await program.loaded(undefined, { after: mark });
  const ms = performance.now() - start;
  await sleep(SETTLE_MS);
  return ms;
}

// Start-up, then page turns with memory before and after. `launch` starts the program on
// the home page.
async function session(launch) {
  const program = await launch();
  await program.loaded(`${APP_ORIGIN}/`);
  await sleep(2000);
  const memoryAtStart = programAndWebProcessMiB(program.pid);
  await program.open(FIRST);
  await sleep(SETTLE_MS);
  const turns = [];
  for (let i = 0; i < ALL_TURNS; i++) turns.push(await turnPage(program));
  await sleep(2000);
  const memoryAfterTurns = programAndWebProcessMiB(program.pid);
  await program.quit();
  return { turns, memoryAtStart, memoryAfterTurns };
}

// When the page first drew text or an image (the web engine's paint timing), as wall-clock
// ms, the clock both programs and this script share.
const FIRST_PAINT = `return await new Promise((resolve) => {
  const at = (entry) => resolve(performance.timeOrigin + entry.startTime);
  const seen = performance.getEntriesByName('first-contentful-paint')[0];
  if (seen) return at(seen);
  new PerformanceObserver((list, observer) => {
    const entry = list.getEntriesByName('first-contentful-paint')[0];
    if (entry) { observer.disconnect(); at(entry); }
  }).observe({ type: 'paint', buffered: true });
});`;

// From launch to the home page's first paint and to its load, in ms.
async function startupMs(launch) {
  const wallStart = Date.now();
  const start = performance.now();
  const program = await launch();
  await program.loaded(`${APP_ORIGIN}/`);
  const load = performance.now() - start;
  const paint = (await program.run(FIRST_PAINT)) - wallStart;
  await program.quit();
  return { paint, load };
}

// The longest gap between two frames (requestAnimationFrame) in the two seconds from now:
// WebKitGTK has no long-task timing, so a long task shows as a frame drawn late.
const FRAME_GAP = `return await new Promise((resolve) => {
  let longest = 0; let last = performance.now(); const end = last + 2000;
  const tick = (t) => { longest = Math.max(longest, t - last); last = t; if (t < end) requestAnimationFrame(tick); else resolve(longest); };
  requestAnimationFrame(tick);
});`;

// Per lesson, loaded afresh: the longest frame gap in the two seconds after its load.
async function frameGaps(launch) {
  const program = await launch();
  await program.loaded(`${APP_ORIGIN}/`);
  await sleep(2000);
  const gaps = [];
  for (const lesson of LESSONS) {
    await program.open(APP_ORIGIN + lesson);
    gaps.push(await program.run(FRAME_GAP));
  }
  await program.quit();
  return gaps;
}

// Read-aloud in the reader window, the pointer moved onto the speaker and clicked at once:
// the median from press to audio playing (bench/window/readaloud_press.mjs).
function readAloudPressMs() {
  const output = execFileSync('node', [path.join(path.dirname(new URL(import.meta.url).pathname), 'window/readaloud_press.mjs'), '5'],
    { encoding: 'utf8', env: { ...process.env, VELLOMIRA_DRIVEN: path.join(build, 'vellomira-driven') } });
  const match = /pointer moved and clicked at once: (\d+) ms/.exec(output);
  if (!match) throw new Error(`readaloud_press.mjs: no median in its output:\n${output}`);
  return Number(match[1]);
}

function runTool(executable, args, pattern) {
  const output = execFileSync(executable, args, { encoding: 'utf8' });
  const match = pattern.exec(output);
  if (!match) throw new Error(`${executable}: no ratio in its output:\n${output}`);
  return Number(match[1]);
}

const rows = [];
const row = (what, ours, peer, ratio, target) => rows.push({ what, ours, peer, ratio, target });

const nginx = await startNginx(SITE);
const siteServer = await startSiteServer(path.join(build, 'vellomira-site-server'));
const readerHome = makeHome('vellomira-bench-reader-');
const peerHome = mkdtempSync(path.join(tmpdir(), 'vellomira-bench-peer-'));
const launchOurs = () => startReader(path.join(build, 'vellomira-driven'), readerHome);
const launchPeer = async () =>
  new MinimalReader(path.join(build, 'bench/window/minimal_reader'), nginx.proxy, `${APP_ORIGIN}/`, peerHome);
try {
  // 1. Serving: every file, cold, then revalidated with the validators of the cold pass.
  if (wanted('serving')) {
    const keys = siteKeys(SITE);
    log(`serving: ${keys.length} files, ${SERVING_ROUNDS} rounds`);
    const times = { oursCold: [], peerCold: [], oursWarm: [], peerWarm: [] };
    let oursWarmStatuses, peerWarmStatuses;
    for (let round = 0; round < SERVING_ROUNDS; round++) {
      const oursCold = await fetchAll(siteServer.port, keys);
      const peerCold = await fetchAll(nginx.port, keys);
      const oursWarm = await fetchAll(siteServer.port, keys, oursCold.etags);
      const peerWarm = await fetchAll(nginx.port, keys, peerCold.etags);
      times.oursCold.push(oursCold.seconds);
      times.peerCold.push(peerCold.seconds);
      times.oursWarm.push(oursWarm.seconds);
      times.peerWarm.push(peerWarm.seconds);
      oursWarmStatuses = oursWarm.statuses;
      peerWarmStatuses = peerWarm.statuses;
  }
  log(`revalidation statuses: ours ${JSON.stringify(oursWarmStatuses)}, nginx ${JSON.stringify(peerWarmStatuses)}`);
  const ms = (s) => `${(s * 1000).toFixed(0)} ms`;
  const cold = [median(times.oursCold), median(times.peerCold)];
  const warm = [median(times.oursWarm), median(times.peerWarm)];
  row('serving, all files, cold', ms(cold[0]), ms(cold[1]), cold[0] / cold[1], '');
  row('serving, all files, revalidated', ms(warm[0]), ms(warm[1]), warm[0] / warm[1], '');
  }

  // 2. Start-up, alternating, after one warm-up each (profiles created, files in the page cache).
  if (wanted('startup')) {
    log('start-up');
    await startupMs(launchOurs);
    await startupMs(launchPeer);
    const startup = { ours: [], peer: [] };
    for (let i = 0; i < STARTUP_RUNS; i++) {
      startup.ours.push(await startupMs(launchOurs));
      startup.peer.push(await startupMs(launchPeer));
  }
  for (const [what, key, target] of [['first paint', 'paint', '≤ 1.00'], ['load', 'load', '≤ 1.00']]) {
    const up = [median(startup.ours.map((t) => t[key])), median(startup.peer.map((t) => t[key]))];
    row(`start-up to home page ${what}, median of ${STARTUP_RUNS}`, `${up[0].toFixed(0)} ms`, `${up[1].toFixed(0)} ms`, up[0] / up[1], target);
  }
  }

  // 3 and 4. Page to page and memory, one session each.
  if (wanted('turns')) {
    log('page turns and memory: reader');
    const ours = await session(launchOurs);
    log('page turns and memory: minimal program');
    const peer = await session(launchPeer);
    // Every turn counts: a slow one (a neighbour not yet in the cache) shows in p95 and max.
    const turnMs = (x) => `${x.toFixed(0)} ms`;
    const p50 = [median(ours.turns), median(peer.turns)];
    const p95 = [percentile(ours.turns, 95), percentile(peer.turns, 95)];
    const max = [Math.max(...ours.turns), Math.max(...peer.turns)];
    row(`page to page, median of ${ALL_TURNS}`, turnMs(p50[0]), turnMs(p50[1]), p50[0] / p50[1], '≤ 1.00');
    row(`page to page, p95 (ratio: / peer median)`, turnMs(p95[0]), turnMs(p95[1]), p95[0] / p50[1], '≤ 1.20');
    row(`page to page, max of ${ALL_TURNS}`, turnMs(max[0]), turnMs(max[1]), max[0] / max[1], '');
    const mib = (m) => `${m.mib.toFixed(0)} MiB`;
    row('memory after start', mib(ours.memoryAtStart), mib(peer.memoryAtStart), ours.memoryAtStart.mib / peer.memoryAtStart.mib, '≤ 1.00');
    row(`memory after ${ALL_TURNS} page turns`, mib(ours.memoryAfterTurns), mib(peer.memoryAfterTurns),
        ours.memoryAfterTurns.mib / peer.memoryAfterTurns.mib, '≤ 1.00');
  }

  // 5. The page's thread after a load and on first presses. Chromium's long-task timing
  // has no peer (the pages are the same); the limit stands in its place in the ratio.
  if (wanted('tasks')) {
    log('long tasks (Chromium), frame gaps (window), read-aloud press (window)');
    const browser = await launchBrowser(siteServer);
    try {
      const after = await longTasksAfterLoad(browser.context);
      const worst = Math.max(...after.longest);
      row(`longest task 2 s after load, worst of ${LESSONS.length}`, `${worst.toFixed(0)} ms`, '(Chromium)', worst / 50, '≤ 1.00 (50 ms)');
      const search = await searchFirstOpening(browser.context);
      row('search opened + first query, longest task', `${search.longestMs.toFixed(0)} ms`, '(Chromium)', search.longestMs / 100, '≤ 1.00 (100 ms)');
      row('search first query answered', `${search.queryMs.toFixed(0)} ms`, '(Chromium)', search.queryMs / 100, '≤ 1.00 (100 ms)');
    } finally {
      await browser.close();
    }
    const gaps = { ours: await frameGaps(launchOurs), peer: await frameGaps(launchPeer) };
    const gap = [median(gaps.ours), median(gaps.peer)];
    row(`frame gap 2 s after load, median of ${LESSONS.length}`, `${gap[0].toFixed(0)} ms`, `${gap[1].toFixed(0)} ms`, gap[0] / gap[1], '≤ 1.00');
    const worstGap = [Math.max(...gaps.ours), Math.max(...gaps.peer)];
    row(`frame gap 2 s after load, worst of ${LESSONS.length}`, `${worstGap[0].toFixed(0)} ms`, `${worstGap[1].toFixed(0)} ms`, worstGap[0] / worstGap[1], '');
    try {
      const press = readAloudPressMs();
      row('read-aloud press -> audio playing, median', `${press} ms`, '(window)', press / 300, '≤ 1.00 (300 ms)');
    } catch (err) {
      log(`read-aloud press not measured: ${err.message.split('\n')[0]}`);
    }
  }

  // 6. The two existing pairs.
  if (wanted('tools')) {
    log('asset path and signature verification');
    row('asset path vs raw Brotli decode', '', '', runTool(path.join(build, 'bench/site_store/site_store_bench'), ['--rounds', '15'], /ratio \(median of per-round ratios\): ([\d.]+)x/), '≤ 1.10');
    row('signature check vs minisign -V', '', '', runTool(path.join(build, 'bench/updater/updater_verify_bench'), [], /ratio ours \/ minisign -V:\s+([\d.]+)x/), '≤ 1.10');
  }
} finally {
  await siteServer.stop();
  await nginx.stop();
  rmSync(readerHome, { recursive: true, force: true });
  rmSync(peerHome, { recursive: true, force: true });
}

const widths = [38, 12, 12, 8, 14];
const line = (cells) => '| ' + cells.map((c, i) => String(c).padEnd(widths[i])).join(' | ') + ' |';
console.log(line(['measure', 'reader', 'peer', 'ratio', 'target']));
console.log('|' + widths.map((w) => '-'.repeat(w + 2)).join('|') + '|');
for (const r of rows) console.log(line([r.what, r.ours, r.peer, r.ratio.toFixed(2), r.target]));
