// The site build's scripts write an output only when its bytes change.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync, utimesSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { writeIfChanged } from '../../site/build_tools/write_if_changed.mjs';

test('writes new and changed bytes, leaves the same bytes and their time alone', () => {
  const dir = mkdtempSync(join(tmpdir(), 'vellomira-write-'));
  try {
    const file = join(dir, 'nested', 'out.json');
    assert.equal(writeIfChanged(file, '{"汉":1}'), true, 'a new file, folders included');
    assert.equal(readFileSync(file, 'utf8'), '{"汉":1}');

    // An hour back in whole seconds (exact as a file time), so that a rewrite would show.
    const old = new Date((Math.floor(Date.now() / 1000) - 3600) * 1000);
    utimesSync(file, old, old);
    assert.equal(writeIfChanged(file, '{"汉":1}'), false);
    assert.equal(writeIfChanged(file, Buffer.from('{"汉":1}', 'utf8')), false, 'bytes compare like text');
    assert.equal(statSync(file).mtimeMs, old.getTime());

    for (const next of ['{"汉":2}', '{"汉":1} ', '', Buffer.from([0xff, 0x00])]) {
      assert.equal(writeIfChanged(file, next), true, JSON.stringify(next));
      assert.deepEqual(readFileSync(file), Buffer.from(next));
    }
    assert.deepEqual(readdirSync(join(dir, 'nested')), ['out.json'], 'no temporary left');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
