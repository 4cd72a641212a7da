// Writes the search's exact-phrase table and its page modules into the built site.
// Usage: node build_phrase_index.mjs <site dir> <content dir>
//
// Runs after the word index is built: it reads the lesson pages of the site (title,
// day headings with their ids, paragraphs) and the index's fragments (which fragment
// is which page), and writes <site>/search/:
//   phrases.json      { paragraphs: [text], lessons: [{ url, title, titleTw, fragment, days }] },
//                     each distinct paragraph text once (the course repeats many); titleTw
//                     is the title as the page's Traditional mode shows it, so a passage
//                     name copied or typed in Traditional is known without a converter
//   pinyin.json       { syllables: [[paragraph, "xue er shi xi zhi ..."]] }: the toneless
//                     reading of each passage paragraph, one syllable per Han character
//                     ("-" where none is known), with the content's classical readings,
//                     for queries typed in pinyin; loaded only for those
//   *.js              the page modules, copied from runtime/
// Files are written only when their bytes change.
import { existsSync, mkdirSync, readFileSync, readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gunzipSync } from 'node:zlib';
import * as OpenCC from 'opencc-js';
import * as pinyinLibrary from 'pinyin-pro';
import { readData } from '../pinyin/build_readings.mjs';
import { createReadingsEngine, toneless } from '../pinyin/runtime/readings-engine.js';
import { writeIfChanged } from '../build_tools/write_if_changed.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const LESSON_PATH = /^vellomiratheon\/vellomiratheon-\d\d\/\d+\.html$/;
const FRAGMENT_SIGNATURE = 'pagefind_dcd';
// Scripture paragraphs: the lesson's passage.
const PASSAGE_CLASS = /\bhas-vivid-cyan-blue-color\b/;
const HAN = /\p{Script=Han}/u;

function decodeEntities(text) {
  return text.replace(/&(amp|lt|gt|quot|#39|#x27|nbsp);/g, (m, name) =>
    ({ amp: '&', lt: '<', gt: '>', quot: '"', '#39': "'", '#x27': "'", nbsp: '\u00a0' })[name]);
}

function textOf(html) {
  return decodeEntities(html.replace(/<[^>]*>/g, '')).trim();
}

// The content section of a lesson page: its h1, and per h2 the paragraphs after it.
export function readLessonPage(html) {
  const section = /<section class="[^"]*markdown-section[^"]*">([\s\S]*?)<\/section>/.exec(html);
  if (!section) throw new Error('no content section');
  const body = section[1];
  const h1 = /<h1[^>]*>([\s\S]*?)<\/h1>/.exec(body);
  if (!h1) throw new Error('no h1');
  const days = [];
  const block = /<h2 id="([^"]*)"[^>]*>([\s\S]*?)<\/h2>|<p([^>]*)>([\s\S]*?)<\/p>/g;
  for (let m; (m = block.exec(body));) {
    if (m[1] !== undefined) {
      days.push({ heading: textOf(m[2]), id: m[1], paragraphs: [], passage: [] });
    } else if (days.length && !m[4].includes('sa-last-update-time')) {
      const text = textOf(m[4]);
      if (!text) continue;
      days[days.length - 1].paragraphs.push(text);
      if (PASSAGE_CLASS.test(m[3])) days[days.length - 1].passage.push(text);
    }
  }
  return { title: textOf(h1[1]), days };
}

// Page address -> fragment id, the id the word index gives its results.
export function readFragmentIds(fragmentDir) {
  const ids = new Map();
  for (const file of readdirSync(fragmentDir).filter((f) => f.endsWith('.pf_fragment'))) {
    let bytes = readFileSync(join(fragmentDir, file));
    if (bytes.subarray(0, FRAGMENT_SIGNATURE.length).toString() !== FRAGMENT_SIGNATURE) bytes = gunzipSync(bytes);
    const { url } = JSON.parse(bytes.subarray(FRAGMENT_SIGNATURE.length).toString('utf8'));
    ids.set(url, file.replace(/\.pf_fragment$/, ''));
  }
  return ids;
}

function lessonPaths(siteDir) {
  const paths = [];
  const book = join(siteDir, 'vellomiratheon');
  for (const volume of readdirSync(book).filter((d) => /^vellomiratheon-\d\d$/.test(d)).sort()) {
    const files = readdirSync(join(book, volume)).filter((f) => /^\d+\.html$/.test(f));
    files.sort((a, b) => parseInt(a, 10) - parseInt(b, 10));
    for (const file of files) paths.push(`vellomiratheon/${volume}/${file}`);
  }
  return paths.filter((p) => LESSON_PATH.test(p));
}

export function buildPhraseTable(siteDir) {
  const fragments = readFragmentIds(join(siteDir, 'pagefind', 'fragment'));
  const paragraphs = [];
  const indexOf = new Map();
  const passages = new Set();
  const toTraditional = OpenCC.Converter({ from: 'cn', to: 'tw' });
  const lessons = lessonPaths(siteDir).map((path) => {
    const url = `/${path}`;
    let page;
    try {
      page = readLessonPage(readFileSync(join(siteDir, path), 'utf8'));
    } catch (e) {
      throw new Error(`${path}: ${e.message}`);
    }
    const fragment = fragments.get(url);
    if (!fragment) throw new Error(`${path}: not in the search index`);
    const titleTw = toTraditional(page.title);
    return {
      url,
      title: page.title,
      ...(titleTw !== page.title ? { titleTw } : {}),
      fragment,
      days: page.days.map((day) => ({
        heading: day.heading,
        id: day.id,
        paragraphs: day.paragraphs.map((text) => {
          if (!indexOf.has(text)) {
            indexOf.set(text, paragraphs.length);
            paragraphs.push(text);
          }
          if (day.passage.includes(text)) passages.add(indexOf.get(text));
          return indexOf.get(text);
        }),
      })),
    };
  });
  return { table: { paragraphs, lessons }, passages: [...passages].sort((a, b) => a - b) };
}

// Toneless syllables ("lv" for lǜ) of the Han characters of `text`, read by the page's
// reading engine with the course's classical readings.
export function passageSyllables(engine, text) {
  return engine.readingsOf(text)
    .filter((entry) => HAN.test(entry.text))
    .map((entry) => (entry.reading ? toneless(entry.reading) : '-'))
    .join(' ');
}

export function buildPinyinTable(table, passages, data) {
  const engine = createReadingsEngine(pinyinLibrary, data);
  return {
    syllables: passages.map((p) => [p, passageSyllables(engine, table.paragraphs[p])]).filter(([, syllables]) => syllables),
  };
}

function main() {
  const [, , siteDir, contentDir] = process.argv;
  if (!siteDir || !contentDir) {
    console.error('usage: node build_phrase_index.mjs <site dir> <content dir>');
    process.exit(2);
  }
  let table;
  let pinyinTable;
  try {
    const built = buildPhraseTable(siteDir);
    table = built.table;
    pinyinTable = buildPinyinTable(table, built.passages, readData(contentDir));
  } catch (e) {
    console.error(`build_phrase_index.mjs: ${e.message}`);
    process.exit(1);
  }
  const out = join(siteDir, 'search');
  mkdirSync(out, { recursive: true });
  let written = writeIfChanged(join(out, 'phrases.json'), JSON.stringify(table)) ? 1 : 0;
  if (writeIfChanged(join(out, 'pinyin.json'), JSON.stringify(pinyinTable))) written++;
  for (const file of readdirSync(join(here, 'runtime')).filter((f) => f.endsWith('.js'))) {
    if (writeIfChanged(join(out, file), readFileSync(join(here, 'runtime', file), 'utf8'))) written++;
  }
  console.log(`phrase table: ${table.lessons.length} lessons, ${table.paragraphs.length} distinct paragraphs, ` +
    `${pinyinTable.syllables.length} passage paragraphs in pinyin; ${written} files written`);
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) main();
