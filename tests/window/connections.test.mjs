// The reader's app-origin connections over a reading session with pauses: paging through
// a volume, then letting the view go idle, three times over. Whatever the web view opened
// is closed again, so the reader's open descriptors stay flat and no socket waits in
// CLOSE-WAIT.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync, readlinkSync } from 'node:fs';
import { test } from 'node:test';

import { APP_ORIGIN } from './driven.mjs';
import { openInReader, pressKey, waitInPage, RUNTIME_STARTED } from './reader-page.mjs';
import { useReaders } from './readers.mjs';

const FIRST_LESSON = `${APP_ORIGIN}/vellomiratheon/vellomiratheon-03/2770.html`;
const PAGES_PER_ROUND = 10;
const IDLE_MS = 20_000; // longer than the proxy's idle timeout

const readers = useReaders('vellomira-connections-');

function descriptors(pid) {
  const links = readdirSync(`/proc/${pid}/fd`).map((fd) => {
    try { return readlinkSync(`/proc/${pid}/fd/${fd}`); } catch { return ''; }
  });
  const inodes = new Set(links.map((l) => /^socket:\[(\d+)\]$/.exec(l)?.[1]).filter(Boolean));
  let closeWait = 0;
  for (const table of ['/proc/net/tcp', '/proc/net/tcp6']) {
    for (const line of readFileSync(table, 'utf8').split('\n').slice(1)) {
      const fields = line.trim().split(/\s+/);
      if (fields[3] === '08' && inodes.has(fields[9])) closeWait += 1;
    }
  }
  return { open: links.length, closeWait };
}

test('paging with pauses keeps the reader\'s descriptors flat', async () => {
  const reader = await readers.start();
  const rounds = [];
  for (let round = 0; round < 3; round += 1) {
    await openInReader(reader, FIRST_LESSON);
    for (let page = 0; page < PAGES_PER_ROUND; page += 1) {
      const mark = reader.lines.length;
      pressKey(reader, 'Right');
      await reader.loaded(undefined, { after: mark });
      await waitInPage(reader, `return ${RUNTIME_STARTED}`);
    }
    await new Promise((resolve) => setTimeout(resolve, IDLE_MS));
    rounds.push(descriptors(reader.pid));
  }
  for (const seen of rounds) assert.equal(seen.closeWait, 0, `sockets left in CLOSE-WAIT: ${JSON.stringify(rounds)}`);
  assert.ok(rounds[2].open <= rounds[0].open, `open descriptors grew: ${JSON.stringify(rounds)}`);
  assert.equal(await reader.quit(), 0);
});
