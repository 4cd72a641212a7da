// One client for both servers: every file of the built site fetched in turn over one
// keep-alive loopback connection, with the absolute request target a proxy client sends.
import { readdirSync } from 'node:fs';
import http from 'node:http';
import { join, relative, sep } from 'node:path';

export const ORIGIN = 'http://vellomira.localhost';

// Site paths of every file under `dir`, as the pages request them.
export function siteKeys(dir) {
  const keys = [];
  const walk = (folder) => {
    for (const entry of readdirSync(folder, { withFileTypes: true })) {
      const full = join(folder, entry.name);
      if (entry.isDirectory()) walk(full);
      else if (entry.isFile()) keys.push('/' + relative(dir, full).split(sep).map(encodeURIComponent).join('/'));
    }
  };
  walk(dir);
  return keys.sort();
}

function get(agent, port, key, etag) {
  return new Promise((resolve, reject) => {
    const request = http.request(
      {
        host: '127.0.0.1',
        port,
        path: ORIGIN + key,
        agent,
        headers: { Host: 'vellomira.localhost', ...(etag ? { 'If-None-Match': etag } : {}) },
      },
      (response) => {
        let bytes = 0;
        response.on('data', (chunk) => {
          bytes += chunk.length;
        });
        response.on('end', () => resolve({ status: response.statusCode, bytes, etag: response.headers.etag }));
      },
    );
    request.on('error', reject);
    request.end();
  });
}

// One pass over `keys`: seconds taken, bytes of bodies, statuses seen. With `etags` (from an
// earlier pass) every request is a revalidation.
export async function fetchAll(port, keys, etags) {
  const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
  const seen = new Map();
  const statuses = {};
  let bytes = 0;
  const start = performance.now();
  for (const key of keys) {
    const reply = await get(agent, port, key, etags?.get(key));
    statuses[reply.status] = (statuses[reply.status] || 0) + 1;
    bytes += reply.bytes;
    if (reply.etag) seen.set(key, reply.etag);
  }
  const seconds = (performance.now() - start) / 1000;
  agent.destroy();
  return { seconds, bytes, statuses, etags: seen };
}
