// Prepares the course text (site/content) from public-domain classical texts in the
// chinese-poetry package (MIT). Run it again after changing the plan below:
//   cd tools/prepare_content && npm ci && node prepare.mjs [content dir]
// The site build reads only the files this writes; it never needs chinese-poetry.
import { mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';
import { planLessons, VOLUME_PLAN } from './plan.mjs';
import { splitIntoDays } from './days.mjs';
import { lessonTitle, writeLessonFile } from './lesson_text.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(import.meta.url);
const OpenCC = require('opencc-js');
const toSimplified = OpenCC.Converter({ from: 't', to: 'cn' });

const data = join(here, 'node_modules', 'chinese-poetry', 'dist');
const read = (path) => JSON.parse(readFileSync(join(data, path), 'utf8'));
// Mainland punctuation too: corner brackets become curly quotes.
const s = (text) =>
  toSimplified(String(text ?? '').trim())
    .replace(/「/g, '“')
    .replace(/」/g, '”')
    .replace(/『/g, '‘')
    .replace(/』/g, '’');
const lines = (list) => list.map(s).filter((line) => line.length > 0);

// A unit is one passage read on one day: { title, source, lines }.
function lunyu(from, to) {
  return read('lunyu/lunyu.json')
    .slice(from, to)
    .flatMap((chapter) =>
      lines(chapter.paragraphs).map((p) => ({ title: s(chapter.chapter), source: `《论语·${s(chapter.chapter)}》`, lines: [p] })),
    );
}

function mengzi(from, to) {
  return read('sishuwujing/mengzi.json')
    .slice(from, to)
    .flatMap((chapter) =>
      lines(chapter.paragraphs).map((p) => ({ title: s(chapter.chapter), source: `《孟子·${s(chapter.chapter)}》`, lines: [p] })),
    );
}

function daxueZhongyong() {
  const daxue = read('sishuwujing/daxue.json');
  const zhongyong = read('sishuwujing/zhongyong.json');
  return [
    ...lines(daxue.paragraphs).map((p) => ({ title: '大学', source: '《大学》', lines: [p] })),
    ...lines(zhongyong.paragraphs).map((p) => ({ title: '中庸', source: '《中庸》', lines: [p] })),
  ];
}

function shijing(keep) {
  return read('shijing/shijing.json')
    .filter((poem) => keep(s(poem.chapter)))
    .map((poem) => ({
      title: s(poem.title),
      source: `《诗经·${s(poem.chapter)}·${s(poem.section)}》`,
      lines: lines(poem.content),
    }));
}

function chuci() {
  return read('chuci/chuci.json').map((piece) => ({
    title: s(piece.title),
    source: `《楚辞·${s(piece.section)}》${s(piece.author)}`,
    lines: lines(piece.content),
  }));
}

function guwen(fromVolume, toVolume) {
  return read('mengxue/guwenguanzhi.json')
    .content.slice(fromVolume, toVolume)
    .flatMap((volume) =>
      volume.content.map((article) => ({
        title: s(article.chapter),
        source: `《古文观止·${s(volume.title).replace(/[・·]/, '·')}》选自${s(article.source)}，${s(article.author).replace(/\s+/g, '').replace('：', '·')}`,
        lines: lines(article.paragraphs),
      })),
    );
}

function poemCollection(path, name) {
  return read(path).content.flatMap((group) =>
    group.content.map((poem) => ({
      title: s(poem.subchapter || poem.chapter).split(' / ')[0],
      source: `《${name}·${s(group.type)}》${s(poem.author).replace(/[（(].*?[)）]/g, '')}`,
      lines: lines(poem.paragraphs),
    })),
  );
}

function songci() {
  return read('songci/宋词三百首.json').map((ci) => ({
    title: s(ci.rhythmic),
    source: `《宋词三百首》${s(ci.author)}`,
    lines: lines(ci.paragraphs),
  }));
}

function mengxue() {
  const flat = (path, name) => {
    const book = read(path);
    return { title: name, source: `《${name}》${s(book.author)}`, lines: lines(book.paragraphs) };
  };
  const chaptered = (path, name) => {
    const book = read(path);
    return book.content.map((chapter) => ({
      title: `${name}·${s(chapter.chapter)}`,
      source: `《${name}》${s(book.author)}`,
      lines: lines(chapter.paragraphs),
    }));
  };
  return [
    flat('mengxue/sanzijing-new.json', '三字经'),
    flat('mengxue/qianziwen.json', '千字文'),
    ...chaptered('mengxue/dizigui.json', '弟子规'),
    flat('mengxue/zhuzijiaxun.json', '朱子家训'),
    ...chaptered('mengxue/zengguangxianwen.json', '增广贤文'),
  ];
}

const SOURCES = {
  lunyuUpper: () => lunyu(0, 10),
  lunyuLower: () => lunyu(10, 20),
  mengziUpper: () => mengzi(0, 7),
  mengziLower: () => mengzi(7, 14),
  daxueZhongyong,
  guofeng: () => shijing((chapter) => chapter === '国风'),
  yasong: () => shijing((chapter) => chapter !== '国风'),
  chuci,
  guwen1: () => guwen(0, 4),
  guwen2: () => guwen(4, 8),
  guwen3: () => guwen(8, 12),
  tangshi: () => poemCollection('mengxue/tangshisanbaishou.json', '唐诗三百首'),
  qianjiashi: () => poemCollection('mengxue/qianjiashi.json', '千家诗'),
  songci,
  mengxue,
};

function main() {
  const contentDir = process.argv[2] ?? join(here, '..', '..', 'site', 'content');
  const lessons = planLessons();
  for (const volume of VOLUME_PLAN) {
    const folder = join(contentDir, `vellomiratheon-${String(volume.number).padStart(2, '0')}`);
    if (existsSync(folder)) {
      for (const name of readdirSync(folder)) if (name.endsWith('.txt')) rmSync(join(folder, name));
    }
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, 'volume.txt'), `title: ${volume.title}\n`);

    const volumeLessons = lessons.filter((lesson) => lesson.volume === volume.number);
    const dayCounts = volumeLessons.map((lesson) => lesson.days);
    const days = splitIntoDays(SOURCES[volume.source](), dayCounts.reduce((a, b) => a + b, 0));
    let next = 0;
    for (const lesson of volumeLessons) {
      const lessonDays = days.slice(next, next + lesson.days);
      next += lesson.days;
      const text = writeLessonFile(lesson, lessonTitle(lesson, lessonDays, days), lessonDays, VOLUME_PLAN);
      writeFileSync(join(folder, `${lesson.number}.txt`), text);
    }
  }
  console.log(`wrote ${lessons.length} lessons in ${VOLUME_PLAN.length} volumes to ${contentDir}`);
}

main();
