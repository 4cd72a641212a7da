// Where a character of the lesson text is in the reader's window, for real clicks.
import { waitInPage } from './reader-page.mjs';

// The centre of character `at` of the first occurrence of `phrase` in the content's
// text, in window coordinates, once the layout holds still; `null` when not on screen.
export async function characterPoint(reader, phrase, at) {
  const measure = () => reader.run(`
    const phrase = ${JSON.stringify(phrase)};
    const block = [...document.querySelectorAll('.markdown-section h1, .markdown-section h2, .markdown-section p')]
      .find((e) => e.textContent.includes(phrase));
    if (!block) return null;
    const walker = document.createTreeWalker(block, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const i = node.nodeValue.indexOf(phrase);
      if (i < 0) continue;
      const range = document.createRange();
      range.setStart(node, i + ${at});
      range.setEnd(node, i + ${at} + 1);
      let r = range.getBoundingClientRect();
      if (r.top < 60 || r.bottom > innerHeight - 10) { block.scrollIntoView({ block: 'center' }); r = range.getBoundingClientRect(); }
      return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };
    }
    return null;`);
  // The character the page finds under a point (what a click there would hit).
  const under = (p) => reader.run(`const r = document.caretRangeFromPoint(${p.x}, ${p.y});
    if (!r || r.startContainer.nodeType !== 3) return null;
    const v = r.startContainer.nodeValue;
    return [v[r.startOffset - 1] || '', v[r.startOffset] || ''];`);
  const wanted = [...phrase][at];
  await waitInPage(reader, 'return document.fonts.status === "loaded"');
  let last = await measure();
  for (let tries = 0; tries < 50; tries++) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    const now = await measure();
    // Held still, and the character is really there (no slide or font swap under way).
    if (now && JSON.stringify(now) === JSON.stringify(last) && ((await under(now)) || []).includes(wanted)) return now;
    last = now;
  }
  return last;
}
