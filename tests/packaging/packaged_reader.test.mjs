// The packaged reader, unpacked into a scratch root, starts under Xvfb with the window
// class its desktop entry names and shows the same home page as the build's reader.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { readFileSync, rmSync } from 'node:fs';
import path from 'node:path';
import { after, test } from 'node:test';

import { APP_ORIGIN, launchReader, makeHome } from '../window/driven.mjs';
import { RUNTIME_STARTED, waitInPage } from '../window/reader-page.mjs';
import { IDENTIFIER, desktopEntryFields, run, unpackedRoot } from './package.mjs';

const root = unpackedRoot();
const homes = [];
const children = [];
after(() => {
  children.forEach((c) => { if (c.exitCode === null && c.signalCode === null) c.kill('SIGKILL'); });
  homes.forEach((h) => rmSync(h, { recursive: true, force: true }));
});
const freshHome = () => { const h = makeHome('vellomira-packaged-'); homes.push(h); return h; };

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const escapeRegExp = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

// Visible windows of one process whose class is exactly `windowClass`.
function windowsOf(pid, windowClass) {
  try {
    return run('xdotool', ['search', '--onlyvisible', '--pid', String(pid), '--class', `^${escapeRegExp(windowClass)}$`])
      .trim().split('\n').filter(Boolean);
  } catch {
    return []; // xdotool exits 1 when nothing matches
  }
}

async function waitForWindow(pid, windowClass, timeoutMs = 90_000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const ids = windowsOf(pid, windowClass);
    if (ids.length > 0) return ids[0];
    if (Date.now() > deadline) throw new Error(`no visible window of class ${windowClass}`);
    await sleep(250);
  }
}

const screenshot = (windowId, file) => run('import', ['-window', windowId, file]);

// Pixels that differ by more than a small tolerance (a blinking caret stays under it).
function differingPixels(a, b) {
  try {
    run('compare', ['-metric', 'AE', '-fuzz', '3%', a, b, 'null:'], { stdio: ['ignore', 'pipe', 'pipe'] });
    return 0;
  } catch (error) {
    const count = Number.parseFloat(String(error.stderr).trim());
    if (Number.isNaN(count)) throw error;
    return count;
  }
}

test('the unpacked package starts, its window has the desktop entry\'s class, and it shows the home page', async () => {
  const entry = desktopEntryFields(readFileSync(path.join(root, `usr/share/applications/${IDENTIFIER}.desktop`), 'utf8'));
  const windowClass = entry.get('StartupWMClass');
  assert.equal(windowClass, IDENTIFIER);
  const shots = freshHome();

  // The home page as the build's reader shows it, once it has settled.
  const reference = await launchReader({ home: freshHome() });
  children.push(reference.child);
  await reference.loaded(`${APP_ORIGIN}/`);
  await waitInPage(reference, `return ${RUNTIME_STARTED}`);
  const referenceWindow = await waitForWindow(reference.pid, windowClass);
  await sleep(2000); // the sidebar slides in after the load
  const referenceShot = path.join(shots, 'reference.png');
  screenshot(referenceWindow, referenceShot);
  assert.equal(await reference.quit(), 0);

  const env = { ...process.env, HOME: freshHome() };
  for (const name of ['XDG_DATA_HOME', 'XDG_CACHE_HOME', 'XDG_CONFIG_HOME']) delete env[name];
  const packaged = spawn(path.join(root, 'usr/bin/vellomira'), [], {
    env,
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  children.push(packaged);
  let stderr = '';
  packaged.stderr.on('data', (d) => { stderr += d; });
  const packagedWindow = await waitForWindow(packaged.pid, windowClass);

  const shot = path.join(shots, 'packaged.png');
  const deadline = Date.now() + 60_000;
  let difference;
  for (;;) {
    screenshot(packagedWindow, shot);
    difference = differingPixels(referenceShot, shot);
    if (difference < 1280 * 720 * 0.005 || Date.now() > deadline) break;
    await sleep(500);
  }
  assert.ok(difference < 1280 * 720 * 0.005, `the packaged reader's window differs from the home page in ${difference} pixels; stderr:\n${stderr}`);
  packaged.kill('SIGTERM');
});
