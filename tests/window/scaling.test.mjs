// Large text (GNOME's text scaling 1.25, which GTK takes as GDK_DPI_SCALE) and a doubled
// screen scale (GDK_SCALE=2): at 1024 x 700 and 1600 x 1000 the lesson needs no sideways
// scrolling and the header shows every button whole. Pictures are kept for a person to see.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';

import { APP_ORIGIN } from './driven.mjs';
import { useReaders } from './readers.mjs';
import { focusReader, openInReader, waitInPage } from './reader-page.mjs';
import { windowShot } from './desktop/session.mjs';

const LESSON = `${APP_ORIGIN}/vellomiratheon/vellomiratheon-01/2696.html`;
const SIZES = [[1024, 700], [1600, 1000]];

// Sideways overflow of the scrolling boxes, and each header control's box against the
// header's and the window's.
const LAYOUT = `const overflow = ['html', 'body', '.book-body', '.body-inner', '.page-inner']
    .map((s) => document.querySelector(s)).filter(Boolean)
    .filter((el) => el.scrollWidth > el.clientWidth + 1).map((el) => el.className || el.tagName);
  const header = document.querySelector('.book-header').getBoundingClientRect();
  const clipped = [...document.querySelectorAll('.book-header .js-toolbar-action')].map((el) => el.matches('a') ? el : el.querySelector('a'))
    .filter((a) => { const r = a.getBoundingClientRect();
      return r.width === 0 || r.left < header.left - 1 || r.right > Math.min(header.right, innerWidth) + 1 || r.top < header.top - 1 || r.bottom > header.bottom + 1; })
    .map((a) => a.getAttribute('aria-label') || a.title || a.textContent.trim());
  const fontSize = parseFloat(getComputedStyle(document.querySelector('.markdown-section p')).fontSize);
  return { overflow, clipped, innerWidth, dpr: devicePixelRatio, fontSize,
           pageWidth: document.querySelector('.page-inner').getBoundingClientRect().width }`;

for (const [name, env, zoom, dpr] of [['large-text', { GDK_DPI_SCALE: '1.25' }, 1.25, 1], ['scale-2', { GDK_SCALE: '2' }, 1, 2]]) {
  test(`${name}: readable, no sideways scrolling, the whole header, at ${SIZES.map((s) => s.join('x')).join(' and ')}`, async () => {
    const readers = useReaders(`vellomira-${name}-`);
    const reader = await readers.launch({ env });
    await reader.loaded(`${APP_ORIGIN}/`);
    await openInReader(reader, LESSON);
    for (const [width, height] of SIZES) {
      // The window's size in the desktop's own units; X counts device pixels.
      execFileSync('xdotool', ['windowsize', '--sync', focusReader(reader), String(width * dpr), String(height * dpr)]);
      const cssWidth = Math.round(width / zoom);
      await waitInPage(reader, `return Math.abs(innerWidth - ${cssWidth}) <= 2`);
      const layout = await reader.run(LAYOUT);
      await windowShot(reader, `${name}-${width}x${height}`);
      assert.deepEqual(layout.overflow, [], `${width}x${height}: ${JSON.stringify(layout)}`);
      assert.deepEqual(layout.clipped, [], `${width}x${height}: ${JSON.stringify(layout)}`);
      assert.equal(layout.dpr, dpr);
      // The lesson text is at least the default size in the page's own pixels.
      assert.ok(layout.fontSize >= 16, JSON.stringify(layout));
    }
    assert.equal(await reader.quit(), 0);
  });
}
