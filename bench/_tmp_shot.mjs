import { execFileSync } from 'node:child_process';
import { launchReader, makeHome, APP_ORIGIN } from '../tests/window/driven.mjs';
import { waitInPage, openInReader, clickAt, RUNTIME_STARTED } from '../tests/window/reader-page.mjs';
const [lesson, phrase, at, out] = process.argv.slice(2);
const reader = await launchReader({ home: makeHome('shot-'), executable: 'build/vellomira-driven' });
await reader.loaded(`${APP_ORIGIN}/`);
await openInReader(reader, `${APP_ORIGIN}/vellomiratheon/${lesson}.html`);

await new Promise((r) => setTimeout(r, 1500));
const point = async () => reader.run(`
  const phrase = ${JSON.stringify(phrase)}; const at = ${Number(at)};
  for (const p of document.querySelectorAll('.markdown-section p')) {
    const i = p.textContent.indexOf(phrase); if (i < 0) continue;
    p.scrollIntoView({ block: 'center' });
    const walker = document.createTreeWalker(p, NodeFilter.SHOW_TEXT); let n = 0, node;
    while ((node = walker.nextNode())) { const len = node.textContent.length;
      if (n + len > i + at) { const r = document.createRange(); r.setStart(node, i + at - n); r.setEnd(node, i + at - n + 1);
        const b = r.getBoundingClientRect(); return { x: Math.round(b.left + b.width / 2), y: Math.round(b.top + b.height / 2) }; }
      n += len; }
  } return null;`);
await point();
await new Promise((r) => setTimeout(r, 500));
await clickAt(reader, point);
await new Promise((r) => setTimeout(r, 1200));
console.log(await reader.run(`const b = document.querySelector('.lookup-popover'); return b ? b.innerText.slice(0, 600) : null`));
execFileSync('import', ['-window', 'root', out]);
await reader.quit();
