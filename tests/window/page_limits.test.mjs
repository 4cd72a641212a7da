// What one page can do to the reader, in the real reader window: a flood of large calls from
// a page that may call nothing (the window `external`) or from the app's own page keeps the
// UI answering and the reader's memory flat.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';

import { useOutsidePage, useReaders } from './readers.mjs';

const readers = useReaders('vellomira-page-limits-');
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const outside = useOutsidePage();

const rssKiB = (pid) => Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);

// While `flooding` runs, asks the UI thread to answer (`:ping`) again and again; returns the
// slowest answer and the largest growth of the reader's memory over its level before.
async function measureWhile(reader, flooding) {
  const rssBefore = rssKiB(reader.pid);
  let slowest = 0;
  let rssPeak = rssBefore;
  let done = false;
  const probing = (async () => {
    while (!done) {
      const start = performance.now();
      await reader.send(':ping');
      slowest = Math.max(slowest, performance.now() - start);
      rssPeak = Math.max(rssPeak, rssKiB(reader.pid));
      await sleep(20);
    }
  })();
  try {
    await flooding();
  } finally {
    done = true;
    await probing;
  }
  rssPeak = Math.max(rssPeak, rssKiB(reader.pid));
  return { slowestMs: Math.round(slowest), growthMiB: (rssPeak - rssBefore) / 1024 };
}

// A page script that sends 1 MiB calls for `ms` milliseconds straight to the bridge's
// event (no waiting for answers), eight at a time; resolves with how many it sent.
const FLOOD = (cmd, ms) => `
  const big = 'x'.repeat(1 << 20);
  const end = Date.now() + ${ms};
  let id = 1e9;
  let sent = 0;
  while (Date.now() < end) {
    for (let i = 0; i < 8; i++) {
      const call = '{"id":' + (++id) + ',"cmd":${JSON.stringify(cmd)},"args":{"path":"' + big + '"}}';
      document.dispatchEvent(new CustomEvent('vellomira:invoke', { detail: call }));
      sent++;
    }
    await new Promise((resolve) => setTimeout(resolve, 0));
  }
  return sent;`;

// Generous bounds, far from what a loaded machine needs, and far below what a reader that
// reads every message on its UI thread shows (seconds, and hundreds of megabytes).
const SLOWEST_ANSWER_MS = 1000;
const GROWTH_MIB = 50;

describe('a page flooding the bridge', () => {
  test('1 MiB calls from the window external for 3 s: the UI keeps answering, memory stays flat', async (t) => {
    const reader = await readers.start();
    await reader.openExternal(`${outside.url}/external`);
    await reader.waitForLine((l) => l.startsWith('window-load-finished external '));
    let sent = 0;
    const seen = await measureWhile(reader, async () => {
      sent = await reader.run(FLOOD('plugin:app|version', 3000), 'external');
    });
    t.diagnostic(`sent ${sent}; slowest UI answer ${seen.slowestMs} ms; memory +${seen.growthMiB.toFixed(1)} MiB`);
    assert.ok(sent > 8, `sent ${sent}`);
    assert.ok(seen.slowestMs < SLOWEST_ANSWER_MS, `slowest UI answer ${seen.slowestMs} ms`);
    assert.ok(seen.growthMiB < GROWTH_MIB, `memory grew ${seen.growthMiB} MiB`);
    // Still refused, by name, and the app's page still served.
    assert.deepEqual(await reader.run(`return await window.__VELLOMIRA__.core.invoke('plugin:app|version').then((v) => ['ok', v], (e) => ['err', e])`, 'external'),
      ['err', 'Command plugin:app|version not allowed by ACL']);
    await reader.close('external');
    assert.equal(await reader.run(`return await window.__VELLOMIRA__.core.invoke('plugin:app|version')`), '31.36.0');
    assert.equal(await reader.quit(), 0);
  });

  test('1 MiB paths from the app page itself, answered or not: the UI keeps answering, memory stays flat', async (t) => {
    const reader = await readers.start();
    const seen = await measureWhile(reader, async () => {
      // Through invoke, so every answer is counted; nothing that size is normalized.
      const outcome = await reader.run(`
        const big = '/a'.repeat(1 << 19);
        const end = Date.now() + 3000;
        const answers = { ok: 0, refused: {} };
        const waiting = new Set();
        while (Date.now() < end) {
          while (waiting.size < 48) {
            const p = window.__VELLOMIRA__.core.invoke('plugin:path|normalize', { path: big }).then(
              () => { answers.ok++; }, (e) => { const k = String(e).slice(0, 40); answers.refused[k] = (answers.refused[k] || 0) + 1; });
            waiting.add(p);
            p.finally(() => waiting.delete(p));
          }
          await Promise.race(waiting);
        }
        await Promise.all(waiting);
        return answers;`);
      assert.equal(outcome.ok, 0, JSON.stringify(outcome));
      assert.ok(Object.values(outcome.refused).reduce((a, b) => a + b, 0) > 48, JSON.stringify(outcome));
    });
    t.diagnostic(`slowest UI answer ${seen.slowestMs} ms; memory +${seen.growthMiB.toFixed(1)} MiB`);
    assert.ok(seen.slowestMs < SLOWEST_ANSWER_MS, `slowest UI answer ${seen.slowestMs} ms`);
    assert.ok(seen.growthMiB < GROWTH_MIB, `memory grew ${seen.growthMiB} MiB`);
    assert.equal(await reader.run(`return await window.__VELLOMIRA__.core.invoke('plugin:path|normalize', { path: '/a/./b/../c' })`), '/a/c');
    assert.equal(await reader.quit(), 0);
  });
});
