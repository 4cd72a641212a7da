// Runs the site builder on a copy of the course and checks that a rebuild rewrites only
// what an edit changed, and that a broken lesson fails the build without touching the site.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { listFiles, siteSource } from './site_fixture.mjs';

const builder = process.env.VELLOMIRA_SITE_BUILDER;
const nodeModules = process.env.VELLOMIRA_NODE_MODULES;
let work;
let content;
let out;

function build() {
  const run = spawnSync(builder, [
    'pages', '--content', content, '--settings', join(siteSource, 'settings.json'),
    '--template', join(siteSource, 'template', 'page.html'), '--assets', join(siteSource, 'assets.json'),
    '--node-modules', nodeModules, '--out', out,
  ], { encoding: 'utf8' });
  const written = /site: (\d+) written, (\d+) unchanged, (\d+) removed/.exec(run.stdout);
  return { status: run.status, stderr: run.stderr, written: written && Number(written[1]), removed: written && Number(written[3]) };
}

const times = () => new Map(listFilesIn(out).map((f) => [f, statSync(join(out, f)).mtimeMs]));
const listFilesIn = (dir) => listFiles(dir).map((f) => f.replace(/^(\.\.\/)+.*?\/site\//, ''));

before(() => {
  work = mkdtempSync(join(tmpdir(), 'vellomira-incremental-'));
  content = join(work, 'content');
  out = join(work, 'site');
  cpSync(join(siteSource, 'content'), content, { recursive: true });
  const first = build();
  assert.equal(first.status, 0, first.stderr);
});

after(() => rmSync(work, { recursive: true, force: true }));

test('a rebuild without changes writes nothing', () => {
  const again = build();
  assert.equal(again.status, 0, again.stderr);
  assert.equal(again.written, 0);
  assert.equal(again.removed, 0);
});

test('editing one lesson body rewrites only that lesson page', () => {
  const lessonFile = join(content, 'vellomiratheon-04', '2810.txt');
  const page = join(out, 'vellomiratheon', 'vellomiratheon-04', '2810.html');
  const before = times();
  writeFileSync(lessonFile, readFileSync(lessonFile, 'utf8') + '补充一段说明。\n');
  const rebuilt = build();
  assert.equal(rebuilt.status, 0, rebuilt.stderr);
  assert.equal(rebuilt.written, 1);
  assert.match(readFileSync(page, 'utf8'), /<p>补充一段说明。<\/p>/);
  const after = times();
  const changed = [...after].filter(([f, t]) => before.get(f) !== t).map(([f]) => f);
  assert.equal(changed.length, 1);
  assert.ok(changed[0].endsWith('vellomiratheon-04/2810.html'), changed[0]);
});

test('a broken lesson fails the build and leaves the site as it was', () => {
  const lessonFile = join(content, 'vellomiratheon-02', '2733.txt');
  const good = readFileSync(lessonFile, 'utf8');
  const before = times();
  writeFileSync(lessonFile, good.replace(/^title: .*$/m, 'title:'));
  const broken = build();
  assert.notEqual(broken.status, 0);
  assert.match(broken.stderr, /vellomiratheon-02\/2733\.txt: missing "title"/);
  assert.deepEqual(times(), before);
  writeFileSync(lessonFile, good);
});

test('removing a lesson removes its page', () => {
  rmSync(join(content, 'vellomiratheon-15', '3233.txt'));
  const rebuilt = build();
  assert.equal(rebuilt.status, 0, rebuilt.stderr);
  assert.equal(rebuilt.removed, 1);
  assert.ok(!listFilesIn(out).some((f) => f.endsWith('3233.html')));
});
