// Drives the test build of the reader (vellomira-driven) from Node tests.
//
//   const reader = await launchReader({ home, env });    // starts it with HOME=home and env added
//   launchReader({ executable: 'valgrind', args: [..., driven] })  // the reader inside a wrapper
//   await reader.loaded('http://vellomira.localhost/');   // waits for `main` to finish a load
//   const title = await reader.run('return document.title');
//   await reader.quit();                                  // closes every window, waits for exit 0
//
// The executable comes from VELLOMIRA_DRIVEN; a display (DISPLAY) must be set, for example
// by running the test under scripts/virtual_display.sh.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { after } from 'node:test';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import readline from 'node:readline';

export const APP_ORIGIN = 'http://vellomira.localhost';
const DEFAULT_TIMEOUT_MS = 90_000; // the shared CI machine can be slow to start a web process

// Test traffic stays on loopback: unless a test names its own endpoint, the reader's
// start-up update check asks a closed port on 127.0.0.1 (with the shipped key).
const SHIPPED_PUBKEY = JSON.parse(readFileSync(new URL('../../config/app.json', import.meta.url), 'utf8')).updater.pubkey;
const LOOPBACK_UPDATER_SECTION = JSON.stringify({ endpoints: ['https://127.0.0.1:9/latest.json'], pubkey: SHIPPED_PUBKEY });

// Readers a failed test left running would keep the test process alive until CTest's
// timeout; they are killed once the file's tests are done.
const running = new Set();
after(() => { for (const reader of running) reader.kill(); });

export function makeHome(prefix = 'vellomira-home-') {
  return mkdtempSync(path.join(tmpdir(), prefix));
}

// `unique`: the reader claims the session bus name as a user's reader does, so that a second
// start only presents it. Off by default: the tests start readers one after another, or two
// at once on purpose, and a name still held by a reader that has just ended must not turn the
// next one away.
export async function launchReader({ home, executable = process.env.VELLOMIRA_DRIVEN, args = [], env: extra = {}, unique = false } = {}) {
  if (!executable) throw new Error('VELLOMIRA_DRIVEN is not set');
  if (!process.env.DISPLAY) throw new Error('no DISPLAY: run under scripts/virtual_display.sh');
  const env = { ...process.env, VELLOMIRA_TEST_UPDATER_SECTION: LOOPBACK_UPDATER_SECTION, HOME: home ?? makeHome(), ...extra };
  if (!unique) env.VELLOMIRA_TEST_SEVERAL_READERS = '1';
  for (const name of ['XDG_DATA_HOME', 'XDG_CACHE_HOME', 'XDG_CONFIG_HOME']) delete env[name];
  const child = spawn(executable, args, { env, stdio: ['pipe', 'pipe', 'pipe'] });
  const reader = new Reader(child, env.HOME);
  running.add(reader);
  reader.exited.then(() => running.delete(reader));
  return reader;
}

class Reader {
  constructor(child, home) {
    this.child = child;
    this.home = home;
    this.lines = [];      // every stdout line so far
    this.stderr = '';
    this.waiters = [];
    this.nextLine = 0;    // input lines sent so far
    this.exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
    child.stderr.on('data', (d) => { this.stderr += d; });
    readline.createInterface({ input: child.stdout }).on('line', (line) => {
      this.lines.push(line);
      this.waiters = this.waiters.filter((w) => !w.check(line));
    });
  }

  get pid() { return this.child.pid; }

  // Resolves with the first stdout line (already seen or coming) that matches `test`.
  waitForLine(test, timeoutMs = DEFAULT_TIMEOUT_MS, from = 0) {
    const seen = this.lines.slice(from).find(test);
    if (seen !== undefined) return Promise.resolve(seen);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`timed out waiting; output so far:\n${this.lines.join('\n')}\nstderr:\n${this.stderr}`)), timeoutMs);
      const waiter = { check: (line) => { if (!test(line)) return false; clearTimeout(timer); resolve(line); return true; } };
      this.waiters.push(waiter);
      this.exited.then(({ code }) => { clearTimeout(timer); reject(new Error(`the reader exited (${code}) while waiting; stderr:\n${this.stderr}`)); });
    });
  }

  // Waits for `main` to finish loading `uri` (any document if omitted); returns { uri, ms }.
  async loaded(uri, { after = 0, timeoutMs } = {}) {
    const line = await this.waitForLine((l) => l.startsWith('load-finished ') && (!uri || l.split(' ')[1] === uri), timeoutMs, after);
    const [, seenUri, ms] = line.split(' ');
    return { uri: seenUri, ms: Number(ms) };
  }

  // Sends one control line and resolves with its parsed JSON result (rejects on `error`).
  async send(text) {
    const n = ++this.nextLine;
    this.child.stdin.write(text.replace(/\n/g, ' ') + '\n');
    const line = await this.waitForLine((l) => l.startsWith(`result ${n} `) || l.startsWith(`error ${n} `));
    const payload = line.slice(line.indexOf(' ', line.indexOf(' ') + 1) + 1);
    if (line.startsWith('error ')) throw new Error(payload);
    return JSON.parse(payload);
  }

  // Runs a function body in `main` (or in `label`): `return ...` gives the value.
  run(body, label = 'main') {
    return label === 'main' ? this.send(body) : this.send(`:in ${label} ${body}`);
  }

  // Queues a script without waiting for a value (the setup hook's way of evaluating).
  queueScript(script, label = 'main') { return this.send(`:script ${label} ${script}`); }

  openExternal(url) { return this.send(`:open-external ${url}`); }
  close(label) { return this.send(`:close ${label}`); }

  // Closes every window and waits for the process to end; returns its exit status.
  async quit() {
    await this.send(':quit');
    const { code } = await this.exited;
    return code;
  }

  kill() {
    if (this.child.exitCode === null && this.child.signalCode === null) this.child.kill('SIGKILL');
  }
}

// A loopback port nothing listens on: bound, then closed.
export async function closedPort() {
  const server = createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}
