// The upgrade, end to end, on loopback: reader N (this build's test reader, told to trust
// the test key) finds release N+1 that the release command made, saves the Desktop copy,
// verifies it and hands it to the opener (a recorder on PATH). N+1 is then "installed" by
// unpacking that very package into a scratch root and started with the same HOME: nothing
// the reader kept is lost, N's web cache is gone, and N+1 shows its own pages. An older
// version is not offered, and N+1's package under N's signature is refused.
//
// The manifest and package are served exactly as the release command wrote them: the
// readers ask the real update host names through a proxy on 127.0.0.1 that tunnels every
// connection to the test's HTTPS server, whose certificate a test authority signs.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import https from 'node:https';
import net from 'node:net';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { APP_ORIGIN, launchReader, makeHome } from '../window/driven.mjs';
import { RUNTIME_STARTED, openInReader, waitInPage } from '../window/reader-page.mjs';
import {
  ENDPOINTS, IDENTIFIER, KEY_PASSWORD, MANIFEST_NAME, PRIMARY_HOST, VERSION_N, VERSION_N1, debVersion, keysDir,
  packageName, releaseBuild, releaseOut, run, testPublicKey,
} from './release.mjs';

const LESSON = `${APP_ORIGIN}/vellomiratheon/vellomiratheon-03/2770.html`;
const OFFSET = 900;
const DESKTOP_NAME = `Marquellon_${VERSION_N1}_amd64.deb`;

const work = makeHome('vellomira-upgrade-');
const home = makeHome('vellomira-upgrade-home-');
const children = [];
after(() => {
  children.forEach((c) => { if (c.exitCode === null && c.signalCode === null) c.kill('SIGKILL'); });
  rmSync(work, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  rmSync(home, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
});
const inWork = (name) => path.join(work, name);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// What the test's update hosts serve, by path.
const served = new Map();
const tunnels = [];
let server;
let proxy;
let proxyUrl;

function serve(name, bytes) { served.set(`/${name}`, bytes); }
function offer(manifest) { serve(MANIFEST_NAME, Buffer.from(JSON.stringify(manifest))); }

const releaseFile = (name) => readFileSync(path.join(releaseOut(), name));
const releasedManifest = () => JSON.parse(releaseFile(MANIFEST_NAME).toString('utf8'));
const deb = packageName(VERSION_N1);

before(async () => {
  writeFileSync(inWork('ext.cnf'), `subjectAltName=${ENDPOINTS.map((e) => `DNS:${new URL(e).hostname}`).join(',')}\n`);
  const ec = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes'];
  const inDir = { cwd: work };
  run('openssl', ['req', '-x509', ...ec, '-keyout', 'ca.key', '-out', 'ca.pem', '-subj', '/CN=vellomira test authority', '-days', '2'], inDir);
  run('openssl', ['req', ...ec, '-keyout', 'server.key', '-out', 'server.csr', '-subj', `/CN=${PRIMARY_HOST}`], inDir);
  run('openssl', ['x509', '-req', '-in', 'server.csr', '-CA', 'ca.pem', '-CAkey', 'ca.key', '-CAcreateserial', '-out', 'server.pem', '-days', '2', '-extfile', 'ext.cnf'], inDir);

  serve(deb, releaseFile(deb));
  server = https.createServer({ cert: readFileSync(inWork('server.pem')), key: readFileSync(inWork('server.key')) }, (req, res) => {
    const bytes = served.get(req.url);
    if (!bytes) { res.statusCode = 404; res.end(); return; }
    res.setHeader('Content-Length', bytes.length);
    res.end(bytes);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  // Every CONNECT, whatever host it names, ends at the test's server on 127.0.0.1.
  proxy = http.createServer((req, res) => { res.statusCode = 405; res.end(); });
  proxy.on('connect', (req, socket, head) => {
    tunnels.push(req.url);
    const upstream = net.connect(server.address().port, '127.0.0.1', () => {
      socket.write('HTTP/1.1 200 Connection Established\r\n\r\n');
      upstream.write(head);
      upstream.pipe(socket);
      socket.pipe(upstream);
    });
    upstream.on('error', () => socket.destroy());
    socket.on('error', () => upstream.destroy());
  });
  await new Promise((resolve) => proxy.listen(0, '127.0.0.1', resolve));
  proxyUrl = `http://127.0.0.1:${proxy.address().port}`;

  // Reader N+1's test build, from the release's own build folder (same version, key and pages).
  run('cmake', ['--build', releaseBuild(), '--target', 'vellomira-driven']);
});
after(() => {
  server?.closeAllConnections();
  server?.close();
  proxy?.closeAllConnections();
  proxy?.close();
});

// The test reader asking the real update hosts (through the proxy) with the test key.
function updateEnv(extra = {}) {
  return {
    VELLOMIRA_TEST_UPDATER_SECTION: JSON.stringify({ endpoints: ENDPOINTS, pubkey: testPublicKey() }),
    VELLOMIRA_TEST_TRUST_ANCHORS: inWork('ca.pem'),
    https_proxy: proxyUrl, HTTPS_PROXY: proxyUrl, no_proxy: '', NO_PROXY: '',
    ...extra,
  };
}

// The Desktop, temporary folder and opener of the shared HOME.
const desktop = path.join(home, 'Desktop');
const record = path.join(home, 'opened');
const bin = path.join(home, 'bin');
function prepareHome() {
  for (const dir of [desktop, record, bin, path.join(home, 'tmp')]) mkdirSync(dir, { recursive: true });
  writeFileSync(path.join(bin, 'xdg-open'), `#!/bin/sh\nprintf '%s' "$1" > "${record}/path"\ncp "$1" "${record}/bytes"\n`);
  chmodSync(path.join(bin, 'xdg-open'), 0o755);
}
const openerEnv = () => ({ PATH: `${bin}:${process.env.PATH}`, TMPDIR: path.join(home, 'tmp') });

const cacheFolders = () => {
  const caches = path.join(home, '.local/share', IDENTIFIER, 'cache');
  return existsSync(caches) ? readdirSync(caches) : [];
};
const storage = (reader) => reader.run('return Object.fromEntries(Object.keys(localStorage).map((k) => [k, localStorage.getItem(k)]))');
const dialogs = (reader) => reader.lines.filter((l) => l.startsWith('dialog ')).map((l) => JSON.parse(l.split(' ').slice(3, -1).join(' ')));

// The visible top-level window of one process, as a desktop finds it.
async function visibleWindowOf(pid) {
  for (let i = 0; i < 900; i += 1) {
    try {
      const id = run('xdotool', ['search', '--onlyvisible', '--pid', String(pid), '--name', '^Vellomira$']).trim().split('\n')[0];
      if (id) return id;
    } catch {
      // xdotool exits 1 while nothing matches
    }
    await sleep(100);
  }
  throw new Error(`no visible window of process ${pid}`);
}

// Resolves once everything the reader wrote to its standard output has been read.
const outputRead = (reader) => new Promise((resolve) => {
  if (reader.child.stdout.closed) resolve();
  else reader.child.stdout.on('close', resolve);
});

let kept;  // reader N's local storage when it handed over
let keptFiles;  // the learner's own files (word list, study record) as reader N left them

// The word list and the study record in the data folder, as bytes.
const learnerFiles = () => Object.fromEntries(['wordlist.json', 'study.json']
  .map((name) => [name, readFileSync(path.join(home, '.local/share', IDENTIFIER, name), 'utf8')]));
const learnerRecord = (reader) => reader.run(`const core = window.__VELLOMIRA__.core;
  return { words: (await core.invoke('wordlist_entries')).entries, study: (await core.invoke('study_record')).record }`);

test('reader N: a reading session, then N+1 is offered, saved, verified and handed to the opener', async () => {
  prepareHome();
  // A session: a lesson read part-way, larger serif text on a dark theme, Traditional script.
  const first = await launchReader({ home });
  await first.loaded(`${APP_ORIGIN}/`);
  await openInReader(first, LESSON);
  await first.run(`document.querySelector('.book-body').scrollTop = ${OFFSET}; return true`);
  await waitInPage(first, `return localStorage.getItem('scrollPos-' + location.pathname) === '${OFFSET}'`);
  await first.run("gitbook.storage.set('fontState', { size: 4, family: 0, theme: 2 }); localStorage.setItem('gitbook-opencc-mode', 'tw'); return true");
  kept = await storage(first);
  assert.ok(kept.resumeReading, `no last page stored: ${JSON.stringify(kept)}`);
  // The learner's own files: a word saved, a day read aloud and finished, a passage graded.
  await first.run(`const core = window.__VELLOMIRA__.core;
    await core.invoke('wordlist_save', { word: '孰能一之', reading: 'shú néng yī zhī', senses: ['谁能统一天下'],
      before: '', marked: '孰能一之', after: '？', lesson: '第二课', address: '/vellomiratheon/vellomiratheon-03/2770.html' });
    await core.invoke('study_mark', { day: '2770-1-0badc0de', kind: 'read' });
    await core.invoke('study_mark', { day: '2770-1-0badc0de', kind: 'done' });
    await core.invoke('study_grade', { card: 'p:2770-1-0badc0de', grade: 3,
      state: { due: '2027-01-02T03:04:05.000Z', stability: 3.2, reps: 1 }, log: { rating: 3 } });
    return true`);
  const learner = await learnerRecord(first);
  assert.equal(await first.quit(), 0);
  keptFiles = { ...learner, files: learnerFiles() };
  assert.deepEqual(learner.words.map((w) => w.word), ['孰能一之']);
  assert.deepEqual(Object.keys(learner.study.cards), ['p:2770-1-0badc0de']);
  const cachesOfN = cacheFolders();
  assert.equal(cachesOfN.length, 1);
  assert.ok(cachesOfN[0].startsWith(`${VERSION_N}-`), cachesOfN[0]);

  // The next start finds N+1 on the update hosts and takes it; dialogs are accepted.
  offer(releasedManifest());
  const reader = await launchReader({ home, env: { ...updateEnv(), ...openerEnv() } });
  const { code } = await reader.exited;
  assert.equal(code, 0, reader.stderr);
  await outputRead(reader);
  const notes = releasedManifest().notes;
  assert.deepEqual(dialogs(reader).slice(0, 2), [
    `New version: ${VERSION_N1} \n\n${notes}`,
    `✅ 已保存安装包到桌面:\n${DESKTOP_NAME}\n\n是否立即安装？`,
  ]);
  assert.ok(tunnels.some((t) => t === `${PRIMARY_HOST}:443`), `asked: ${tunnels.join(', ')}`);
  const released = releaseFile(deb);
  assert.deepEqual(readFileSync(path.join(desktop, DESKTOP_NAME)), released);
  assert.ok(readFileSync(path.join(record, 'path'), 'utf8').startsWith(path.join(home, 'tmp')));
  assert.deepEqual(readFileSync(path.join(record, 'bytes')), released);
});

test('N+1, unpacked from the package N handed over, starts with the same HOME: everything kept, N\'s cache gone', async () => {
  assert.ok(kept, 'the first test did not finish');
  const root = inWork('root');
  run('dpkg-deb', ['-x', path.join(record, 'bytes'), root]);
  assert.equal(run('dpkg-deb', ['-f', path.join(record, 'bytes'), 'Version']).trim(), debVersion(VERSION_N1));

  // The installed reader as shipped; its own update check goes to a closed loopback port.
  const env = { ...process.env, HOME: home, https_proxy: 'http://127.0.0.1:9', HTTPS_PROXY: 'http://127.0.0.1:9' };
  for (const name of ['XDG_DATA_HOME', 'XDG_CACHE_HOME', 'XDG_CONFIG_HOME', 'no_proxy', 'NO_PROXY']) delete env[name];
  const installed = spawn(path.join(root, 'usr/bin/vellomira'), [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  children.push(installed);
  let stderr = '';
  installed.stderr.on('data', (d) => { stderr += d; });
  // Its web context is made before the window shows: then only N+1's cache folder is left.
  for (let i = 0; i < 600; i += 1) {
    const folders = cacheFolders();
    if (folders.length === 1 && folders[0].startsWith(`${VERSION_N1}-`)) break;
    await sleep(100);
  }
  assert.deepEqual(cacheFolders().map((f) => f.split('-')[0]), [VERSION_N1], stderr);
  const windowId = await visibleWindowOf(installed.pid);
  for (let i = 0; i < 300 && !/\[Updater\] Check failed/.test(stderr); i += 1) await sleep(100);
  if (process.env.VELLOMIRA_TEST_OUTPUT) {
    mkdirSync(process.env.VELLOMIRA_TEST_OUTPUT, { recursive: true });
    run('import', ['-window', windowId, path.join(process.env.VELLOMIRA_TEST_OUTPUT, 'installed-n1.png')]);
  }
  assert.match(stderr, /\[Updater\] Checking for updates\.\.\.\n(.|\n)*\[Updater\] Check failed: /);
  installed.kill('SIGTERM');
  await new Promise((resolve) => installed.on('exit', resolve));

  // N+1's test build (same version, key and pages) reads what the installed N+1 left.
  const reader = await launchReader({ home, executable: path.join(releaseBuild(), 'vellomira-driven'), env: updateEnv() });
  await reader.loaded(`${APP_ORIGIN}/`);
  await waitInPage(reader, `return ${RUNTIME_STARTED}`);
  assert.equal(await reader.run("return await window.__VELLOMIRA__.core.invoke('plugin:app|version')"), VERSION_N1);
  const now = await storage(reader);
  for (const [key, value] of Object.entries(kept)) assert.equal(now[key], value, `local storage "${key}" changed`);
  // The word list and the study record are as N left them, on disk and as N+1 reads them.
  assert.deepEqual(learnerFiles(), keptFiles.files);
  assert.deepEqual(await learnerRecord(reader), { words: keptFiles.words, study: keptFiles.study });
  // The home page offers the last page read, in the chosen script, with the chosen theme.
  const last = JSON.parse(kept.resumeReading);
  await waitInPage(reader, "return document.body.innerText.includes('繼續閱讀') || document.body.innerText.includes('继续阅读')");
  assert.equal(await reader.run(`return !!document.querySelector('a[href="${last.path}"]')`), true);
  await waitInPage(reader, "return document.querySelector('.book').classList.contains('color-theme-2')");
  // The lesson opens where it was left.
  await openInReader(reader, LESSON);
  await waitInPage(reader, `return Math.round(document.querySelector('.book-body').scrollTop) === ${OFFSET}`);
  assert.deepEqual(cacheFolders().map((f) => f.split('-')[0]), [VERSION_N1]);

  // An older release on the update hosts is not offered to N+1.
  for (let i = 0; i < 600 && !/\[Updater\] (No updates|Check failed|New version)/.test(reader.stderr); i += 1) await sleep(100);
  assert.match(reader.stderr, /\[Updater\] No updates available/);
  offer({ ...releasedManifest(), version: VERSION_N });
  const status = await reader.run("return await window.__VELLOMIRA__.core.invoke('check_for_update')");
  assert.deepEqual(status, { available: false, version: null, body: null });
  assert.deepEqual(dialogs(reader), []);
  assert.equal(await reader.quit(), 0);
});

test('N+1\'s package under N\'s signature is refused with the signature message', async () => {
  // Release N's package, signed with the same key: a genuine signature, of another file.
  const packageN = process.env.VELLOMIRA_DEB;
  const signatureN = inWork('n.minisig');
  run('minisign', ['-S', '-s', path.join(keysDir(), 'test.sec'), '-m', packageN, '-x', signatureN, '-t', `version:${VERSION_N}`],
    { input: `${KEY_PASSWORD}\n` });
  const replay = releasedManifest();
  replay.platforms['linux-x86_64'].signature = readFileSync(signatureN).toString('base64');
  offer(replay);
  const otherHome = makeHome('vellomira-upgrade-replay-');
  rmSync(record, { recursive: true, force: true });
  mkdirSync(record);
  try {
    mkdirSync(path.join(otherHome, 'Desktop'));
    const reader = await launchReader({ home: otherHome, env: { ...updateEnv(), ...openerEnv() } });
    await reader.waitForLine((l) => l.startsWith('dialog ') && JSON.parse(l.split(' ').slice(3, -1).join(' ')).startsWith('安装失败'), 90_000);
    assert.equal(dialogs(reader).find((m) => m.startsWith('安装失败')), '安装失败: The signature verification failed');
    assert.ok(!existsSync(path.join(record, 'path')), 'nothing was handed to the opener');
    assert.equal(await reader.quit(), 0);
  } finally {
    rmSync(otherHome, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  }
});
