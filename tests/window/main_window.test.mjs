// The real reader under Xvfb with a temporary HOME: the window `main`, the app-origin proxy,
// storage that survives a restart, and the rule that the app ends with its last window.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync, readlinkSync, mkdirSync, existsSync } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { describe, test } from 'node:test';

import { APP_ORIGIN, makeHome } from './driven.mjs';
import { focusReader, openInReader } from './reader-page.mjs';
import { useReaders } from './readers.mjs';

const HOME_URL = `${APP_ORIGIN}/`;
const outputDir = process.env.VELLOMIRA_TEST_OUTPUT ?? makeHome('vellomira-window-shots-');
mkdirSync(outputDir, { recursive: true });

const readers = useReaders();

const xdotool = (...args) => execFileSync('xdotool', args, { encoding: 'utf8' }).trim();

// Ports on 127.0.0.1 that the process `pid` listens on (from its own socket table).
function loopbackListeningPorts(pid) {
  const inodes = new Set();
  for (const fd of readdirSync(`/proc/${pid}/fd`)) {
    try {
      const m = /^socket:\[(\d+)\]$/.exec(readlinkSync(`/proc/${pid}/fd/${fd}`));
      if (m) inodes.add(m[1]);
    } catch { /* closed meanwhile */ }
  }
  const ports = [];
  for (const row of readFileSync(`/proc/${pid}/net/tcp`, 'utf8').split('\n').slice(1)) {
    const cols = row.trim().split(/\s+/);
    if (cols.length < 10 || cols[3] !== '0A' || !inodes.has(cols[9])) continue; // 0A: LISTEN
    const [addr, port] = cols[1].split(':');
    if (addr === '0100007F') ports.push(parseInt(port, 16));
  }
  return ports;
}

// One request in absolute form, as a browser sends it to an HTTP proxy.
function viaProxy(port, url) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, path: url, headers: { host: new URL(url).host } }, (res) => {
      let body = '';
      res.setEncoding('utf8');
      res.on('data', (d) => { body += d; });
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body }));
    });
    req.on('error', reject);
    req.end();
  });
}

describe('window main', () => {
  const { home } = readers;
  let reader;

  test('opens on the home page of the app origin', async () => {
    reader = await readers.launch({ home });
    await reader.loaded(HOME_URL);
    const page = await reader.run(
      'return { href: location.href, origin: location.origin, title: document.title, text: document.body.innerText.length, w: innerWidth, h: innerHeight }');
    assert.equal(page.href, HOME_URL);
    assert.equal(page.origin, APP_ORIGIN);
    assert.ok(page.text > 0, 'the home page has text');
    assert.equal(page.w, 1280);
    assert.equal(page.h, 720);
  });

  test('is titled "Vellomira", 1280 x 720 and centred', async () => {
    const ids = xdotool('search', '--onlyvisible', '--pid', String(reader.pid), '--name', '^Vellomira$').split('\n');
    assert.equal(ids.length, 1);
    assert.equal(xdotool('getwindowname', ids[0]), 'Vellomira');
    const g = Object.fromEntries(xdotool('getwindowgeometry', '--shell', ids[0]).split('\n').map((l) => l.split('=')));
    const [screenW, screenH] = xdotool('getdisplaygeometry').split(' ').map(Number);
    assert.equal(Number(g.WIDTH), 1280);
    assert.equal(Number(g.HEIGHT), 720);
    assert.ok(Math.abs(Number(g.X) - (screenW - 1280) / 2) <= 1, `x=${g.X} on a ${screenW} wide screen`);
    assert.ok(Math.abs(Number(g.Y) - (screenH - 720) / 2) <= 1, `y=${g.Y} on a ${screenH} high screen`);

    // The page is painted, not blank: a picture of the window has contrast.
    await reader.run('await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 500)))');
    const windowShot = path.join(outputDir, 'main-window.png');
    execFileSync('import', ['-window', ids[0], windowShot]);
    execFileSync('import', ['-window', 'root', path.join(outputDir, 'screen.png')]);
    const contrast = Number(execFileSync('identify', ['-format', '%[fx:standard_deviation]', windowShot], { encoding: 'utf8' }));
    assert.ok(contrast > 0.02, `the window looks blank (standard deviation ${contrast}); see ${windowShot}`);
  });

  test('the web view zoom keys are off', async () => {
    await reader.run('window.__keys = []; addEventListener("keydown", (e) => __keys.push((e.ctrlKey ? "ctrl+" : "") + e.key), true); return null');
    focusReader(reader);
    xdotool('key', '--clearmodifiers', 'ctrl+plus', 'ctrl+equal', 'ctrl+plus', 'ctrl+minus');
    const seen = await reader.run('await new Promise((r) => setTimeout(r, 500)); return { keys: __keys, w: innerWidth, dpr: devicePixelRatio }');
    assert.ok(seen.keys.some((k) => k.startsWith('ctrl+')), `the keys reached the page: ${JSON.stringify(seen.keys)}`);
    assert.equal(seen.w, 1280, 'the page was not zoomed');
    assert.equal(seen.dpr, 1);
  });

  test('its proxy serves the app origin, and the page cannot reach another host through it', async () => {
    const ports = loopbackListeningPorts(reader.pid);
    assert.ok(ports.length >= 1, 'the reader listens on 127.0.0.1');
    const answers = await Promise.all(ports.map((p) => viaProxy(p, HOME_URL)));
    const proxyPort = ports[answers.findIndex((a) => a.status === 200)];
    assert.ok(proxyPort, 'one of its loopback ports serves the app origin');
    const homeAnswer = await viaProxy(proxyPort, HOME_URL);
    assert.match(homeAnswer.headers['content-type'], /^text\/html/);
    assert.equal(homeAnswer.headers['access-control-allow-origin'], APP_ORIGIN);

    // Which hosts the proxy refuses is the proxy's own test; here the page tries: a loopback server
    // that would answer any origin (CORS open) sees no request, and the page sees a failure.
    let hits = 0;
    const open = http.createServer((req, res) => {
      hits += 1;
      res.writeHead(200, { 'Access-Control-Allow-Origin': '*', 'Content-Type': 'text/plain' });
      res.end('reached');
    });
    await new Promise((resolve) => open.listen(0, '127.0.0.1', resolve));
    try {
      const target = `http://127.0.0.1:${open.address().port}/`;
      // The control: the server does answer a direct request with an open CORS header.
      assert.equal((await fetch(target)).headers.get('access-control-allow-origin'), '*');
      hits = 0;
      const fromPage = await reader.run(
        `try { return await (await fetch(${JSON.stringify(target)})).text(); } catch (e) { return "refused"; }`);
      assert.equal(fromPage, 'refused');
      assert.equal(hits, 0, 'the loopback server was reached from the page');
    } finally {
      await new Promise((resolve) => open.close(resolve));
    }
  });

  test('local storage written by the page is there after a restart', async () => {
    const value = `kept-${Date.now()}`;
    await reader.run(`localStorage.setItem("vellomira-window-test", ${JSON.stringify(value)}); return null`);
    assert.equal(await reader.quit(), 0);
    assert.ok(existsSync(path.join(home, '.local/share/com.vellomiratheon.desktop')), 'profile folder named after the identifier');

    const again = await readers.launch({ home });
    await again.loaded(HOME_URL);
    assert.equal(await again.run('return localStorage.getItem("vellomira-window-test")'), value);
    assert.equal(await again.quit(), 0);
  });
});

describe("the page's process ending", () => {
  const LESSON = `${APP_ORIGIN}/vellomiratheon/vellomiratheon-01/2696.html`;

  // The web engine's page process of `reader` (a child of the reader's own process).
  function pageProcess(reader) {
    const children = readFileSync(`/proc/${reader.pid}/task/${reader.pid}/children`, 'utf8').trim().split(/\s+/);
    const found = children.filter((pid) => pid && readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('WebKitWebProcess'));
    assert.equal(found.length, 1, `page processes: ${found}`);
    return Number(found[0]);
  }

  // Kills the page's process; resolves with the next load that follows (of `uri` if given).
  async function crashPage(reader, uri) {
    const mark = reader.lines.length;
    const pid = pageProcess(reader);
    process.kill(pid, 'SIGKILL');  // as the kernel ends a process out of memory
    // Gone before the next check, so that the next crash is of the new process.
    for (let i = 0; i < 200 && existsSync(`/proc/${pid}`) && !readFileSync(`/proc/${pid}/stat`, 'utf8').includes(') Z'); i++) {
      await new Promise((resolve) => setTimeout(resolve, 25));
    }
    return reader.loaded(uri, { after: mark });
  }

  test('a crashed page is shown again where it was; one that keeps crashing gets a notice, and the reader lives on', async () => {
    const reader = await readers.start();
    await openInReader(reader, LESSON);

    await crashPage(reader, LESSON);
    const again = await reader.run('return { href: location.href, bridge: typeof window.__VELLOMIRA__, text: document.querySelector(".markdown-section h1").textContent }');
    assert.equal(again.href, LESSON);
    assert.equal(again.bridge, 'object', 'the page has the bridge again');
    assert.match(again.text, /学而时习之/);

    // Two more within the minute are shown again; the fourth gets the notice.
    for (let i = 0; i < 2; i++) await crashPage(reader, LESSON);
    await crashPage(reader);
    const notice = await reader.run('return { href: location.href, text: document.body.innerText }');
    assert.notEqual(notice.href, LESSON);
    assert.match(notice.text, /页面意外停止/);
    assert.equal(reader.child.exitCode, null, 'the reader is still running');
    assert.equal(await reader.quit(), 0);
  });
});

describe('scripts evaluated at start-up', () => {
  test('a script queued before the first page arrives runs in that page, once', async () => {
    const reader = await readers.launch({ home: makeHome() });
    // Sent before the home page has replaced the initial blank document.
    const queued = reader.queueScript('window.__early = (window.__early || 0) + 1; document.documentElement.dataset.early = "yes"');
    await reader.loaded(HOME_URL);
    await queued;
    assert.deepEqual(await reader.run('return [window.__early, document.documentElement.dataset.early]'), [1, 'yes']);
    // A later full page load does not get it again.
    await reader.run('location.reload(); return null');
    await reader.loaded(HOME_URL, { after: reader.lines.findIndex((l) => l.startsWith('load-finished ')) + 1 });
    assert.equal(await reader.run('return window.__early ?? null'), null);
    assert.equal(await reader.quit(), 0);
  });
});

describe('windows and the end of the event loop', () => {
  test('external windows are separate, unique, and keep the app alive', async () => {
    const server = http.createServer((req, res) => {
      res.writeHead(200, { 'content-type': 'text/html' });
      res.end('<!DOCTYPE html><title>outside</title><p>outside page</p>');
    });
    await new Promise((r) => server.listen(0, '127.0.0.1', r));
    const outside = `http://127.0.0.1:${server.address().port}/`;
    try {
      const reader = await readers.launch({ home: makeHome() });
      await reader.loaded(HOME_URL);
      await reader.run('localStorage.setItem("only-in-main", "1"); return null');

      assert.equal(await reader.openExternal(outside), null);
      await reader.waitForLine((l) => l.startsWith(`window-load-finished external ${outside} `));
      await assert.rejects(reader.openExternal(outside), /external/, 'a second external window is refused');
      // Not through the app proxy, and not with the reader's storage.
      assert.equal(await reader.run('return document.title', 'external'), 'outside');
      assert.equal(await reader.run('return localStorage.getItem("only-in-main")', 'external'), null);

      await reader.close('main');
      await new Promise((r) => setTimeout(r, 1500));
      assert.equal(reader.child.exitCode, null, 'still running while `external` is open');
      await reader.close('external');
      const { code } = await reader.exited;
      assert.equal(code, 0);
      // The web contexts and the proxy go with the last window; a release out of order or
      // made twice is reported by GLib on standard error.
      assert.doesNotMatch(reader.stderr, /-CRITICAL \*\*|GLib-GObject-WARNING \*\*/);
    } finally {
      server.close();
    }
  });
});
