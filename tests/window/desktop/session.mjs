// What the desktop tests share: a portal stand-in on the test's private session bus, the
// window's accessibility tree as a screen reader reads it, pictures of the window once it
// has painted, and WCAG contrast of computed colours.
import { spawn, execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import readline from 'node:readline';
import { after } from 'node:test';
import { fileURLToPath } from 'node:url';

import { focusReader } from '../reader-page.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
// Debian's python3 with its dbus, gi and pyatspi modules, whatever python3 comes first on PATH.
const PYTHON = '/usr/bin/python3';

export const outputDir = path.join(process.env.VELLOMIRA_TEST_OUTPUT ?? path.join(here, '..', '..', '..', 'build', 'tests', 'window', 'output'), 'desktop');
mkdirSync(outputDir, { recursive: true });

const portals = new Set();
after(() => { for (const p of portals) p.kill(); });

// Starts the stand-in with the given org.freedesktop.appearance values; resolves once it
// owns the portal's bus name. set(key, number) resolves once the change signal was sent.
// With `hold`, the stand-in answers no ReadAll until answer(): asked() resolves once a
// call is being held, answer() once the held calls have been answered.
export async function startPortal(values, { hold = false } = {}) {
  if (!process.env.DBUS_SESSION_BUS_ADDRESS) throw new Error('no session bus: run under dbus-run-session');
  const args = [...(hold ? ['--hold'] : []), ...Object.entries(values).map(([k, v]) => `${k}=${v}`)];
  const child = spawn(PYTHON, [path.join(here, 'portal_stand_in.py'), ...args], { stdio: ['pipe', 'pipe', 'inherit'] });
  portals.add(child);
  const lines = [];
  const waiters = [];
  readline.createInterface({ input: child.stdout }).on('line', (line) => {
    lines.push(line);
    for (const w of waiters.splice(0)) if (!w(line)) waiters.push(w);
  });
  const next = (test) => new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`the portal stand-in said nothing like that: ${lines.join(' | ')}`)), 15000);
    waiters.push((line) => { if (!test(line)) return false; clearTimeout(timer); resolve(line); return true; });
  });
  await next((l) => l === 'ready');
  return {
    set(key, number) {
      const said = next((l) => l === `changed ${key} ${number}`);
      child.stdin.write(`set ${key} ${number}\n`);
      return said;
    },
    asked() {
      return lines.includes('asked') ? Promise.resolve('asked') : next((l) => l === 'asked');
    },
    answer() {
      const said = next((l) => l.startsWith('answered '));
      child.stdin.write('answer\n');
      return said;
    },
    stop() {
      portals.delete(child);
      child.kill();
    },
  };
}

// Every node of the reader's accessibility tree: { role, name, text, showing, focused, depth }.
export function accessibleTree(reader) {
  const json = execFileSync(PYTHON, [path.join(here, 'atspi_tree.py'), String(reader.pid)], { encoding: 'utf8', timeout: 60000 });
  return JSON.parse(json);
}

// A picture of the reader's window after the page has painted its last change.
export async function windowShot(reader, name) {
  await reader.run('await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(r, 300))))');
  const file = path.join(outputDir, `${name}.png`);
  execFileSync('import', ['-window', focusReader(reader), file]);
  return file;
}

// A page function body: the WCAG contrast of the element's text against the first
// background behind it that is not transparent (white at the top), for each selector.
export function contrastScript(selectors) {
  return `const parse = (c) => (c.match(/[\\d.]+/g) || []).map(Number);
    const lum = ([r, g, b]) => [r, g, b].map((v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; })
      .reduce((s, v, i) => s + v * [0.2126, 0.7152, 0.0722][i], 0);
    const ground = (el) => { for (let e = el; e; e = e.parentElement) { const c = parse(getComputedStyle(e).backgroundColor); if (c.length === 3 || c[3] > 0.5) return c; } return [255, 255, 255]; };
    const out = {};
    for (const selector of ${JSON.stringify(selectors)}) {
      const el = document.querySelector(selector);
      if (!el) { out[selector] = null; continue; }
      const [a, b] = [lum(parse(getComputedStyle(el).color)), lum(ground(el))].sort((x, y) => y - x);
      out[selector] = Math.round(((a + 0.05) / (b + 0.05)) * 100) / 100;
    }
    return out;`;
}

// Moves the text caret into the first paragraph containing `text`, at `offset`, through
// AT-SPI, as a screen reader's browse mode moves it.
export function moveCaret(reader, text, offset) {
  execFileSync(PYTHON, [path.join(here, 'atspi_caret.py'), String(reader.pid), text, String(offset)], { encoding: 'utf8', timeout: 60000 });
}

// Says on the accessibility bus that a screen reader runs or not, as the desktop's switch
// for it does (the bus then signals the change); resolves once the bus holds the value.
export function setScreenReaderEnabled(enabled) {
  const script = `import sys
from gi.repository import Gio, GLib
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
def call(method, args, reply):
    return bus.call_sync('org.a11y.Bus', '/org/a11y/bus', 'org.freedesktop.DBus.Properties', method, args, reply, 0, 10000, None)
call('Set', GLib.Variant('(ssv)', ('org.a11y.Status', 'ScreenReaderEnabled', GLib.Variant('b', sys.argv[1] == 'true'))), None)
now = call('Get', GLib.Variant('(ss)', ('org.a11y.Status', 'ScreenReaderEnabled')), GLib.VariantType('(v)')).unpack()[0]
sys.exit(0 if now == (sys.argv[1] == 'true') else 1)`;
  execFileSync(PYTHON, ['-c', script, String(enabled)], { timeout: 30000 });
}
