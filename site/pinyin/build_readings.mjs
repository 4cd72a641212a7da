// Writes the classical readings table for the page: <site>/pinyin/readings.json, an
// object from phrase to its readings (one syllable per character, space-separated),
// read from the content folder's classical-readings.tsv.
// Usage: node build_readings.mjs <content dir> <site dir>
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { writeIfChanged } from '../build_tools/write_if_changed.mjs';

export const READINGS_FILE = 'classical-readings.tsv';

// Lines: phrase TAB readings TAB source; "#" starts a comment line. Every entry needs a
// source and one syllable per character, so a typo cannot shift readings onto the
// wrong characters.
export function parseReadings(text) {
  const readings = {};
  text.split('\n').forEach((line, i) => {
    if (!line.trim() || line.startsWith('#')) return;
    const [phrase = '', reading = '', source = ''] = line.split('\t').map((f) => f.trim());
    const where = `${READINGS_FILE} line ${i + 1}`;
    const syllables = reading.split(/\s+/).filter(Boolean);
    if (!phrase || !source) throw new Error(`${where}: phrase, readings and source are separated by tabs`);
    if (syllables.length !== [...phrase].length) {
      throw new Error(`${where}: ${[...phrase].length} characters but ${syllables.length} syllables`);
    }
    if (Object.prototype.hasOwnProperty.call(readings, phrase)) throw new Error(`${where}: "${phrase}" is listed twice`);
    readings[phrase] = syllables.join(' ');
  });
  return readings;
}

export function readReadings(contentDir) {
  return parseReadings(readFileSync(join(contentDir, READINGS_FILE), 'utf8'));
}

function main() {
  const [, , contentDir, siteDir] = process.argv;
  if (!contentDir || !siteDir) {
    console.error('usage: node build_readings.mjs <content dir> <site dir>');
    process.exit(2);
  }
  let json;
  try {
    json = JSON.stringify(readReadings(contentDir));
  } catch (e) {
    console.error(`build_readings.mjs: ${e.message}`);
    process.exit(1);
  }
  writeIfChanged(join(siteDir, 'pinyin', 'readings.json'), json);
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) main();
