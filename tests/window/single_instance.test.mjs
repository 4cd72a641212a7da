// One reader per user: on a session bus, a second start brings the running reader's window
// forward and ends with 0; without a bus, every start runs on its own, as before.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';

import { APP_ORIGIN } from './driven.mjs';
import { useReaders } from './readers.mjs';

const readerWindows = () => {
  try {
    return execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Vellomira$'], { encoding: 'utf8' })
      .trim().split('\n').filter(Boolean);
  } catch {
    return []; // xdotool exits 1 when it finds none
  }
};

test('a second start presents the running reader and ends with 0', async () => {
  const readers = useReaders('vellomira-single-');
  const first = await readers.launch({ unique: true });
  await first.loaded(`${APP_ORIGIN}/`);
  const windowsBefore = readerWindows();
  assert.equal(windowsBefore.length, 1);

  const second = await readers.launch({ unique: true });
  const { code, signal } = await second.exited;
  assert.deepEqual({ code, signal }, { code: 0, signal: null });
  assert.deepEqual(second.lines, [], 'the second start opened no window of its own');
  assert.deepEqual(readerWindows(), windowsBefore);
  // The first one was asked to come forward and still reads on.
  assert.equal(await first.run('return location.href'), `${APP_ORIGIN}/`);
  assert.equal(await first.quit(), 0);

  // Once it has ended, the next start is a reader of its own again.
  const next = await readers.launch({ unique: true });
  await next.loaded(`${APP_ORIGIN}/`);
  assert.equal(await next.quit(), 0);
});

test('without a session bus each start runs on its own', async () => {
  const readers = useReaders('vellomira-no-bus-');
  const env = { DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent/vellomira-no-bus' };
  const first = await readers.launch({ unique: true, env });
  await first.loaded(`${APP_ORIGIN}/`);
  const second = await readers.launch({ unique: true, env });
  await second.loaded(`${APP_ORIGIN}/`);
  assert.equal(readerWindows().length, 2);
  assert.equal(await second.quit(), 0);
  assert.equal(await first.quit(), 0);
});
