// Resident set size of a program and of its web process(es), read from /proc.
import { readdirSync, readFileSync } from 'node:fs';

function stat(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const close = text.lastIndexOf(')');
    const comm = text.slice(text.indexOf('(') + 1, close);
    const parent = Number(text.slice(close + 2).split(' ')[1]);
    return { comm, parent };
  } catch {
    return null; // gone meanwhile
  }
}

function rssKiB(pid) {
  try {
    const match = /VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
    return match ? Number(match[1]) : 0;
  } catch {
    return 0;
  }
}

// Every process below `root`, however deep (the web process may sit under a sandbox helper).
function descendants(root) {
  const children = new Map();
  const names = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const info = stat(name);
    if (!info) continue;
    names.set(Number(name), info.comm);
    if (!children.has(info.parent)) children.set(info.parent, []);
    children.get(info.parent).push(Number(name));
  }
  const out = [];
  const queue = [...(children.get(root) || [])];
  while (queue.length) {
    const pid = queue.shift();
    out.push({ pid, comm: names.get(pid) });
    queue.push(...(children.get(pid) || []));
  }
  return out;
}

// MiB: the program itself plus its web processes ("WebKitWebProcess", cut to 15 characters
// by the kernel).
export function programAndWebProcessMiB(pid) {
  const web = descendants(pid).filter((p) => p.comm.startsWith('WebKitWebProces'));
  const kib = rssKiB(pid) + web.reduce((sum, p) => sum + rssKiB(p.pid), 0);
  return { mib: kib / 1024, webProcesses: web.length };
}
