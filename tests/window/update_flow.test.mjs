// The update flow in the real reader: a local HTTPS update server (a test authority's
// certificate, signatures made by minisign), the two dialogs answered through the test
// build, the Desktop copy, the verified hand-off to the desktop's opener (a recording
// double on PATH), and what happens when endpoints are down, hang or stall.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import https from 'node:https';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { APP_ORIGIN, launchReader, makeHome } from './driven.mjs';

const VERSION = '31.37.0';
const NOTES = "It's \"new\":\n- a back\\slash\n- line\u2028separator\n- </script><script>window.__pwned = 1</script>";
const FILE_NAME = `Marquellon_${VERSION}_amd64.deb`;

const work = makeHome('vellomira-update-');
const run = (cmd, args) => execFileSync(cmd, args, { cwd: work, stdio: ['ignore', 'pipe', 'pipe'] });

// A Debian package as far as the reader looks: an ar archive whose first member is debian-binary.
function arMember(name, data) {
  const field = (text, width) => text.padEnd(width, ' ');
  const header = field(name, 16) + field('0', 12) + field('0', 6) + field('0', 6) + field('100644', 8) + field(String(data.length), 10) + '`\n';
  return Buffer.concat([Buffer.from(header, 'latin1'), data, data.length % 2 ? Buffer.from('\n') : Buffer.alloc(0)]);
}
const PAYLOAD = Buffer.concat([Buffer.from('!<arch>\n'), arMember('debian-binary', Buffer.from('2.0\n')),
  arMember('control.tar.xz', Buffer.from('vellomira test control')), arMember('data.tar.xz', Buffer.alloc(40000, 7))]);
const TAMPERED = Buffer.from(PAYLOAD);
TAMPERED[TAMPERED.length - 1] ^= 1;

let server;
let base;
let signature;
let pubkey;
const mode = { manifest: 'ok', payload: 'ok' };
const requests = [];
const held = [];

before(async () => {
  writeFileSync(path.join(work, 'ext.cnf'), 'subjectAltName=IP:127.0.0.1\n');
  const ec = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes'];
  run('openssl', ['req', '-x509', ...ec, '-keyout', 'ca.key', '-out', 'ca.pem', '-subj', '/CN=vellomira test authority', '-days', '2']);
  run('openssl', ['req', ...ec, '-keyout', 'server.key', '-out', 'server.csr', '-subj', '/CN=127.0.0.1']);
  run('openssl', ['x509', '-req', '-in', 'server.csr', '-CA', 'ca.pem', '-CAkey', 'ca.key', '-CAcreateserial', '-out', 'server.pem', '-days', '2', '-extfile', 'ext.cnf']);
  run('minisign', ['-G', '-W', '-f', '-p', 'key.pub', '-s', 'key.sec']);
  writeFileSync(path.join(work, 'payload.deb'), PAYLOAD);
  run('minisign', ['-S', '-s', 'key.sec', '-m', 'payload.deb', '-x', 'payload.deb.sig', '-t', 'vellomira test release']);
  signature = readFileSync(path.join(work, 'payload.deb.sig')).toString('base64');
  pubkey = readFileSync(path.join(work, 'key.pub')).toString('base64');

  server = https.createServer({ cert: readFileSync(path.join(work, 'server.pem')), key: readFileSync(path.join(work, 'server.key')) }, (req, res) => {
    requests.push(req.url);
    if (req.url === '/manifest.json') {
      if (mode.manifest === 'hang') { held.push(res); return; }
      res.setHeader('Content-Type', 'application/json');
      res.end(JSON.stringify({ version: VERSION, notes: NOTES, pub_date: '2026-12-01T10:00:00Z',
        platforms: { 'linux-x86_64': { url: `${base}/payload.deb`, signature } } }));
    } else if (req.url === '/payload.deb') {
      const bytes = mode.payload === 'tampered' ? TAMPERED : PAYLOAD;
      res.setHeader('Content-Length', bytes.length);
      if (mode.payload === 'stall') { res.write(bytes.subarray(0, 1000)); held.push(res); return; }
      res.end(bytes);
    } else {
      res.statusCode = 404;
      res.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `https://127.0.0.1:${server.address().port}`;
});
after(() => {
  held.forEach((res) => res.destroy());
  server.closeAllConnections();
  server.close();
  rmSync(work, { recursive: true, force: true });
});

// A reader whose update facility asks `endpoint`; its Desktop, temporary folder and opener
// are the test's own.
function startReader(endpoint = `${base}/manifest.json`, { withDesktop = true } = {}) {
  const home = makeHome('vellomira-update-home-');
  const record = path.join(home, 'opened');
  const bin = path.join(home, 'bin');
  if (withDesktop) mkdirSync(path.join(home, 'Desktop'), { recursive: true });
  mkdirSync(path.join(home, 'tmp'));
  mkdirSync(record);
  mkdirSync(bin);
  writeFileSync(path.join(bin, 'xdg-open'), `#!/bin/sh\nprintf '%s' "$1" > "${record}/path"\ncp "$1" "${record}/bytes"\n`);
  chmodSync(path.join(bin, 'xdg-open'), 0o755);
  const env = {
    PATH: `${bin}:${process.env.PATH}`,
    TMPDIR: path.join(home, 'tmp'),
    VELLOMIRA_TEST_UPDATER_SECTION: JSON.stringify({ endpoints: [endpoint], pubkey }),
    VELLOMIRA_TEST_TRUST_ANCHORS: path.join(work, 'ca.pem'),
  };
  return launchReader({ home, env }).then((reader) => Object.assign(reader, { record, desktop: path.join(home, 'Desktop') }));
}

const dialogs = (reader) => reader.lines.filter((l) => l.startsWith('dialog ')).map((l) => {
  const [, label, kind, ...rest] = l.split(' ');
  const ms = Number(rest.pop());
  return { label, kind, message: JSON.parse(rest.join(' ')), ms };
});
const waitForDialog = (reader, match) => reader.waitForLine((l) => l.startsWith('dialog ') && match(JSON.parse(l.split(' ').slice(3, -1).join(' '))), 60_000);
const invoke = (reader, cmd, args = {}) => reader.run(`try { return ['ok', await window.__VELLOMIRA__.core.invoke(${JSON.stringify(cmd)}, ${JSON.stringify(args)})]; } catch (e) { return ['err', e]; }`);

describe('a newer release', () => {
  test('is offered after 2 s, saved to the Desktop, verified and handed to the opener; the reader ends with 0', async () => {
    mode.manifest = 'ok';
    mode.payload = 'ok';
    const reader = await startReader();
    const { code } = await reader.exited;
    assert.equal(code, 0);
    await new Promise((resolve) => setTimeout(resolve, 500)); // the last output lines still being read
    // The hand-off closed the windows and released the web engine before the exit, quietly.
    assert.doesNotMatch(reader.stderr, /-CRITICAL \*\*|GLib-GObject-WARNING \*\*/);

    const seen = dialogs(reader);
    const offer = seen.find((d) => d.message.startsWith('New version'));
    assert.equal(offer.kind, 'confirm');
    assert.equal(offer.message, `New version: ${VERSION} \n\n${NOTES}`);
    assert.ok(offer.ms >= 2000, `offered after ${offer.ms} ms`);
    const prompt = seen.find((d) => d.message.startsWith('✅'));
    assert.equal(prompt.message, `✅ 已保存安装包到桌面:\n${FILE_NAME}\n\n是否立即安装？`);
    assert.deepEqual(readFileSync(path.join(reader.desktop, FILE_NAME)), PAYLOAD);
    assert.deepEqual(readdirSync(reader.desktop), [FILE_NAME], 'no partial file left');

    const opened = readFileSync(path.join(reader.record, 'path'), 'utf8');
    assert.ok(opened.startsWith(path.join(reader.home, 'tmp')), opened);
    assert.ok(opened.endsWith('.deb'));
    assert.deepEqual(readFileSync(path.join(reader.record, 'bytes')), PAYLOAD);
    assert.match(reader.stderr, /\[Updater\] Checking for updates\.\.\.\n(.|\n)*\[Updater\] New version found: 31\.37\.0\n/);
  });

  test('a tampered installer ends in "安装失败: " with the signature message, and the reader runs on', async () => {
    mode.payload = 'tampered';
    const reader = await startReader();
    await waitForDialog(reader, (m) => m.startsWith('安装失败: '));
    const failed = dialogs(reader).find((d) => d.message.startsWith('安装失败: '));
    assert.equal(failed.message, '安装失败: The signature verification failed');
    assert.ok(!existsSync(path.join(reader.record, 'path')), 'nothing was opened');
    assert.equal(await reader.run('return 1 + 1'), 2);
    assert.equal(await reader.quit(), 0);
  });

  test('an account without a Desktop folder gets one, as the desktop would make it, with the copy in it', async () => {
    mode.manifest = 'ok';
    mode.payload = 'ok';
    const reader = await startReader(undefined, { withDesktop: false });
    await reader.send(':dialogs cancel');
    await waitForDialog(reader, (m) => m.startsWith('New version'));
    assert.deepEqual(await invoke(reader, 'download_and_install_update'), ['ok', null]);
    assert.deepEqual(readFileSync(path.join(reader.desktop, FILE_NAME)), PAYLOAD);
    assert.equal(await reader.quit(), 0);
  });

  test('Cancel invokes nothing', async () => {
    mode.payload = 'ok';
    const reader = await startReader();
    await reader.send(':dialogs cancel');
    const mark = requests.length;
    await waitForDialog(reader, (m) => m.startsWith('New version'));
    await new Promise((resolve) => setTimeout(resolve, 1500));
    assert.deepEqual(requests.slice(mark).filter((u) => u !== '/manifest.json'), []);
    assert.equal(dialogs(reader).length, 1);
    // Keys read in the page: the way back to the test does not keep their order.
    const [keys, status] = await reader.run("const s = await window.__VELLOMIRA__.core.invoke('check_for_update'); return [Object.keys(s), s]");
    assert.deepEqual(keys, ['available', 'version', 'body']);
    assert.deepEqual(status, { available: true, version: VERSION, body: NOTES });
    assert.equal(await reader.quit(), 0);
  });
});

describe('endpoints that fail', () => {
  test('unreachable: the home page shows, the log says why, no dialog', async () => {
    const closed = http.createServer();
    await new Promise((resolve) => closed.listen(0, '127.0.0.1', resolve));
    const port = closed.address().port;
    await new Promise((resolve) => closed.close(resolve));
    const reader = await startReader(`https://127.0.0.1:${port}/manifest.json`);
    await reader.loaded(`${APP_ORIGIN}/`);
    for (let i = 0; i < 100 && !/Check failed/.test(reader.stderr); i += 1) await new Promise((resolve) => setTimeout(resolve, 100));
    assert.match(reader.stderr, /\[Updater\] Checking for updates\.\.\.\n(.|\n)*\[Updater\] Check failed: .+\n/);
    assert.equal(dialogs(reader).length, 0);
    assert.ok((await reader.run('return document.body.innerText.length')) > 0);
    assert.equal(await reader.quit(), 0);
  });

  test('a hung endpoint delays no other command', async () => {
    mode.manifest = 'hang';
    // Counted before the reader starts: on a slow machine its own start-up check (two
    // seconds in) may be held before the home page reports loaded.
    const before = held.length;
    const reader = await startReader();
    await reader.send(':dialogs cancel');
    await reader.loaded(`${APP_ORIGIN}/`);
    // The reader's own start-up check is held first, so that the page's check is surely the
    // second request held.
    const heldAtLeast = async (n) => {
      for (let i = 0; i < 400 && held.length < n; i += 1) await new Promise((resolve) => setTimeout(resolve, 50));
      assert.ok(held.length >= n, `${held.length} requests held, ${n} expected`);
    };
    await heldAtLeast(before + 1);
    await reader.run("window.__first = window.__VELLOMIRA__.core.invoke('check_for_update').then((v) => ['ok', v], (e) => ['err', e]); return true");
    await heldAtLeast(before + 2);
    mode.manifest = 'ok';
    const page = http.createServer((req, res) => res.end('<title>outside</title>'));
    await new Promise((resolve) => page.listen(0, '127.0.0.1', resolve));
    assert.deepEqual(await invoke(reader, 'open_url', { url: `http://127.0.0.1:${page.address().port}/` }), ['ok', null]);
    const second = await invoke(reader, 'check_for_update');
    assert.deepEqual(second[1].available, true);
    assert.equal(await reader.run("return Promise.race([window.__first, new Promise((r) => setTimeout(() => r('pending'), 200))])"), 'pending');
    page.close();
    reader.kill();
  });

  test('a download that stalls past 30 s fails with the client\'s message and keeps the earlier copy', async () => {
    mode.manifest = 'ok';
    mode.payload = 'stall';
    const reader = await startReader();
    await reader.send(':dialogs cancel');
    await reader.loaded(`${APP_ORIGIN}/`);
    writeFileSync(path.join(reader.desktop, FILE_NAME), 'earlier copy');
    const outcome = await invoke(reader, 'download_and_install_update');
    assert.equal(outcome[0], "err", JSON.stringify(outcome));
    assert.match(outcome[1], /^Operation timed out after 30000 milliseconds with \d+ bytes received$/);
    assert.equal(readFileSync(path.join(reader.desktop, FILE_NAME), 'utf8'), 'earlier copy');
    assert.deepEqual(readdirSync(reader.desktop), [FILE_NAME]);
    mode.payload = 'ok';
    assert.equal(await reader.quit(), 0);
  });
});
