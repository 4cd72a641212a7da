// The Debian package as dpkg, a desktop and a software centre see it: its files, its
// control fields, the desktop entry, the icons and the metainfo, and lintian's verdict.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { IDENTIFIER, PRODUCT_NAME, VERSION, debFile, desktopEntryFields, run, unpackedRoot } from './package.mjs';

const ICON_SIZES = [16, 24, 32, 48, 64, 128, 256, 512];
const DESKTOP_ENTRY = `usr/share/applications/${IDENTIFIER}.desktop`;
const METAINFO = `usr/share/metainfo/${IDENTIFIER}.metainfo.xml`;
const EXPECTED_FILES = [
  ['usr/bin/vellomira', '-rwxr-xr-x'],
  [DESKTOP_ENTRY, '-rw-r--r--'],
  [METAINFO, '-rw-r--r--'],
  ...ICON_SIZES.map((n) => [`usr/share/icons/hicolor/${n}x${n}/apps/${IDENTIFIER}.png`, '-rw-r--r--']),
  [`usr/share/icons/hicolor/scalable/apps/${IDENTIFIER}.svg`, '-rw-r--r--'],
  ['usr/share/man/man1/vellomira.1.gz', '-rw-r--r--'],
  ['usr/share/doc/vellomira/copyright', '-rw-r--r--'],
  ['usr/share/doc/vellomira/changelog.gz', '-rw-r--r--'],
];

const root = unpackedRoot();

// `dpkg-deb -c` lines: mode, owner/group, size, date, time, path.
function listing() {
  return run('dpkg-deb', ['-c', debFile()]).trim().split('\n').map((line) => {
    const [mode, owner, , , , ...rest] = line.split(/\s+/);
    return { mode, owner, path: rest.join(' ').replace(/^\.\//, '') };
  });
}

test('the package holds exactly the reader, its desktop files and documents, owned by root', () => {
  const entries = listing();
  const files = entries.filter((e) => !e.mode.startsWith('d')).map((e) => [e.path, e.mode]).sort();
  assert.deepEqual(files, [...EXPECTED_FILES].sort());
  for (const e of entries) {
    assert.equal(e.owner, 'root/root', e.path);
    if (e.mode.startsWith('d')) assert.equal(e.mode, 'drwxr-xr-x', e.path);
  }
});

test('the control fields name the package and its libraries and fonts, with no maintainer scripts', () => {
  const field = (name) => run('dpkg-deb', ['-f', debFile(), name]).trim();
  assert.equal(field('Package'), 'vellomira');
  assert.equal(field('Version'), VERSION);
  const depends = field('Depends').split(/,\s*/).map((d) => d.split(/\s/)[0]);
  // From dpkg-shlibdeps (the web view and its toolkit), and the fonts declared by hand.
  // libcurl4, libzip4, libespeak-ng1 and libmicrohttpd12 are opened at run time, so only the package names them.
  for (const needed of ['fonts-noto-cjk', 'libwebkit2gtk-4.1-0', 'libgtk-3-0', 'libbrotli1', 'libc6', 'libcurl4', 'libzip4', 'libespeak-ng1', 'libmicrohttpd12']) {
    assert.ok(depends.includes(needed), `Depends lacks ${needed}: ${field('Depends')}`);
  }
  // Nothing runs on install or removal, so removing the package never touches the
  // positions and preferences in the user's home.
  const control = run('dpkg-deb', ['--ctrl-tarfile', debFile()], { encoding: 'buffer' });
  const names = run('tar', ['-tf', '-'], { input: control }).trim().split('\n').map((n) => n.replace(/^\.\//, '')).filter(Boolean);
  assert.deepEqual(names.sort(), ['control', 'md5sums']);
});

test('the desktop entry is valid and names the command, the icon and the window class', () => {
  const file = path.join(root, DESKTOP_ENTRY);
  assert.equal(run('desktop-file-validate', [file]).trim(), '');
  const fields = desktopEntryFields(readFileSync(file, 'utf8'));
  assert.equal(fields.get('Name'), PRODUCT_NAME);
  assert.match(fields.get('Name[zh_CN]'), /\p{Script=Han}/u);
  assert.equal(fields.get('Exec'), 'vellomira');
  assert.equal(fields.get('Icon'), IDENTIFIER);
  assert.equal(fields.get('StartupWMClass'), IDENTIFIER);
  assert.ok(fields.get('Categories').split(';').includes('Education'));
});

test('the icons are PNG images of their theme size', () => {
  for (const size of ICON_SIZES) {
    const png = readFileSync(path.join(root, `usr/share/icons/hicolor/${size}x${size}/apps/${IDENTIFIER}.png`));
    assert.equal(png.subarray(1, 4).toString('latin1'), 'PNG', `${size}`);
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [size, size]);
  }
});

test('the metainfo is valid and points at the desktop entry and a screenshot', () => {
  const file = path.join(root, METAINFO);
  run('appstreamcli', ['validate', '--no-net', '--pedantic', file]);
  const xml = readFileSync(file, 'utf8');
  assert.match(xml, new RegExp(`<id>${IDENTIFIER.replace(/\./g, '\\.')}</id>`));
  assert.match(xml, new RegExp(`<launchable type="desktop-id">${IDENTIFIER.replace(/\./g, '\\.')}\\.desktop</launchable>`));
  assert.match(xml, /<description>\s*<p>/);
  assert.match(xml, /<screenshot type="default">[\s\S]*<image>https:\/\/[^<]+\.png<\/image>/);
});

test('lintian finds no errors in the package', () => {
  let report;
  try {
    report = run('lintian', ['--info', '--display-info', debFile()]);
  } catch (error) {
    report = `${error.stdout}${error.stderr}`;
  }
  const errors = report.split('\n').filter((line) => line.startsWith('E: '));
  assert.deepEqual(errors, [], report);
  if (report.trim()) console.log(report);
});
