// The built Debian package and what the tests compare it with: the application's
// identifier and names come from config/app.json, as they do in the build.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after } from 'node:test';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const appJson = JSON.parse(readFileSync(path.join(here, '../../config/app.json'), 'utf8'));

export const IDENTIFIER = appJson.identifier;
export const PRODUCT_NAME = appJson.product_name;
export const VERSION = appJson.version;

export function debFile() {
  const file = process.env.VELLOMIRA_DEB;
  if (!file) throw new Error('VELLOMIRA_DEB is not set');
  return file;
}

// Runs a tool; when it fails, the error message carries what the tool said.
export function run(command, args, options = {}) {
  try {
    return execFileSync(command, args, { encoding: 'utf8', stdio: ['pipe', 'pipe', 'pipe'], ...options });
  } catch (error) {
    error.message = `${command} ${args.join(' ')} failed:\n${error.stdout ?? ''}${error.stderr ?? ''}`;
    throw error;
  }
}

// Unpacks the package into a scratch root, as `dpkg -x` does; deleted after the file's tests.
export function unpackedRoot() {
  const root = mkdtempSync(path.join(tmpdir(), 'vellomira-deb-'));
  after(() => rmSync(root, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 }));
  run('dpkg', ['-x', debFile(), root]);
  return root;
}

// A desktop entry's [Desktop Entry] group as a map of keys (with locale) to values;
// desktop-file-validate checks the syntax, so a plain key=value split is enough here.
export function desktopEntryFields(text) {
  const fields = new Map();
  let inMainGroup = false;
  for (const line of text.split('\n')) {
    if (line.startsWith('[')) inMainGroup = line.trim() === '[Desktop Entry]';
    else if (inMainGroup && line.includes('=') && !line.startsWith('#')) {
      const at = line.indexOf('=');
      fields.set(line.slice(0, at).trim(), line.slice(at + 1).trim());
    }
  }
  return fields;
}
