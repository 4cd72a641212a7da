// What a test does in the page and window of one vellomira-driven process: real key
// presses and clicks sent with xdotool under Xvfb, waits for page states, page loads.
import { execFileSync } from 'node:child_process';

const xdotool = (...args) => execFileSync('xdotool', args, { encoding: 'utf8' }).trim();

// A function-body expression: the page has loaded, its runtime has started, and so have the
// reader's own features, which start after the first paint.
export const RUNTIME_STARTED = "document.readyState === 'complete' && !!(window.gitbook && window.gitbook.state && window.gitbook.state.config) && performance.getEntriesByName('vellomira-started').length > 0";

// The reader's top-level window, given keyboard focus.
export function focusReader(reader) {
  const ids = xdotool('search', '--onlyvisible', '--pid', String(reader.pid), '--name', '^Vellomira$').split('\n').filter(Boolean);
  if (ids.length === 0) throw new Error('no visible reader window');
  xdotool('windowfocus', '--sync', ids[0]);
  return ids[0];
}

export function pressKey(reader, key) {
  focusReader(reader);
  xdotool('key', '--clearmodifiers', key);
}

// Polls a function body in the page until it returns true.
export async function waitInPage(reader, body, { timeoutMs = 30000, intervalMs = 100 } = {}) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    let value;
    try {
      value = await reader.run(body);
    } catch {
      value = false; // the document may be between loads
    }
    if (value === true) return;
    if (Date.now() > deadline) throw new Error(`timed out waiting in the page for: ${body}`);
    await new Promise((resolve) => setTimeout(resolve, intervalMs));
  }
}

// Loads a page of the site in `main` and waits until its runtime has started.
export async function openInReader(reader, url) {
  const mark = reader.lines.length;
  await reader.run(`location.href = ${JSON.stringify(url)}; return true`);
  await reader.loaded(url, { after: mark });
  await waitInPage(reader, `return location.href === ${JSON.stringify(url)} && ${RUNTIME_STARTED}`);
}

// The middle of the first element matching `selector`, once it is inside the window and
// has stopped moving (the sidebar slides in after a page load).
async function settledCentre(reader, selector) {
  const measure = () => reader.run(`const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
    return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2),
             inside: r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight }`);
  const deadline = Date.now() + 10000;
  let last = await measure();
  for (;;) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    const now = await measure();
    if (now.inside && now.x === last.x && now.y === last.y) return now;
    if (Date.now() > deadline) throw new Error(`${selector} never settled inside the window: ${JSON.stringify(now)}`);
    last = now;
  }
}

// Counts the clicks the page receives, from now on; -1 once another document has replaced it.
const WATCH_CLICKS = `window.__clicksSeen = 0;
  if (!window.__clickWatch) {
    window.__clickWatch = true;
    window.addEventListener('click', () => { window.__clicksSeen += 1; }, true);
  }
  return true`;
const CLICKS_SEEN = 'return window.__clickWatch ? window.__clicksSeen : -1';

// A real left click at window point `at()` (a function giving { x, y } when the page holds
// still). Now and then the X server's click never reaches the page (seen under a loaded
// machine): only then, when the page saw no click at all and is still the same document,
// the click is sent again. A click the page saw is never repeated, so a click that reached
// the page and did nothing still fails the test that made it.
export async function clickAt(reader, at) {
  for (let attempt = 0; attempt < 3; attempt += 1) {
    await reader.run(WATCH_CLICKS);
    const { x, y } = await at();
    const id = focusReader(reader);
    // No --sync: with the pointer already on that point (the same place in the last reader),
    // xdotool waits about 15 s for a motion that never comes. The server keeps the move and
    // the click in order without it.
    xdotool('mousemove', '--window', id, String(x), String(y), 'click', '1');
    const mark = reader.lines.length;
    const deadline = Date.now() + 10000;
    for (;;) {
      // A page that is being left may never answer: a load since the click, or an error,
      // means the click has led somewhere.
      const answer = reader.run(CLICKS_SEEN).catch(() => -1);
      const seen = await Promise.race([answer, new Promise((resolve) => setTimeout(() => resolve(null), 500))]);
      if (seen !== null && seen !== 0) return;
      if (reader.lines.slice(mark).some((l) => l.startsWith('load-finished '))) return;
      if (Date.now() > deadline) break;
      if (seen === 0) await new Promise((resolve) => setTimeout(resolve, 50));
    }
    console.error(`# the page saw no click at ${x},${y}; clicking again`);
  }
  throw new Error('three clicks never reached the page');
}

// A real left click in the middle of the first element matching `selector`.
export async function click(reader, selector) {
  await clickAt(reader, () => settledCentre(reader, selector));
}

// The native dialog titled `title` (a window of the reader's process other than `main`), once
// it is on screen, given the keyboard.
export async function focusDialog(reader, title) {
  const deadline = Date.now() + 30000;
  for (;;) {
    let ids = [];
    try {
      ids = xdotool('search', '--onlyvisible', '--pid', String(reader.pid), '--name', '.').split('\n').filter(Boolean);
    } catch {
      ids = []; // xdotool exits 1 while nothing matches
    }
    const dialog = ids.find((id) => {
      try {
        return xdotool('getwindowname', id) === title;
      } catch {
        return false; // gone meanwhile
      }
    });
    if (dialog) {
      xdotool('windowfocus', '--sync', dialog);
      return dialog;
    }
    if (Date.now() > deadline) throw new Error(`no dialog titled ${title}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// The message of a "dialog <label> <kind> <json> <ms>" line.
export const dialogMessage = (line) => JSON.parse(line.split(' ').slice(3, -1).join(' '));
