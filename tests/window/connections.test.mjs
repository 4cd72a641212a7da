// The reader's app-origin connections over a reading session with pauses: paging through
// a volume, then letting the view go idle, three times over. Whatever the web view opened
// is closed again, so the reader's open descriptors stay flat and no socket waits in
// CLOSE-WAIT.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync, readlinkSync } from 'node:fs';
import net from 'node:net';
import { test } from 'node:test';

import { APP_ORIGIN } from './driven.mjs';
import { openInReader, pressKey, waitInPage, RUNTIME_STARTED } from './reader-page.mjs';
import { useReaders } from './readers.mjs';

const FIRST_LESSON = `${APP_ORIGIN}/vellomiratheon/vellomiratheon-03/2770.html`;
const PAGES_PER_ROUND = 10;
const IDLE_MS = 20_000; // longer than the proxy's idle timeout

const readers = useReaders('vellomira-connections-');

function socketInodes(pid) {
  const links = readdirSync(`/proc/${pid}/fd`).map((fd) => {
    try { return readlinkSync(`/proc/${pid}/fd/${fd}`); } catch { return ''; }
  });
  return { links, inodes: new Set(links.map((l) => /^socket:\[(\d+)\]$/.exec(l)?.[1]).filter(Boolean)) };
}

// The loopback port the reader's app-origin proxy listens on (state 0A: LISTEN).
function proxyPort(pid) {
  const { inodes } = socketInodes(pid);
  for (const line of readFileSync('/proc/net/tcp', 'utf8').split('\n').slice(1)) {
    const fields = line.trim().split(/\s+/);
    if (fields[3] === '0A' && inodes.has(fields[9]) && fields[1].startsWith('0100007F:')) return parseInt(fields[1].split(':')[1], 16);
  }
  return null;
}

function descriptors(pid) {
  const { links, inodes } = socketInodes(pid);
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

// Another local process holding hundreds of connections whose requests never finish (a
// header line now and then) cannot keep the reader's own pages out.
test('pages still turn while other local clients hold 520 unfinished requests on the proxy', async () => {
  const reader = await readers.start();
  await openInReader(reader, FIRST_LESSON);
  const port = proxyPort(reader.pid);
  assert.ok(port, 'the reader listens on a loopback port');
  const held = [];
  for (let i = 0; i < 520; i += 1) {
    const socket = net.connect(port, '127.0.0.1');
    socket.on('error', () => {});
    socket.write('GET http://vellomira.localhost/ HTTP/1.1\r\nHost: vellomira.localhost\r\n');
    held.push(socket);
  }
  const trickle = setInterval(() => held.forEach((s) => s.writable && s.write('X-Trickle: 1\r\n')), 2000);
  try {
    for (let page = 0; page < 5; page += 1) {
      const mark = reader.lines.length;
      pressKey(reader, 'Right');
      await reader.loaded(undefined, { after: mark });
      await waitInPage(reader, `return ${RUNTIME_STARTED}`);
    }
  } finally {
    clearInterval(trickle);
    held.forEach((s) => s.destroy());
  }
  assert.equal(await reader.quit(), 0);
});
