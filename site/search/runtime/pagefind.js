// The search library as the widget sees it: the built index's own module, with a
// search that also looks the query up as an exact phrase and as a passage name, and
// reads Traditional characters as Simplified. The widget is pointed at this folder, so
// its overlay, look and keys stay its own.
import * as wordIndex from '/pagefind/pagefind.js';
import { PhraseIndex, MIN_PHRASE_LENGTH, normalize } from './phrase-index.js';
import { PinyinIndex, pinyinLetters } from './pinyin-match.js';

export const { options, init, preload, filters, destroy, mergeIndex } = wordIndex;

const PHRASES_URL = new URL('phrases.json', import.meta.url).href;
const PINYIN_URL = new URL('pinyin.json', import.meta.url).href;
const HAN = /\p{Script=Han}/u;

// A pause between two slices of building an index: the next task once the slice has
// taken a few milliseconds, so that a key press or a frame never waits long behind it.
const SLICE_MS = 8;
let sliceStart = performance.now();
function pause() {
  if (performance.now() - sliceStart < SLICE_MS) return Promise.resolve();
  return new Promise((resolve) => setTimeout(() => {
    sliceStart = performance.now();
    resolve();
  }, 0));
}

let phraseIndex = null;
function loadPhraseIndex() {
  if (!phraseIndex) {
    phraseIndex = fetch(PHRASES_URL)
      .then((response) => {
        if (!response.ok) throw new Error(`${PHRASES_URL}: ${response.status}`);
        return response.json();
      })
      .then((data) => {
        sliceStart = performance.now();
        return PhraseIndex.build(data, pause);
      })
      .catch((err) => {
        // Without the table the word index still answers.
        console.error(err);
        return null;
      });
  }
  return phraseIndex;
}

// The passages' readings, loaded with the first query typed in pinyin.
let pinyinIndex = null;
function loadPinyinIndex(phrases) {
  if (!pinyinIndex) {
    pinyinIndex = fetch(PINYIN_URL)
      .then((response) => {
        if (!response.ok) throw new Error(`${PINYIN_URL}: ${response.status}`);
        return response.json();
      })
      .then((data) => {
        sliceStart = performance.now();
        return PinyinIndex.build(data, phrases, pause);
      })
      .catch((err) => {
        console.error(err);
        pinyinIndex = null;
        return null;
      });
  }
  return pinyinIndex;
}

// The page's own converter script, run in a worker of its own and only for a query that
// needs it: its dictionaries take the worker's thread, not the page's. Resolves to an async
// convert(text), or null when it cannot be loaded.
let toSimplified = null;
function openccScriptUrl() {
  const scripts = document.getElementsByTagName('script');
  for (const script of scripts) {
    const src = script.getAttribute('src');
    if (src && /(^|\/)js\.js(\?|$)/.test(src)) return src.slice(0, src.lastIndexOf('/') + 1) + 'full.js';
  }
  return '/static/themes/o/js/full.js';
}
function loadToSimplified() {
  if (!toSimplified) {
    const url = openccScriptUrl();
    const script = new URL(url, document.baseURI).href;
    let worker;
    try {
      worker = new Worker(new URL('convert-worker.js', import.meta.url));
    } catch (err) {
      console.error(err);
      toSimplified = Promise.resolve(null);
      return toSimplified;
    }
    const waiting = new Map();
    let next = 0;
    const convert = (text) => new Promise((resolve, reject) => {
      const id = ++next;
      waiting.set(id, { resolve, reject });
      worker.postMessage({ id, text, script });
    });
    worker.onmessage = (event) => {
      const { id, text, error } = event.data;
      const call = waiting.get(id);
      if (!call) return;
      waiting.delete(id);
      if (error === undefined) call.resolve(text);
      else call.reject(new Error(error));
    };
    // The first call loads the script: a failure there means no converter at all.
    toSimplified = convert('').then(() => convert, (err) => {
      console.error(`无法加载: ${url}`, err.message);
      worker.terminate();
      return null;
    });
  }
  return toSimplified;
}

// The query as the course spells it. A query whose characters all occur in the course
// is taken as typed; otherwise it is read as Traditional and converted.
async function courseSpelling(term, phrases) {
  if (!HAN.test(term)) return term;
  if (phrases && phrases.knowsAllCharacters(term)) return term;
  const convert = await loadToSimplified();
  return convert ? convert(term).catch(() => term) : term;
}

function phraseResult(phrases, hit, query, id) {
  return { id, score: Number.MAX_VALUE, words: [], data: async () => phrases.resultData(hit, query) };
}

function namedResult(phrases, lesson, id) {
  return { id, score: Number.MAX_VALUE, words: [], data: async () => phrases.namedResultData(lesson) };
}

// Phrase hits first (or, for a short query, lessons it names), then the word index's
// results without the pages already listed.
async function searchWithPhrases(term, searchOptions) {
  const phrases = await loadPhraseIndex();
  if (typeof term !== 'string' || !term.trim()) return wordIndex.search(term, searchOptions);
  if (phrases && pinyinLetters(term)) return searchPinyin(term, searchOptions, phrases);
  let query = await courseSpelling(term, phrases);
  let leading = [];
  if (phrases) {
    let hits = phrases.find(query);
    // Characters common to both scripts can hide a Traditional phrase: try it converted.
    if (!hits.length && query === term && HAN.test(term) && normalize(term).text.length >= MIN_PHRASE_LENGTH) {
      const convert = await loadToSimplified();
      const converted = convert ? await convert(term).catch(() => term) : term;
      if (converted !== term) {
        const convertedHits = phrases.find(converted);
        if (convertedHits.length) {
          query = converted;
          hits = convertedHits;
        }
      }
    }
    const idOf = (l) => phrases.lessons[l].fragment || phrases.lessons[l].url;
    leading = hits.length
      ? hits.map((hit) => phraseResult(phrases, hit, query, idOf(hit.lesson)))
      : phrases.namedLessons(query).map((l) => namedResult(phrases, l, idOf(l)));
  }
  const found = await wordIndex.search(query, searchOptions);
  if (!leading.length || !found) return found;
  const listed = new Set(leading.map((r) => r.id));
  const results = [...leading, ...found.results.filter((r) => !listed.has(r.id))];
  return { ...found, results, unfilteredResultCount: results.length };
}

// Lessons whose passage reads as the pinyin typed, then the word index's results.
async function searchPinyin(term, searchOptions, phrases) {
  const [readings, found] = await Promise.all([loadPinyinIndex(phrases), wordIndex.search(term, searchOptions)]);
  if (!readings || !found) return found;
  const idOf = (l) => phrases.lessons[l].fragment || phrases.lessons[l].url;
  const leading = readings.find(term).map((hit) => ({
    id: idOf(hit.lesson),
    score: Number.MAX_VALUE,
    words: [],
    data: async () => readings.resultData(hit),
  }));
  const listed = new Set(leading.map((r) => r.id));
  const results = [...leading, ...found.results.filter((r) => !listed.has(r.id))];
  return { ...found, results, unfilteredResultCount: results.length };
}

export const search = searchWithPhrases;

// The widget imports this module when the reader first reaches its input: everything a
// first query may need is on its way while the reader types it (the word index, the
// phrase table, then, when idle, the converter for Traditional queries and the readings
// for pinyin ones).
loadPhraseIndex().then((phrases) => {
  const idle = (fn) => (typeof requestIdleCallback === 'function' ? requestIdleCallback(fn, { timeout: 1000 }) : setTimeout(fn, 0));
  idle(() => {
    loadToSimplified();
    if (phrases) loadPinyinIndex(phrases);
  });
});

// The word index's first search pays for the engine itself: its code run for the first time,
// its first chunk and fragment decoded, about two thirds of that search. One search for the
// course's commonest character does it as soon as the index is open, while the reader types,
// so the query typed is answered as fast as every later one.
const WARM_UP_TERM = '之';
function warmUpWordIndex() {
  Promise.resolve(wordIndex.search(WARM_UP_TERM))
    .then((found) => found && found.results.length && found.results[0].data())
    .catch((err) => console.error(err));
}
Promise.resolve(wordIndex.init && wordIndex.init()).then(warmUpWordIndex).catch((err) => console.error(err));

export async function debouncedSearch(term, searchOptions, debounceTimeoutMs = 300) {
  const id = ++debouncedSearch.latest;
  await new Promise((resolve) => setTimeout(resolve, debounceTimeoutMs));
  if (id !== debouncedSearch.latest) return null;
  const result = await searchWithPhrases(term, searchOptions);
  return id === debouncedSearch.latest ? result : null;
}
debouncedSearch.latest = 0;
