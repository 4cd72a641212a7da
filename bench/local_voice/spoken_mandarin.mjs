// What the offline voice says on every page of the built site: the page's spoken text
// (as the read-aloud feature takes it: the content section without the last-update line
// or ruby readings) goes through the page's own conversion to pinyin, then through
// `espeak-ng -x` with the Mandarin pinyin voice. Prints
//   - the share of spoken words that espeak-ng reads with English rules (target 0),
//   - the share of classical-table phrase occurrences read with the table's readings
//     (target 100%),
//   - the conversion time per page (median and longest).
//
//   node bench/local_voice/spoken_mandarin.mjs [site dir, default build/wwwroot] [--pages N]
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { join, dirname, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { spawnSync } from 'node:child_process';
import { performance } from 'node:perf_hooks';
import { parse } from 'parse5';
import * as pinyinLibrary from 'pinyin-pro';
import { readData } from '../../site/pinyin/build_readings.mjs';
import { createReadingsEngine, toneNumbered } from '../../site/pinyin/runtime/readings-engine.js';

const here = dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const pagesAt = args.indexOf('--pages');
const limit = pagesAt >= 0 ? Number(args[pagesAt + 1]) : Infinity;
const siteDir = args.find((a, i) => !a.startsWith('--') && args[i - 1] !== '--pages') || join(here, '../../build/wwwroot');
const VOICE = 'cmn-latn-pinyin';

function htmlPages(dir) {
  const out = [];
  for (const name of readdirSync(dir)) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) {
      if (!['pagefind', 'search', 'static', 'pinyin'].includes(name)) out.push(...htmlPages(path));
    } else if (name.endsWith('.html')) {
      out.push(path);
    }
  }
  return out.sort();
}

const attr = (node, name) => (node.attrs || []).find((a) => a.name === name)?.value || '';
const hasClass = (node, cls) => attr(node, 'class').split(/\s+/).includes(cls);

function find(node, test) {
  if (test(node)) return node;
  for (const child of node.childNodes || []) {
    const found = find(child, test);
    if (found) return found;
  }
  return null;
}

// The text jQuery's .text() gives for the section, without what the feature removes.
function spokenText(node) {
  if (node.nodeName === '#text') return node.value;
  if (node.nodeName === 'rt' || node.nodeName === 'script' || node.nodeName === 'style' || hasClass(node, 'sa-last-update-time')) return '';
  return (node.childNodes || []).map(spokenText).join('');
}

// Words of `espeak-ng -x` output, and those read inside an (en) switch.
function englishShare(pinyin) {
  const run = spawnSync('espeak-ng', ['-v', VOICE, '-q', '-x', '--stdin'], { input: pinyin, encoding: 'utf8', maxBuffer: 1 << 26 });
  if (run.status !== 0) throw new Error(`espeak-ng failed: ${run.stderr}`);
  let english = false;
  let words = 0;
  let englishWords = 0;
  for (const token of run.stdout.split(/\s+/).filter(Boolean)) {
    // A token may switch language in its middle: "(en)h,E55l@55Tr'i:55(cmn)_|".
    const pieces = token.split(/(\((?:en|cmn)\))/);
    let spokenEnglish = false;
    let spokenAny = false;
    for (const piece of pieces) {
      if (piece === '(en)') english = true;
      else if (piece === '(cmn)') english = false;
      else if (piece.replace(/[_|]/g, '')) {
        spokenAny = true;
        if (english) spokenEnglish = true;
      }
    }
    if (spokenAny) {
      words++;
      if (spokenEnglish) englishWords++;
    }
  }
  return { words, englishWords, sample: englishWords ? run.stdout.match(/\(en\)[^(]*/g).slice(0, 3) : [] };
}

const data = readData(join(here, '../../site/content'));
const engine = createReadingsEngine(pinyinLibrary, data);
const phrases = Object.entries(data.phrases).map(([phrase, reading]) => [phrase, reading.split(' ').map(toneNumbered)]);

const pages = htmlPages(siteDir).slice(0, limit);
engine.speechPinyin('子曰：学而时习之，不亦说乎？2025年。'); // compiled before the first timing
const times = [];
let words = 0;
let englishWords = 0;
let tableSeen = 0;
let tableHonoured = 0;
const englishPages = [];
const missed = [];
for (const path of pages) {
  const document = parse(readFileSync(path, 'utf8'));
  const section = find(document, (n) => n.nodeName === 'section' && hasClass(n, 'markdown-section'));
  if (!section) continue;
  const text = spokenText(section).trim();
  if (!text) continue;
  // The median of five conversions: one alone measures the collector as much as the work.
  let pinyin = '';
  const runs = [];
  for (let round = 0; round < 5; round++) {
    const started = performance.now();
    pinyin = engine.speechPinyin(text);
    runs.push(performance.now() - started);
  }
  runs.sort((a, b) => a - b);
  times.push({ ms: runs[2], page: relative(siteDir, path), chars: text.length });

  const entries = engine.readingsOf(text);
  const chars = entries.map((e) => e.text);
  for (const [phrase, expected] of phrases) {
    const wanted = [...phrase];
    for (let at = text.indexOf(phrase); at >= 0; at = text.indexOf(phrase, at + 1)) {
      const i = [...text.slice(0, at)].length;
      if (!wanted.every((c, k) => chars[i + k] === c)) continue;
      // Inside a longer entry of the table (知者乐 in 知者乐水), the longer one holds.
      if (wanted.some((c, k) => entries[i + k].why?.kind === 'table' && entries[i + k].why.phrase !== phrase &&
        entries[i + k].why.phrase.includes(phrase))) continue;
      tableSeen++;
      if (wanted.every((c, k) => entries[i + k].numbered === expected[k])) tableHonoured++;
      else missed.push(`${relative(siteDir, path)}: ${phrase}`);
    }
  }

  if (!pinyin) continue;
  const spoken = englishShare(pinyin);
  words += spoken.words;
  englishWords += spoken.englishWords;
  if (spoken.englishWords) englishPages.push(`${relative(siteDir, path)}: ${spoken.sample.join(' ')}`);
}

times.sort((a, b) => a.ms - b.ms);
const longestText = times.reduce((a, b) => (b.chars > a.chars ? b : a));
const pct = (a, b) => (b ? ((100 * a) / b).toFixed(2) : '0.00');
console.log(`pages: ${times.length}`);
console.log(`spoken words: ${words}; read with English rules: ${englishWords} (${pct(englishWords, words)}%, target 0)`);
console.log(`classical table phrases in the spoken text: ${tableSeen}; read as the table gives: ${tableHonoured} (${pct(tableHonoured, tableSeen)}%, target 100%)`);
console.log(`conversion per page: median ${times[Math.floor(times.length / 2)].ms.toFixed(2)} ms, slowest ${times.at(-1).ms.toFixed(2)} ms (${times.at(-1).page}); ` +
  `the longest text (${longestText.page}, ${longestText.chars} characters): ${longestText.ms.toFixed(2)} ms (target 20 ms)`);
for (const line of englishPages.slice(0, 10)) console.log(`  English: ${line}`);
for (const line of missed.slice(0, 10)) console.log(`  table not honoured: ${line}`);
