// The app-origin proxy under load and bad input: 64 clients for 10 s, each fetching random
// site files or sending a bad request (malformed request line, another host, CONNECT,
// overlong headers, a slow-loris connection). Every good answer must be byte-exact, every
// bad one refused; memory and open files of the server are reported before and after.
//
//   node bench/shell/proxy_load.mjs build/vellomira-site-server build/wwwroot [clients] [seconds]
// Prints the counts and the server's resident memory and open descriptors; ends with
// status 1 on a wrong or missing good answer, a bad request answered 200, or more open
// descriptors once the load is over than before it.
import { readdirSync, readFileSync, readlinkSync, statSync } from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import path from 'node:path';

import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';

const [server_program, site_dir, clients = '64', seconds = '10'] = process.argv.slice(2);
if (!server_program || !site_dir) {
  console.error('usage: node proxy_load.mjs <vellomira-site-server> <built site folder> [clients] [seconds]');
  process.exit(2);
}

function siteFiles(dir, prefix = '') {
  const out = [];
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const rel = `${prefix}/${entry.name}`;
    if (entry.isDirectory()) out.push(...siteFiles(path.join(dir, entry.name), rel));
    else out.push(rel);
  }
  return out;
}

function get(port, urlPath) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, path: `http://vellomira.localhost${encodeURI(urlPath)}`,
      headers: { host: 'vellomira.localhost' }, agent: false }, (res) => {
      const chunks = [];
      res.on('data', (d) => chunks.push(d));
      res.on('end', () => resolve({ status: res.statusCode, body: Buffer.concat(chunks) }));
    });
    req.on('error', reject);
    req.end();
  });
}

// Sends raw bytes; resolves with the status code of the answer, or 0 when the server
// closed without one.
function raw(port, bytes, { slowMs = 0 } = {}) {
  return new Promise((resolve) => {
    const socket = net.connect(port, '127.0.0.1');
    let answer = '';
    socket.on('data', (d) => { answer += d.toString('latin1'); });
    socket.on('error', () => {});
    socket.on('close', () => resolve(Number(/^HTTP\/1\.[01] (\d{3})/.exec(answer)?.[1] ?? 0)));
    socket.on('connect', async () => {
      if (slowMs) {
        for (const piece of bytes.match(/.{1,8}/gs)) {
          if (socket.destroyed) return;
          socket.write(piece);
          await new Promise((r) => setTimeout(r, slowMs));
        }
        socket.destroy();
      } else {
        socket.end(bytes);
      }
    });
  });
}

const BAD = [
  () => 'GARBAGE\r\n\r\n',
  () => 'GET\r\n\r\n',
  () => 'GET http://example.com/ HTTP/1.1\r\nHost: example.com\r\n\r\n',
  () => 'GET http://vellomira.localhost:8080/ HTTP/1.1\r\nHost: vellomira.localhost:8080\r\n\r\n',
  () => 'CONNECT example.com:443 HTTP/1.1\r\nHost: example.com:443\r\n\r\n',
  () => `GET http://vellomira.localhost/ HTTP/1.1\r\nHost: vellomira.localhost\r\nX-Long: ${'a'.repeat(200000)}\r\n\r\n`,
];

function serverUsage(pid) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  const kb = Number(/VmRSS:\s+(\d+)/.exec(status)[1]);
  const fds = readdirSync(`/proc/${pid}/fd`).filter((fd) => { try { readlinkSync(`/proc/${pid}/fd/${fd}`); return true; } catch { return false; } }).length;
  return { rss_kb: kb, fds };
}

// The server's own process, so that its memory and open files can be read.
const child = spawn(server_program, [], { stdio: ['ignore', 'pipe', 'inherit'] });
const first = await new Promise((resolve) => createInterface({ input: child.stdout }).once('line', resolve));
const server = { port: Number(/127\.0\.0\.1:(\d+)/.exec(first)[1]), stop: () => child.kill('SIGTERM') };
const pid = child.pid;
try {
  const files = siteFiles(site_dir).filter((f) => statSync(path.join(site_dir, f)).size < 4_000_000);
  // Reference answers, one client at a time.
  const sample = Array.from({ length: 200 }, (_, i) => files[(i * 7919) % files.length]);
  const reference = new Map();
  for (const f of new Set(sample)) {
    const r = await get(server.port, f);
    if (r.status !== 200) throw new Error(`${f}: status ${r.status} without load`);
    reference.set(f, r.body);
  }
  const before = pid ? serverUsage(pid) : null;

  const counts = { good: 0, good_wrong: 0, bad: 0, bad_answered_200: 0, slow: 0, errors: 0 };
  const end = Date.now() + Number(seconds) * 1000;
  const worker = async (n) => {
    let i = n;
    while (Date.now() < end) {
      i += 1;
      const pick = (i * 2654435761) % 100;
      try {
        if (pick < 70) {
          const f = sample[i % sample.length];
          const r = await get(server.port, f);
          counts.good += 1;
          if (r.status !== 200 || !r.body.equals(reference.get(f))) counts.good_wrong += 1;
        } else if (pick < 95) {
          const status = await raw(server.port, BAD[i % BAD.length]());
          counts.bad += 1;
          if (status === 200) counts.bad_answered_200 += 1;
        } else {
          await raw(server.port, 'GET http://vellomira.localhost/ HTTP/1.1\r\nHost: vellomira.localhost\r\n', { slowMs: 300 });
          counts.slow += 1;
        }
      } catch {
        counts.errors += 1;
      }
    }
  };
  const started = Date.now();
  await Promise.all(Array.from({ length: Number(clients) }, (_, n) => worker(n)));
  const elapsed = (Date.now() - started) / 1000;
  const after = pid ? serverUsage(pid) : null;
  await new Promise((r) => setTimeout(r, 3000));
  const settled = pid ? serverUsage(pid) : null;
  console.log(JSON.stringify({ clients: Number(clients), seconds: elapsed, ...counts,
    good_per_second: Math.round(counts.good / elapsed), server_before: before, server_after_load: after,
    server_3s_later: settled }, null, 1));
  if (counts.good_wrong || counts.bad_answered_200 || counts.errors) process.exitCode = 1;
  if (settled && settled.fds > before.fds) process.exitCode = 1;
} finally {
  server.stop();
}
