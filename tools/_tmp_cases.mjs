import { readFileSync } from 'node:fs';
import * as P from 'pinyin-pro';
import { readData } from '../site/pinyin/build_readings.mjs';
import { createReadingsEngine } from '../site/pinyin/runtime/readings-engine.js';
const e = createReadingsEngine(P, readData('site/content'));
const s = readFileSync('tests/site/pinyin.test.mjs', 'utf8');
const re = /\['([^'\n]+)', (\d+), '([^']+)'\]/g; let m;
for (; (m = re.exec(s));) {
  const line = s.slice(0, m.index).split('\n').length;
  const got = e.readingsOf(m[1])[+m[2]]?.reading;
  if (got !== m[3]) console.log(`${line}\t${m[1]}\t${m[2]}\t${[...m[1]][+m[2]]}\twant ${m[3]}\tgot ${got}`);
}
