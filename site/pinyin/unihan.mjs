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

// Fields in the order a character's usual reading is taken from: kMandarin gives the
// customary reading first, the dictionaries' fields stand in where it is missing.
const USUAL_ORDER = ['kMandarin', 'kTGHZ2013', 'kXHC1983', 'kHanyuPinyin', 'kHanyuPinlu'];

let loaded = null;

// Map from character to the Set of its tone-marked readings, and its usual reading.
// Loaded once: the build and the tools ask for it several times.
export function loadUnihanReadings() {
  if (!loaded) loaded = load();
  return loaded;
}

function load() {
  const own = new Map();
  const usual = new Map();
  for (const line of readDataFile('Unihan_Readings').split('\n')) {
    const [code, field, value] = line.split('\t');
    if (!value || !READING_FIELDS.has(field)) continue;
    const ch = charOf(code);
    if (!own.has(ch)) own.set(ch, new Set());
    const rank = USUAL_ORDER.indexOf(field);
    if (rank >= 0 && (!usual.has(ch) || usual.get(ch).rank > rank)) {
      const first = value.split(' ')[0];
      const reading = (first.includes(':') ? first.slice(first.indexOf(':') + 1) : first.replace(/\(\d+\)$/, '')).split(',')[0];
      if (reading) usual.set(ch, { rank, reading: reading.normalize('NFC') });
    }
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
    // The reading a character is read by when nothing says otherwise: its own usual
    // reading, else its Traditional form's (𫛣 has none of its own; 鴥 has yù).
    usualReadingOf(ch) {
      if (usual.has(ch)) return usual.get(ch).reading;
      for (const t of traditional.get(ch) || []) if (usual.has(t)) return usual.get(t).reading;
      return null;
    },
  };
}
