// Paging with the arrow keys in the real reader window, and the reading position kept
// across a restart of the reader.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { APP_ORIGIN } from './driven.mjs';
import { openInReader, pressKey, waitInPage } from './reader-page.mjs';
import { useReaders } from './readers.mjs';

const LESSON = `${APP_ORIGIN}/vellomiratheon/vellomiratheon-03/2770.html`;
const NEXT_LESSON = `${APP_ORIGIN}/vellomiratheon/vellomiratheon-03/2772.html`;
const OFFSET = 900;

const readers = useReaders('vellomira-navigation-');

const loadsAfter = (reader, mark) => reader.lines.slice(mark).filter((l) => l.startsWith('load-finished '));

test('ArrowRight loads the next lesson once; after a restart the lesson opens where it was left', async () => {
  let reader = await readers.start();
  await openInReader(reader, LESSON);
  await reader.run(`document.querySelector('.book-body').scrollTop = ${OFFSET}; return true`);
  await waitInPage(reader, `return localStorage.getItem('scrollPos-' + location.pathname) === '${OFFSET}'`);

  let mark = reader.lines.length;
  pressKey(reader, 'Right');
  await reader.loaded(NEXT_LESSON, { after: mark });
  await new Promise((resolve) => setTimeout(resolve, 1000));
  assert.deepEqual(loadsAfter(reader, mark).map((l) => l.split(' ')[1]), [NEXT_LESSON], 'one key press, one page load');
  await waitInPage(reader, "return document.readyState === 'complete'");
  assert.equal(await reader.run("return document.querySelector('.book-body').scrollTop"), 0);

  assert.equal(await reader.quit(), 0);
  reader = await readers.start();

  // Back to the lesson the way a reader would: its neighbour, then ArrowLeft.
  await openInReader(reader, NEXT_LESSON);
  mark = reader.lines.length;
  pressKey(reader, 'Left');
  await reader.loaded(LESSON, { after: mark });
  await waitInPage(reader, `return document.readyState === 'complete' && Math.round(document.querySelector('.book-body').scrollTop) === ${OFFSET}`);
  assert.deepEqual(loadsAfter(reader, mark).map((l) => l.split(' ')[1]), [LESSON]);
  assert.equal(await reader.quit(), 0);
});
