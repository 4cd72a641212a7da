// The readings the Unicode Han database records for each character (Debian's
// unicode-data package): the evidence that a reading in our tables exists at all.
// A Simplified character also counts the readings of its Traditional forms, since the
// dictionaries list the classical readings (葉 shè, 樂 yào) under those.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';

const FOLDERS = ['/usr/share/unicode', '/usr/share/unicode-data'];
const READING_FIELDS = new Set(['kHanyuPinyin', 'kXHC1983', 'kTGHZ2013', 'kMandarin', 'kHanyuPinlu']);

function readDataFile(name) {
  for (const folder of FOLDERS) {
    if (existsSync(`${folder}/${name}.txt`)) return execFileSync('cat', [`${folder}/${name}.txt`], { encoding: 'utf8', maxBuffer: 1 << 28 });
    if (existsSync(`${folder}/${name}.txt.bz2`)) return execFileSync('bzcat', [`${folder}/${name}.txt.bz2`], { encoding: 'utf8', maxBuffer: 1 << 28 });
    if (existsSync(`${folder}/Unihan.zip`)) return execFileSync('unzip', ['-p', `${folder}/Unihan.zip`, `${name}.txt`], { encoding: 'utf8', maxBuffer: 1 << 28 });
  }
  throw new Error(`${name}.txt of the Unicode Han database not found (Debian package unicode-data)`);
}

const charOf = (code) => String.fromCodePoint(parseInt(code.slice(2), 16));

// Map from character to the Set of its tone-marked readings.
export function loadUnihanReadings() {
  const own = new Map();
  for (const line of readDataFile('Unihan_Readings').split('\n')) {
    const [code, field, value] = line.split('\t');
    if (!value || !READING_FIELDS.has(field)) continue;
    const ch = charOf(code);
    if (!own.has(ch)) own.set(ch, new Set());
    // "10568.020:xié,yè", "1275.020:xié 1349.020:yè", "lè(283) yuè(54)", "yè"
    for (const part of value.split(' ')) {
      const readings = part.includes(':') ? part.slice(part.indexOf(':') + 1) : part.replace(/\(\d+\)$/, '');
      for (const r of readings.split(',')) if (r) own.get(ch).add(r.normalize('NFC'));
    }
  }
  const traditional = new Map();
  for (const line of readDataFile('Unihan_Variants').split('\n')) {
    const [code, field, value] = line.split('\t');
    if (field === 'kTraditionalVariant' && value) traditional.set(charOf(code), value.split(' ').map(charOf));
  }
  return {
    readingsOf(ch) {
      const all = new Set(own.get(ch) || []);
      for (const t of traditional.get(ch) || []) for (const r of own.get(t) || []) all.add(r);
      return all;
    },
  };
}
