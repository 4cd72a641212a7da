// HTTPS endpoints for the update facility's tests, on 127.0.0.1 only.
//
// Usage: node https_test_server.mjs <state folder>
// The folder holds good.pem/good.key (certificate from the test authority for
// localhost and 127.0.0.1), wrong.pem/wrong.key (same authority, another host name)
// and self.pem/self.key (self-signed). Routes are read from routes.json on every
// request: { "/path": { "status": 200, "reason": "OK", "body": "...", "bodyFile": "...",
// "headers": {...}, "chunks": 3, "delayMs": 0, "declaredLength": "…", "drip": { "bytes": 1,
// "everyMs": 500 }, "endless": true } }. A drip answers its head and then `bytes` bytes every
// `everyMs` for ever; an endless body streams without a length for ever. Every request is
// appended to requests.jsonl before it is answered, and again to closed.jsonl when its
// connection closes before the answer was complete; every CONNECT to the proxy to proxy.jsonl.
// Prints one JSON line with the ports, then serves until stdin closes.

import fs from 'node:fs';
import http from 'node:http';
import https from 'node:https';
import net from 'node:net';
import path from 'node:path';

const dir = process.argv[2];
const read = (name) => fs.readFileSync(path.join(dir, name));

function handler(listener) {
  return (req, res) => {
    fs.appendFileSync(path.join(dir, 'requests.jsonl'),
      JSON.stringify({ listener, method: req.method, url: req.url, headers: req.headers }) + '\n');
    let routes = {};
    try { routes = JSON.parse(fs.readFileSync(path.join(dir, 'routes.json'), 'utf8')); } catch { /* none yet */ }
    const route = routes[req.url.split('?')[0]] ?? { status: 404, body: 'not found' };
    const body = route.bodyFile ? fs.readFileSync(route.bodyFile) : Buffer.from(route.body ?? '', 'utf8');
    res.on('close', () => {
      if (!res.writableFinished) fs.appendFileSync(path.join(dir, 'closed.jsonl'), JSON.stringify({ listener, url: req.url }) + '\n');
    });
    const answer = () => {
      if (res.destroyed) return;
      res.statusCode = route.status ?? 200;
      if (route.reason) res.statusMessage = route.reason;
      for (const [k, v] of Object.entries(route.headers ?? {})) res.setHeader(k, v);
      const chunks = route.chunks ?? 0;
      if (route.drip) {
        if (route.declaredLength) res.setHeader('Content-Length', route.declaredLength);
        res.flushHeaders();
        const piece = Buffer.alloc(route.drip.bytes ?? 1, 0x4d);
        const timer = setInterval(() => { if (res.destroyed) clearInterval(timer); else res.write(piece); }, route.drip.everyMs);
        res.on('close', () => clearInterval(timer));
      } else if (route.endless) {
        const piece = Buffer.alloc(64 * 1024, 0x7b);
        const pump = () => { while (!res.destroyed && res.write(piece)); };
        res.on('drain', pump);
        pump();
      } else if (route.declaredLength) {
        // A length the body never reaches: the client must act on the header alone.
        res.setHeader('Content-Length', route.declaredLength);
        res.write(body);
        setTimeout(() => res.destroy(), 5000).unref();
      } else if (chunks > 0) {
        // Several writes without a length: chunked transfer encoding, no Content-Length.
        const size = Math.ceil(body.length / chunks) || 1;
        for (let i = 0; i < body.length; i += size) res.write(body.subarray(i, i + size));
        res.end();
      } else {
        res.setHeader('Content-Length', body.length);
        res.end(body);
      }
    };
    if (route.delayMs) setTimeout(answer, route.delayMs); else answer();
  };
}

function listen(server) {
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server.address().port)));
}

const servers = {
  good: https.createServer({ cert: read('good.pem'), key: read('good.key') }, handler('good')),
  wrong: https.createServer({ cert: read('wrong.pem'), key: read('wrong.key') }, handler('wrong')),
  untrusted: https.createServer({ cert: read('self.pem'), key: read('self.key') }, handler('untrusted')),
  proxy: http.createServer((req, res) => { res.statusCode = 405; res.end(); }),
};
servers.proxy.on('connect', (req, client, head) => {
  fs.appendFileSync(path.join(dir, 'proxy.jsonl'), JSON.stringify({ target: req.url }) + '\n');
  const [host, port] = req.url.split(':');
  if (host !== '127.0.0.1' && host !== 'localhost') { client.end('HTTP/1.1 403 Forbidden\r\n\r\n'); return; }
  const upstream = net.connect(Number(port), '127.0.0.1', () => {
    client.write('HTTP/1.1 200 Connection Established\r\n\r\n');
    upstream.write(head);
    upstream.pipe(client);
    client.pipe(upstream);
  });
  upstream.on('error', () => client.destroy());
  client.on('error', () => upstream.destroy());
});

const ports = {};
for (const [name, server] of Object.entries(servers)) ports[name] = await listen(server);
process.stdout.write(JSON.stringify(ports) + '\n');
process.stdin.resume();
process.stdin.on('end', () => process.exit(0));
process.stdin.on('close', () => process.exit(0));
