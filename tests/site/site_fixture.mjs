// Loads the built site once for the site checks: every page parsed with parse5.
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { join, relative, sep } from 'node:path';
import { createRequire } from 'node:module';

const nodeModules = process.env.VELLOMIRA_NODE_MODULES;
const require = createRequire(join(nodeModules ?? process.cwd(), 'noop.js'));
const parse5 = require('parse5');

export const siteDir = process.env.VELLOMIRA_SITE_DIR;
export const siteSource = process.env.VELLOMIRA_SITE_SOURCE;
if (!siteDir || !siteSource || !nodeModules) {
  throw new Error('set VELLOMIRA_SITE_DIR, VELLOMIRA_SITE_SOURCE and VELLOMIRA_NODE_MODULES');
}
export const settings = JSON.parse(readFileSync(join(siteSource, 'settings.json'), 'utf8'));
export const siteTitle = `${settings.bookName} \u2013 ${settings.subtitle}`;

export function listFiles(dir) {
  const out = [];
  for (const name of readdirSync(dir)) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) out.push(...listFiles(path));
    else out.push(relative(siteDir, path).split(sep).join('/'));
  }
  return out;
}

// ---- tree helpers over parse5's default tree ----
export const isElement = (node) => node && typeof node.tagName === 'string';
export const children = (node) => (node.childNodes ?? []).filter(isElement);
export const attr = (node, name) => node.attrs?.find((a) => a.name === name)?.value;
export const classes = (node) => (attr(node, 'class') ?? '').split(/\s+/).filter(Boolean);
export const hasClass = (node, name) => classes(node).includes(name);
export function* walk(node) {
  for (const child of node.childNodes ?? []) {
    if (isElement(child)) yield child;
    yield* walk(child);
  }
}
export const findAll = (node, predicate) => [...walk(node)].filter(predicate);
export function find(node, predicate) {
  for (const n of walk(node)) if (predicate(n)) return n;
  return undefined;
}
export function text(node) {
  if (node.nodeName === '#text') return node.value;
  return (node.childNodes ?? []).map(text).join('');
}
export const serialize = (node) => parse5.serializeOuter(node);

// ---- page kinds by path ----
export function pageKind(path) {
  if (path === 'index.html') return 'home';
  if (path === 'vellomiratheon/index.html') return 'book';
  if (/^vellomiratheon\/page\/\d+\/index\.html$/.test(path)) return 'bookPage';
  if (/^vellomiratheon\/vellomiratheon-\d\d\/index\.html$/.test(path)) return 'volume';
  if (/^vellomiratheon\/vellomiratheon-\d\d\/page\/1\/index\.html$/.test(path)) return 'volumePage';
  if (/^vellomiratheon\/vellomiratheon-\d\d\/\d+\.html$/.test(path)) return 'lesson';
  return 'other';
}

let cache;
// [{ path, kind, bytes, doc }] for every page of the book: every HTML file of the site but
// the word lookup's credits page, which lookup.test.mjs checks.
export const CREDITS_PAGE = 'lookup/credits.html';
export function loadPages() {
  if (cache) return cache;
  cache = listFiles(siteDir)
    .filter((path) => path.endsWith('.html') && path !== CREDITS_PAGE)
    .sort()
    .map((path) => {
      const bytes = readFileSync(join(siteDir, path), 'utf8');
      return { path, kind: pageKind(path), bytes, doc: parse5.parse(bytes) };
    });
  return cache;
}

export const htmlOf = (doc) => children(doc).find((n) => n.tagName === 'html');
export const headOf = (doc) => children(htmlOf(doc)).find((n) => n.tagName === 'head');
export const bodyOf = (doc) => children(htmlOf(doc)).find((n) => n.tagName === 'body');
export const sectionOf = (doc) => find(doc, (n) => n.tagName === 'section' && hasClass(n, 'markdown-section'));
export const menuOf = (doc) => find(doc, (n) => n.tagName === 'ul' && hasClass(n, 'summary'));

// Lesson numbers by volume, as the course is defined (reading order). Written out here
// rather than imported from tools/prepare_content, so that a slip there fails these tests.
const steps = (from, to) => Array.from({ length: (to - from) / 2 + 1 }, (_, i) => from + 2 * i);
export const LESSONS_BY_VOLUME = [
  [2657, 2696, 2698, 2701, ...steps(2703, 2729)],
  [...steps(2731, 2751), ...steps(2754, 2766)],
  steps(2768, 2802),
  steps(2804, 2838),
  steps(2840, 2874),
  steps(2876, 2910),
  steps(2913, 2947),
  steps(2949, 2983),
  steps(2985, 3019),
  [...steps(3021, 3029), ...steps(3033, 3055)],
  steps(3057, 3091),
  steps(3093, 3127),
  steps(3129, 3163),
  steps(3165, 3199),
  steps(3201, 3235),
];
export const volumePath = (v) => `/vellomiratheon/vellomiratheon-${String(v).padStart(2, '0')}`;
export const lessonPath = (v, n) => `${volumePath(v)}/${n}.html`;
