// scripts/release.sh: what it refuses, and the release it makes (N+1, signed with a test
// key that the release's reader is built to trust), checked file by file and through the
// reader's own manifest parser. The release is left for the upgrade test.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { before, describe, test } from 'node:test';

import {
  ENDPOINTS, KEY_PASSWORD, MANIFEST_NAME, PRIMARY_HOST, VERSION_N, VERSION_N1, debVersion, keysDir, packageName,
  releaseOut, releaseTool, run, runRelease, testDir,
} from './release.mjs';

// Notes as a publisher writes them: several lines, quotes, a backslash, Chinese.
const NOTES = "修正了第三册的注音。\nIt's \"faster\" now\n- a back\\slash\n";
const PREVIOUS = {
  version: VERSION_N,
  notes: 'the release now served',
  pub_date: '2026-01-02T03:04:05Z',
  platforms: {
    'windows-x86_64': { url: `https://${PRIMARY_HOST}/Marquellon_${VERSION_N}_x64-setup.exe`, signature: 'd2luZG93cyBzaWduYXR1cmU=' },
    'linux-x86_64': { url: `https://${PRIMARY_HOST}/${packageName(VERSION_N)}`, signature: 'b2xkIHNpZ25hdHVyZQ==' },
  },
};

const work = () => path.join(testDir(), 'work');
const file = (name) => path.join(work(), name);

before(() => {
  for (const dir of [keysDir(), releaseOut(), work()]) rmSync(dir, { recursive: true, force: true });
  mkdirSync(keysDir(), { recursive: true });
  mkdirSync(work());
  // The test key pair is password-protected like a real one; minisign reads the password
  // twice from its standard input when that is not a terminal.
  run('minisign', ['-G', '-p', path.join(keysDir(), 'test.pub'), '-s', path.join(keysDir(), 'test.sec')],
    { input: `${KEY_PASSWORD}\n${KEY_PASSWORD}\n` });
  run('minisign', ['-G', '-W', '-p', file('other.pub'), '-s', file('other.sec')]);
  writeFileSync(file('notes.txt'), NOTES);
  writeFileSync(file('previous.json'), JSON.stringify(PREVIOUS, null, 2));
  writeFileSync(file('same.json'), JSON.stringify({ ...PREVIOUS, version: VERSION_N1 }));
  writeFileSync(file('later.json'), JSON.stringify({ ...PREVIOUS, version: `${Number(VERSION_N1.split('.')[0]) + 1}.0.0` }));
  writeFileSync(file('flat.json'), JSON.stringify({ version: VERSION_N, url: `https://${PRIMARY_HOST}/x.exe`, signature: 'eA==' }));
});

const key = () => path.join(keysDir(), 'test.sec');
const args = ({ version = VERSION_N1, notes = file('notes.txt'), secret = key(), out = releaseOut(), extra = [] } = {}) =>
  [version, '--notes', notes, '--key', secret, '--out', out, ...extra];

async function assertRefused(options, message, env) {
  const result = await runRelease(args(options), { env });
  assert.equal(result.status, 1, `${result.stdout}\n${result.stderr}`);
  assert.match(result.stderr, message);
  assert.doesNotMatch(result.stdout + result.stderr, new RegExp(KEY_PASSWORD));
  return result;
}

describe('refused before anything is built', () => {
  const cases = [
    ['two numbers', { version: '31.37' }, /"31\.37" is not a semantic version/],
    ['a leading v', { version: 'v31.37.0' }, /"v31\.37\.0" is not a semantic version/],
    ['a leading zero', { version: '031.37.0' }, /is not a semantic version/],
    ['an empty pre-release', { version: '31.37.0-' }, /is not a semantic version/],
    ['a missing notes file', { notes: '/nonexistent/notes.txt' }, /the notes file \/nonexistent\/notes\.txt does not exist/],
    ['a missing key file', { secret: '/nonexistent/key.sec' }, /the secret key file \/nonexistent\/key\.sec does not exist/],
    ['a missing previous manifest', { extra: ['--previous', '/nonexistent/m.json'] }, /the previous manifest \/nonexistent\/m\.json does not exist/],
  ];
  for (const [name, options, message] of cases) {
    test(name, async () => {
      await assertRefused(options, message);
      assert.ok(!existsSync(releaseOut()), 'no release folder is made');
    });
  }

  test('an existing output folder, which is left as it was', async () => {
    const existing = file('existing');
    mkdirSync(existing);
    writeFileSync(path.join(existing, 'earlier'), 'kept');
    await assertRefused({ out: existing }, /existing already exists/);
    assert.deepEqual(readdirSync(existing), ['earlier']);
    assert.equal(readFileSync(path.join(existing, 'earlier'), 'utf8'), 'kept');
  });
});

describe('the release', () => {
  let result;
  let manifest;
  const deb = packageName(VERSION_N1);
  before(async () => {
    result = await runRelease(args({ extra: ['--previous', file('previous.json')] }));
    console.log(`release command: ${result.ms} ms`);
    assert.equal(result.status, 0, `${result.stdout}\n${result.stderr}`);
    manifest = JSON.parse(readFileSync(path.join(releaseOut(), MANIFEST_NAME), 'utf8'));
  });

  test('leaves the package, its signature and the manifest, and says what to upload where, package first', () => {
    assert.deepEqual(readdirSync(releaseOut()).sort(), [deb, `${deb}.minisig`, MANIFEST_NAME].sort());
    const upload = result.stdout.slice(result.stdout.indexOf('Upload'));
    assert.ok(upload.indexOf(deb) >= 0 && upload.indexOf(deb) < upload.indexOf(MANIFEST_NAME), result.stdout);
    assert.ok(upload.includes(`https://${PRIMARY_HOST}/${deb}`), result.stdout);
    for (const endpoint of ENDPOINTS) assert.ok(upload.includes(endpoint), `${endpoint} missing in:\n${result.stdout}`);
    assert.doesNotMatch(result.stdout + result.stderr, new RegExp(KEY_PASSWORD));
  });

  test('the package carries the version: control fields, metainfo, changelog', () => {
    const packagePath = path.join(releaseOut(), deb);
    assert.equal(run('dpkg-deb', ['-f', packagePath, 'Version']).trim(), debVersion(VERSION_N1));
    const root = path.join(testDir(), 'work', 'unpacked');
    run('dpkg-deb', ['-x', packagePath, root]);
    const metainfo = readFileSync(path.join(root, 'usr/share/metainfo', `${readdirSync(path.join(root, 'usr/share/metainfo'))[0]}`), 'utf8');
    assert.match(metainfo, new RegExp(`<release version="${VERSION_N1.replaceAll('.', '\\.')}" `));
    const changelog = run('zcat', [path.join(root, 'usr/share/doc/vellomira/changelog.gz')]);
    assert.match(changelog, new RegExp(`^vellomira \\(${debVersion(VERSION_N1).replaceAll('.', '\\.')}\\)`));
  });

  test('the signature verifies with minisign and its trusted comment names the file and the version', () => {
    const out = run('minisign', ['-V', '-p', path.join(keysDir(), 'test.pub'), '-m', path.join(releaseOut(), deb)]);
    assert.match(out, new RegExp(`^Trusted comment: file:${deb.replaceAll('.', '\\.')} version:${VERSION_N1.replaceAll('.', '\\.')}$`, 'm'));
  });

  test('the manifest, field by field, and merged into the previous one', () => {
    assert.equal(manifest.version, VERSION_N1);
    assert.equal(manifest.notes, NOTES);
    assert.match(manifest.pub_date, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?(Z|[+-]\d\d:\d\d)$/);
    const published = Date.parse(manifest.pub_date);
    assert.ok(Math.abs(Date.now() - published) < result.ms + 60_000, manifest.pub_date);
    assert.deepEqual(Object.keys(manifest.platforms).sort(), ['linux-x86_64', 'windows-x86_64']);
    assert.deepEqual(manifest.platforms['windows-x86_64'], PREVIOUS.platforms['windows-x86_64']);
    const entry = manifest.platforms['linux-x86_64'];
    assert.equal(entry.url, `https://${PRIMARY_HOST}/${deb}`);
    assert.equal(Buffer.from(entry.signature, 'base64').toString('utf8'),
      readFileSync(path.join(releaseOut(), `${deb}.minisig`), 'utf8'));
  });

  test('the reader\'s own parser reads the same fields, and its signature check accepts the package', () => {
    const read = JSON.parse(run(releaseTool(), ['check', path.join(releaseOut(), MANIFEST_NAME), path.join(releaseOut(), deb)]));
    assert.deepEqual(read, {
      version: VERSION_N1,
      notes: NOTES,
      pub_date: manifest.pub_date,
      platform: 'linux-x86_64',
      url: manifest.platforms['linux-x86_64'].url,
      signature: manifest.platforms['linux-x86_64'].signature,
    });
  });
});

// These need the release's compiled-in key and version: the build folder the release above
// configured, with the same version, so nothing but the small release tool is looked at.
describe('refused before the long build', () => {
  const out = () => file('refused');
  const cases = [
    ['a key that is not the compiled-in one\'s other half', { secret: file('other.sec') }, {},
      /the secret key .*other\.sec does not match the public key compiled into the reader/],
    ['a wrong password', {}, { VELLOMIRA_RELEASE_KEY_PASSWORD: 'wrong' }, /cannot open the secret key .*test\.sec: .*Wrong password/],
    ['the version the previous manifest offers', { extra: ['--previous', file('same.json')] }, {},
      new RegExp(`${VERSION_N1.replaceAll('.', '\\.')} is not newer than ${VERSION_N1.replaceAll('.', '\\.')}, the version .*same\\.json offers`)],
    ['an older version than the previous manifest offers', { extra: ['--previous', file('later.json')] }, {}, /is not newer than/],
  ];
  for (const [name, options, env, message] of cases) {
    test(name, async () => {
      const result = await assertRefused({ ...options, out: out() }, message, env);
      assert.ok(!existsSync(out()), 'no release folder is made');
      assert.doesNotMatch(result.stdout, /building the reader/);
    });
  }

  test('a previous manifest without platforms cannot be merged', async () => {
    const result = await runRelease(args({ out: out(), extra: ['--previous', file('flat.json'), '--allow-downgrade'] }));
    assert.equal(result.status, 1, result.stderr);
    assert.match(result.stderr, /has no `platforms` object/);
    assert.ok(!existsSync(out()), 'a failed release leaves no folder');
  });
});
