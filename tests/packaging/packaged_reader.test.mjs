// The packaged reader, unpacked into a scratch root, starts under Xvfb with the window
// class its desktop entry names and shows the same home page as the build's reader.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { readFileSync, rmSync } from 'node:fs';
import path from 'node:path';
import { after, test } from 'node:test';

import { APP_ORIGIN, launchReader, makeHome } from '../window/driven.mjs';
import { RUNTIME_STARTED, waitInPage } from '../window/reader-page.mjs';
import { IDENTIFIER, PRODUCT_NAME, desktopEntryFields, run, unpackedRoot } from './package.mjs';

// Classic scrollbars: overlay ones fade in and out and would make two pictures of the
// same page differ.
process.env.GTK_OVERLAY_SCROLLING = '0';

const root = unpackedRoot();
const homes = [];
const children = [];
after(() => {
  children.forEach((c) => { if (c.exitCode === null && c.signalCode === null) c.kill('SIGKILL'); });
  homes.forEach((h) => rmSync(h, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 }));
});
const freshHome = () => { const h = makeHome('vellomira-packaged-'); homes.push(h); return h; };

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The visible top-level window of one process.
function windowOf(pid) {
  try {
    return run('xdotool', ['search', '--onlyvisible', '--pid', String(pid), '--name', `^${PRODUCT_NAME}$`]).trim().split('\n')[0];
  } catch {
    return ''; // xdotool exits 1 when nothing matches
  }
}

async function waitForWindow(pid, timeoutMs = 90_000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const id = windowOf(pid);
    if (id) return id;
    if (Date.now() > deadline) throw new Error(`no visible window of process ${pid}`);
    await sleep(250);
  }
}

// WM_CLASS as [instance name, class], exactly as a desktop reads it.
function windowClass(id) {
  const line = run('xprop', ['-id', id, 'WM_CLASS']);
  return [...line.matchAll(/"([^"]*)"/g)].map((m) => m[1]);
}

const screenshot = (windowId, file) => run('import', ['-window', windowId, file]);

// Pixels that differ by more than a tolerance that absorbs anti-aliasing of the scaled
// logo. The home page against an empty window of its background differs in about 28,000.
const SAME_PAGE_LIMIT = 2000;
function differingPixels(a, b) {
  try {
    run('compare', ['-metric', 'AE', '-fuzz', '10%', a, b, 'null:'], { stdio: ['ignore', 'pipe', 'pipe'] });
    return 0;
  } catch (error) {
    const count = Number.parseFloat(String(error.stderr).trim());
    if (Number.isNaN(count)) throw error;
    return count;
  }
}

test('the unpacked package starts, its window has the desktop entry\'s class, and it shows the home page', async () => {
  const entry = desktopEntryFields(readFileSync(path.join(root, `usr/share/applications/${IDENTIFIER}.desktop`), 'utf8'));
  const wmClass = entry.get('StartupWMClass');
  assert.equal(wmClass, IDENTIFIER);
  const shots = freshHome();

  // The home page as the build's reader shows it, once it has settled.
  const reference = await launchReader({ home: freshHome() });
  children.push(reference.child);
  await reference.loaded(`${APP_ORIGIN}/`);
  await waitInPage(reference, `return ${RUNTIME_STARTED}`);
  const referenceWindow = await waitForWindow(reference.pid);
  await sleep(2000); // the sidebar slides in after the load
  const referenceShot = path.join(shots, 'reference.png');
  screenshot(referenceWindow, referenceShot);
  assert.equal(await reference.quit(), 0);

  // The packaged reader checks for updates two seconds in; its request goes to a closed
  // loopback port through the proxy the update client honours, so no traffic leaves the machine.
  const env = { ...process.env, HOME: freshHome(), https_proxy: 'http://127.0.0.1:9', HTTPS_PROXY: 'http://127.0.0.1:9' };
  for (const name of ['XDG_DATA_HOME', 'XDG_CACHE_HOME', 'XDG_CONFIG_HOME', 'no_proxy', 'NO_PROXY']) delete env[name];
  const packaged = spawn(path.join(root, 'usr/bin/vellomira'), [], {
    env,
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  children.push(packaged);
  let stderr = '';
  packaged.stderr.on('data', (d) => { stderr += d; });
  const packagedWindow = await waitForWindow(packaged.pid);
  assert.deepEqual(windowClass(packagedWindow), [wmClass, wmClass], 'the window class is not the desktop entry\'s StartupWMClass');

  const shot = path.join(shots, 'packaged.png');
  const deadline = Date.now() + 60_000;
  let difference;
  for (;;) {
    screenshot(packagedWindow, shot);
    difference = differingPixels(referenceShot, shot);
    if (difference < SAME_PAGE_LIMIT || Date.now() > deadline) break;
    await sleep(500);
  }
  assert.ok(difference < SAME_PAGE_LIMIT, `the packaged reader's window differs from the home page in ${difference} pixels; stderr:\n${stderr}`);
  packaged.kill('SIGTERM');
});
