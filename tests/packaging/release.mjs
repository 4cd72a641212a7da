// What the release tests share: the release command run with the tests' own signing key
// and build folder, and the release (N+1) the first test file makes for the second.
//
// VELLOMIRA_RELEASE_TEST_BUILD is the release command's build folder (kept between runs, so
// a rerun is incremental); VELLOMIRA_RELEASE_TEST_DIR holds, between the two files:
//   keys/    the test key pair (made anew by the release command test)
//   out/     the release it made
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { run } from './package.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const REPO = path.resolve(here, '../..');
const appJson = JSON.parse(readFileSync(path.join(REPO, 'config/app.json'), 'utf8'));

export const IDENTIFIER = appJson.identifier;
// Release N is the checkout's version, N+1 the next minor version.
export const VERSION_N = appJson.version;
const [major, minor] = VERSION_N.split('.').map(Number);
export const VERSION_N1 = `${major}.${minor + 1}.0`;
export const PRIMARY_HOST = appJson.update_hosts.primary;
export const ENDPOINTS = [appJson.update_hosts.primary, appJson.update_hosts.fallback]
  .map((host) => `https://${host}${appJson.update_manifest_path}`);
export const MANIFEST_NAME = path.basename(appJson.update_manifest_path);

export const KEY_PASSWORD = 'correct horse battery staple';

export function testDir() {
  const dir = process.env.VELLOMIRA_RELEASE_TEST_DIR;
  if (!dir) throw new Error('VELLOMIRA_RELEASE_TEST_DIR is not set');
  return dir;
}
export function releaseBuild() {
  const dir = process.env.VELLOMIRA_RELEASE_TEST_BUILD;
  if (!dir) throw new Error('VELLOMIRA_RELEASE_TEST_BUILD is not set');
  return dir;
}
export const keysDir = () => path.join(testDir(), 'keys');
export const releaseOut = () => path.join(testDir(), 'out');
export const testPublicKey = () => readFileSync(path.join(keysDir(), 'test.pub')).toString('base64');
export const releaseTool = () => path.join(releaseBuild(), 'packaging/vellomira-release-tool');

// Runs scripts/release.sh with the tests' build folder, compiled-in key and password;
// resolves with its status, output and time. No terminal: the password comes from the environment.
export function runRelease(args, { env = {} } = {}) {
  const started = Date.now();
  const child = spawn('bash', [path.join(REPO, 'scripts/release.sh'), ...args], {
    cwd: testDir(),
    env: {
      ...process.env,
      VELLOMIRA_RELEASE_BUILD_DIR: releaseBuild(),
      VELLOMIRA_RELEASE_TEST_PUBKEY: testPublicKey(),
      VELLOMIRA_RELEASE_KEY_PASSWORD: KEY_PASSWORD,
      ...env,
    },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let stdout = '';
  let stderr = '';
  child.stdout.on('data', (d) => { stdout += d; });
  child.stderr.on('data', (d) => { stderr += d; });
  return new Promise((resolve) => child.on('close', (status) => resolve({ status, stdout, stderr, ms: Date.now() - started })));
}

// Tools run the way the package tests run them.
export { run };

// The Debian version of a semantic version, as the build writes it.
export const debVersion = (version) => version.replaceAll('-', '~');
export const debArchitecture = () => run('dpkg', ['--print-architecture']).trim();
export const packageName = (version) => `vellomira_${debVersion(version)}_${debArchitecture()}.deb`;
