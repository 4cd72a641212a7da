// How busy a flooding page makes the reader: the UI thread's answer time (the driven
// reader's `:ping`, every 20 ms) and the reader's resident memory, idle and while a page
// sends 1 MiB bridge calls for a few seconds, from the window `external` (granted nothing)
// and from the app page (1 MiB paths to plugin:path|normalize). Prints the median, 95th
// percentile and slowest answer and the memory growth of each phase. Not run by the tests.
//
//   VELLOMIRA_DRIVEN=build/vellomira-driven \
//     xvfb-run -a -s "-screen 0 1600x1000x24" node bench/window/bridge_flood.mjs [seconds]
import { readFileSync, rmSync } from 'node:fs';
import http from 'node:http';

import { APP_ORIGIN, launchReader, makeHome } from '../../tests/window/driven.mjs';

const seconds = Number(process.argv[2] || 3);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const rssKiB = (pid) => Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);

async function phase(reader, name, work) {
  const before = rssKiB(reader.pid);
  let peak = before;
  const answers = [];
  let done = false;
  const probing = (async () => {
    while (!done) {
      const start = performance.now();
      await reader.send(':ping');
      answers.push(performance.now() - start);
      peak = Math.max(peak, rssKiB(reader.pid));
      await sleep(20);
    }
  })();
  await work();
  done = true;
  await probing;
  answers.sort((a, b) => a - b);
  const at = (q) => answers[Math.min(answers.length - 1, Math.floor(q * answers.length))].toFixed(1);
  console.log(`${name}: ${answers.length} answers, median ${at(0.5)} ms, p95 ${at(0.95)} ms, slowest ${at(1)} ms; ` +
              `memory +${((peak - before) / 1024).toFixed(1)} MiB (peak ${(peak / 1024).toFixed(0)} MiB)`);
}

const server = http.createServer((req, res) => {
  res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
  res.end('<!DOCTYPE html><title>outside</title><p>outside page</p>');
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const home = makeHome('vellomira-bench-flood-');
const reader = await launchReader({ home });
await reader.loaded(`${APP_ORIGIN}/`);
await reader.openExternal(`http://127.0.0.1:${server.address().port}/`);
await reader.waitForLine((l) => l.startsWith('window-load-finished external '));

await phase(reader, 'idle', () => sleep(seconds * 1000));
await phase(reader, 'external, 1 MiB calls', () => reader.run(`
  const big = 'x'.repeat(1 << 20);
  const end = Date.now() + ${seconds * 1000};
  let id = 1e9;
  while (Date.now() < end) {
    for (let i = 0; i < 8; i++) {
      document.dispatchEvent(new CustomEvent('vellomira:invoke', { detail: '{"id":' + (++id) + ',"cmd":"plugin:app|version","args":{"a":"' + big + '"}}' }));
    }
    await new Promise((resolve) => setTimeout(resolve, 0));
  }
  return id;`, 'external'));
await phase(reader, 'app page, 1 MiB paths', () => reader.run(`
  const big = '/a'.repeat(1 << 19);
  const end = Date.now() + ${seconds * 1000};
  const waiting = new Set();
  while (Date.now() < end) {
    while (waiting.size < 48) {
      const p = window.__VELLOMIRA__.core.invoke('plugin:path|normalize', { path: big }).catch(() => {});
      waiting.add(p);
      p.finally(() => waiting.delete(p));
    }
    await Promise.race(waiting);
  }
  await Promise.all(waiting);
  return true;`));
await reader.quit();
server.close();
rmSync(home, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
