// The word lookup in the real reader window: a real click on a character of the lesson
// text draws the pop-over with the word's reading and senses, inside the window.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { APP_ORIGIN } from './driven.mjs';
import { characterPoint } from './lookup-point.mjs';
import { clickAt, openInReader, waitInPage } from './reader-page.mjs';
import { useReaders } from './readers.mjs';

const LESSON = `${APP_ORIGIN}/vellomiratheon/vellomiratheon-01/2696.html`;
const readers = useReaders('vellomira-lookup-');

test('a click on 说 of 不亦说乎 shows the phrase with its classical reading', async () => {
  const reader = await readers.start();
  await openInReader(reader, LESSON);
  const point = await characterPoint(reader, '不亦说乎', 2);
  assert.ok(point);
  await clickAt(reader, async () => point);
  await waitInPage(reader, "return !!document.querySelector('.lookup-popover .lookup-word')");
  assert.equal(await reader.run("return document.querySelector('.lookup-popover .lookup-word').textContent"), '不亦说乎');
  const shown = await reader.run(`const box = document.querySelector('.lookup-popover');
    const r = box.getBoundingClientRect();
    return { reading: box.querySelector('.lookup-reading').textContent, role: box.getAttribute('role'),
             senses: box.querySelectorAll('.lookup-sense').length, visible: getComputedStyle(box).visibility,
             inside: r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight && r.width > 100 }`);
  assert.deepEqual(shown, { reading: 'bù yì yuè hū', role: 'dialog', senses: shown.senses, visible: 'visible', inside: true });
  assert.ok(shown.senses >= 1);
  assert.equal(await reader.quit(), 0);
});
