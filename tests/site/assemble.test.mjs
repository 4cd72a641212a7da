// The script assembly step of the site build (no browser needed).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';
import { checkBundleFiles, substituteSettings } from '../../site/scripts/assemble.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const script = join(root, 'site', 'scripts', 'assemble.mjs');
const nodeModules = join(root, 'node_modules');
const siteSettings = join(root, 'site', 'settings.json');

test('setting placeholders become the JSON of the dotted key', () => {
  const settings = { a: { b: ['x', 'y'], n: 7 }, text: 'it\'s "quoted"' };
  const cases = [
    ['var v = /*@setting a.b*/null;', 'var v = ["x","y"];'],
    ['f(/*@setting a.n*/null)', 'f(7)'],
    ['/*@setting text*/ null', '"it\'s \\"quoted\\""'],
    ['/* @setting text */null', '/* @setting text */null'], // not a placeholder
    ['var n = null;', 'var n = null;'],
  ];
  for (const [input, output] of cases) assert.equal(substituteSettings(input, settings, 'x.js'), output, input);
  assert.throws(() => substituteSettings('/*@setting a.missing*/null', settings, 'js.js'), {
    message: 'js.js: setting "a.missing" is missing from the site settings',
  });
});

test('the build writes the five scripts from the site settings, and rewrites nothing unchanged', () => {
  const out = mkdtempSync(join(tmpdir(), 'vellomira-assemble-'));
  try {
    execFileSync(process.execPath, [script, nodeModules, siteSettings, out]);
    assert.deepEqual(readdirSync(out).sort(), ['book.js', 'fontsettings.js', 'js.js', 'theme.js', 'wordbook.js']);
    const read = (name) => readFileSync(join(out, name), 'utf8');
    assert.ok(read('book.js').startsWith('/*! jQuery v2.1.4'));
    assert.ok(!/sourceMappingURL/.test(read('book.js')));
    for (const name of ['book.js', 'theme.js', 'js.js', 'fontsettings.js']) {
      assert.ok(!/\/\*@setting/.test(read(name)), `${name} keeps a placeholder`);
      assert.doesNotThrow(() => new vm.Script(read(name), { filename: name }), `${name} does not parse`);
    }
    // js.js holds the reader features in file-name order
    const parts = readdirSync(join(root, 'site', 'scripts', 'features')).filter((f) => f.endsWith('.js')).sort();
    const positions = parts.map((f) => read('js.js').indexOf(readFileSync(join(root, 'site', 'scripts', 'features', f), 'utf8').split('\n')[0]));
    assert.deepEqual(positions, [...positions].sort((a, b) => a - b));
    assert.ok(!positions.includes(-1));

    const before = statSync(join(out, 'book.js')).mtimeMs;
    execFileSync(process.execPath, [script, nodeModules, siteSettings, out]);
    assert.equal(statSync(join(out, 'book.js')).mtimeMs, before);
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
});

test('a placeholder naming a missing setting fails the build with the key in the message', () => {
  const dir = mkdtempSync(join(tmpdir(), 'vellomira-assemble-'));
  try {
    writeFileSync(join(dir, 'settings.json'), '{}');
    const run = spawnSync(process.execPath, [script, nodeModules, join(dir, 'settings.json'), join(dir, 'out')], { encoding: 'utf8' });
    assert.equal(run.status, 1);
    assert.match(run.stderr, /^assemble\.mjs: \S+\.js: setting "[\w.]+" is missing from the site settings/);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

// The list of each bundle's files is checked against the folders and the files themselves,
// so it cannot fall behind the code it describes.
test('the bundle lists name every file, and every borrowed name where it is declared, earlier', () => {
  assert.doesNotThrow(() => checkBundleFiles());
  const sources = {
    'shared/a.js': 'function helper() {}\nvar TABLE = {};\n',
    'controls/b.js': 'function user() { return helper(TABLE); }\n',
  };
  const read = (file) => sources[file];
  const folders = { shared: ['a.js'], controls: ['b.js'] };
  const check = (list, inFolders = folders) => () => checkBundleFiles({ 'theme.js': list }, read, (f) => inFolders[f]);
  const good = [{ file: 'shared/a.js', uses: {} }, { file: 'controls/b.js', uses: { 'shared/a.js': ['helper', 'TABLE'] } }];
  assert.doesNotThrow(check(good));
  assert.throws(check(good, { shared: ['a.js'], controls: ['b.js', 'c.js'] }), /controls\/c\.js is not in its list of files/);
  assert.throws(check([good[0], { file: 'controls/b.js', uses: { 'shared/a.js': ['gone'] } }]), /takes gone from shared\/a\.js, which does not declare it/);
  assert.throws(check([good[1], good[0]]), /takes names from shared\/a\.js, which does not run before it/);
});
