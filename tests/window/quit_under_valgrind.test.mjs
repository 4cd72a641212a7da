// The reader's own process under valgrind memcheck from start to exit: the app window, an
// external window, then both closed. Ending tears down the web engine (contexts, proxy,
// site handler) after the last window; a read or free out of order shows as an error.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';

import { APP_ORIGIN } from './driven.mjs';
import { useReaders } from './readers.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const readers = useReaders('vellomira-valgrind-');
const ERRORS = 99;

test('start, an external window and the end run without a memory error in the reader', async () => {
  const log = path.join(readers.home, 'valgrind.log');
  const reader = await readers.launch({
    executable: 'valgrind',
    args: ['--leak-check=no', `--error-exitcode=${ERRORS}`, `--suppressions=${path.join(here, 'webkit.supp')}`,
      `--log-file=${log}`, process.env.VELLOMIRA_DRIVEN],
    // WebKit's own allocator hides its blocks from memcheck; this makes it use malloc.
    env: { Malloc: '1' },
  });
  await reader.loaded(`${APP_ORIGIN}/`, { timeoutMs: 600_000 });
  assert.equal(await reader.openExternal('about:blank'), null);
  await reader.close('main');
  await reader.close('external');
  const { code } = await reader.exited;
  assert.equal(code, 0, readFileSync(log, 'utf8'));
});
