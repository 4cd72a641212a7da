// Real key presses for the reader window under Xvfb, sent with xdotool to the window of
// one vellomira-driven process.
import { execFileSync } from 'node:child_process';

const xdotool = (...args) => execFileSync('xdotool', args, { encoding: 'utf8' }).trim();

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
export async function waitInPage(reader, body, { timeoutMs = 20000, intervalMs = 100 } = {}) {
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
  await waitInPage(reader, `return location.href === ${JSON.stringify(url)} && document.readyState === 'complete' && !!(window.gitbook && window.gitbook.state && window.gitbook.state.config)`);
}
