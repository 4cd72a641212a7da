// The word lookup's data: word boundaries over the built word list, the course's senses
// file, the coverage check that fails the build, and the files and credits page it writes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { CREDITS_PAGE, attr, find, findAll, hasClass, listFiles, sectionOf, siteDir, siteSource, text } from './site_fixture.mjs';
import { readCourseLines } from '../../site/pinyin/build_readings.mjs';
import { coverageOf, misquotedDefinitions, parseSenses, readCourseText, sourceTag, unusedWords, GLOSSARY_FILE } from '../../site/lookup/build_lookup.mjs';

const require = createRequire(import.meta.url);
const segmenter = require('../../site/lookup/segmenter.js');
const nodeModules = process.env.VELLOMIRA_NODE_MODULES;
const parse5 = createRequire(join(nodeModules, 'noop.js'))('parse5');
const OpenCC = createRequire(join(nodeModules, 'noop.js'))('opencc-js');
const readJson = (path) => JSON.parse(readFileSync(join(siteDir, path), 'utf8'));

const { words, course, names } = readJson('lookup/words.json');
const lexicon = segmenter.makeLexicon(words, course);
const split = (sentence) => segmenter.segment(lexicon, sentence).map((s) => s.text).join('/');

test('classical sentences split into the words the course reads', () => {
  const cases = [
    ['学而时习之，不亦说乎？', '学/而/时/习/之/，/不亦说乎/？'],
    ['有朋自远方来，不亦乐乎？', '有/朋/自/远方/来/，/不亦乐乎/？'],
    ['道千乘之国，敬事而信', '道/千乘之国/，/敬/事/而/信'],
    ['其为人也孝弟', '其/为人/也/孝弟'],
    ['曾子曰：吾日三省吾身', '曾子/曰/：/吾/日/三/省/吾/身'],
    ['子夏曰：贤贤易色', '子夏/曰/：/贤/贤/易/色'],
    // The classical readings table's phrases.
    ['出则弟', '出/则/弟'],
    ['知者乐水，仁者乐山', '知者/乐水/，/仁者/乐山'],
    ['一箪食，一瓢饮', '一箪食/，/一/瓢/饮'],
    ['女为君子儒', '女/为/君子/儒'],
    ['吾与女弗如也', '吾/与/女/弗/如/也'],
    ['朝闻道，夕死可矣', '朝/闻/道/，/夕/死/可/矣'],
    ['事君数，斯辱矣', '事/君/数/，/斯/辱/矣'],
    ['默而识之', '默/而/识/之'],
    ['亡而为有', '亡/而/为/有'],
    ['说之不以道', '说/之/不/以/道'],
    ['兴于诗，立于礼，成于乐', '兴/于/诗/，/立/于/礼/，/成/于/乐'],
    ['先进于礼乐，野人也', '先进/于/礼乐/，/野人/也'],
    // Edges: nothing, and text without Han characters.
    ['', ''],
    ['AB 1', 'A/B/ /1'],
  ];
  for (const [sentence, expected] of cases) assert.equal(split(sentence), expected, sentence);
});

// In a passage a modern compound is two words; the course's words and names stay whole;
// the compound is still among the words around the character.
test('passages split as classical text: modern compounds into characters, names and course words whole', () => {
  const classical = segmenter.makeLexicon(words, course, names);
  const passage = (sentence) => segmenter.segment(classical, sentence, true).map((s) => s.text).join('/');
  const cases = [
    // 阡陌 is a word of the course's glossary (the paths between fields); 交通 is not.
    ['阡陌交通，鸡犬相闻', '阡陌/交/通/，/鸡/犬/相/闻', '阡陌/交通/，/鸡/犬/相/闻'],
    ['无论魏晋', '无/论/魏晋', '无论/魏晋'],
    ['视其所以，观其所由', '视/其/所/以/，/观/其/所/由', null],
    ['妻子离散', '妻/子/离/散', null],
    ['孟子见梁惠王', '孟子/见/梁惠王', null],
    ['伯夷、叔齐不念旧恶', '伯夷/、/叔齐/不/念/旧/恶', null],
    ['道千乘之国', '道/千乘之国', '道/千乘之国'],
    ['天下有道则见', '天下/有/道/则/见', '天下/有道/则/见'],
  ];
  for (const [sentence, classicalSplit, modernSplit] of cases) {
    assert.equal(passage(sentence), classicalSplit, sentence);
    if (modernSplit) assert.equal(segmenter.segment(classical, sentence).map((s) => s.text).join('/'), modernSplit, sentence);
  }
  assert.ok(segmenter.wordsCovering(classical, '阡陌交通', 2).some((w) => w.text === '交通'));
  assert.ok(names.includes('孟子') && !names.includes('交通'));
});

test('Traditional text splits like the Simplified it came from, character for character', () => {
  // As the page does it: back to Simplified with the converter of the script switch.
  const toSimplified = OpenCC.Converter({ from: 'tw', to: 'cn' });
  const cases = [
    ['學而時習之，不亦說乎？', '學/而/時/習/之/，/不亦說乎/？'],
    ['道千乘之國，敬事而信', '道/千乘之國/，/敬/事/而/信'],
  ];
  for (const [sentence, expected] of cases) {
    const simplified = toSimplified(sentence);
    assert.equal([...simplified].length, [...sentence].length);
    const shown = [...sentence];
    const parts = segmenter.segment(lexicon, simplified).map((s) => shown.slice(s.start, s.end).join(''));
    assert.equal(parts.join('/'), expected);
  }
});

test('the words around a character, shortest first, for stepping between them', () => {
  const around = (text, index) => segmenter.wordsCovering(lexicon, text, index).map((w) => w.text);
  const chariots = around('道千乘之国', 2);
  assert.equal(chariots[0], '乘');
  assert.ok(chariots.includes('千乘之国'), chariots.join());
  assert.ok(chariots.indexOf('千乘之国') === chariots.length - 1);
  assert.deepEqual(around('学而时习之', 0).slice(0, 1), ['学']);
  // Every word offered covers the character.
  for (const w of segmenter.wordsCovering(lexicon, '有朋自远方来', 3)) assert.ok(w.start <= 3 && 3 < w.end, w.text);
});

test('the senses file: one syllable per character and a source per entry; the course file reads', () => {
  const file = parseSenses(readFileSync(join(siteSource, 'content', 'classical-senses.tsv'), 'utf8'));
  assert.ok(file.has('千乘之国') && file.has('不亦说乎'));
  assert.deepEqual(parseSenses('# note\n\n礼乐\tlǐ  yuè\trites and music\t某书\n').get('礼乐'), [['礼乐', 'lǐ yuè', 'rites and music', 1, '某书']]);
  assert.equal(sourceTag('朱熹《论语集注·学而》“为人谋”：“为，去声。”'), '朱熹《论语集注》');
  const errors = [
    ['礼乐\tlǐ\trites\t某书', /line 1: 2 characters but 1 syllables/],
    ['礼乐\tlǐ yuè\trites', /line 1: word, pinyin, senses and source/],
    ['礼 乐\tlǐ yuè\trites\t某书', /line 1: "礼 乐" is not a word of Han characters/],
  ];
  for (const [line, message] of errors) assert.throws(() => parseSenses(line), message, line);
});

test('the glossary: a source per entry, only words the course uses, shown first with its source', () => {
  const glossary = parseSenses(readFileSync(join(siteSource, 'content', GLOSSARY_FILE), 'utf8'), GLOSSARY_FILE);
  assert.ok(glossary.has('之') && glossary.has('涂') && glossary.has('革'));
  assert.deepEqual(unusedWords(glossary, readCourseText(join(siteSource, 'content'))), []);
  // Every character of the passages has the course's own classical entry, here or in the senses file.
  const passageChars = new Set(readCourseLines(join(siteSource, 'content'))
    .filter((l) => l.kind === 'scripture' && !l.text.startsWith('诵读经文'))
    .flatMap((l) => l.text.match(/\p{Script=Han}/gu) || []));
  assert.ok(passageChars.size > 5000);
  const senses = parseSenses(readFileSync(join(siteSource, 'content', 'classical-senses.tsv'), 'utf8'));
  assert.deepEqual([...passageChars].filter((ch) => !glossary.has(ch) && !senses.has(ch)), []);
  assert.deepEqual(unusedWords(new Map([['电脑', []], ['之', []]]), ['学而时习之']), ['电脑']);
  assert.throws(() => parseSenses('涂\ttú\troad', GLOSSARY_FILE), /classical-glossary.tsv line 1: word, pinyin, senses and source/);
  // A sense for a context: kept with its place pattern, checked against the course like a rule.
  const placed = parseSenses('之\tzhī\tto go to\t《尔雅》\t【之】(?=齐{end})\n', GLOSSARY_FILE);
  assert.deepEqual(placed.get('之')[0][5], ['', '(?=齐(?:[，。；：！？、”’」』）…—]|$))']);
  assert.deepEqual(unusedWords(placed, ['孟子之齐。']), []);
  assert.deepEqual(unusedWords(placed, ['学而时习之']), ['【之】(?=齐{end})']);
  const refused = [
    ['之\tzhī\tto go to\t《尔雅》\t【去】(?=齐)', /line 1: the context marks 去, not 之/],
    ['之\tzhī\tto go to\t《尔雅》\t之(?=齐)', /line 1: the fifth field is "split", a context/],
    ['之\tzhī\tto go to\t《尔雅》\t【之】(?=齐', /line 1: Invalid regular expression/],
  ];
  for (const [line, message] of refused) assert.throws(() => parseSenses(line, GLOSSARY_FILE), message, line);
  const shard = readJson(`lookup/entries-${String('涂'.codePointAt(0) % 32).padStart(2, '0')}.json`);
  const [first] = shard.entries['涂'];
  assert.deepEqual([first[1], first[3], first[4]], ['tú', 1, '朱熹《孟子集注》']);
  assert.match(first[2], /road/);
});

test('a quotation of the Unicode Han database definition must be what the data says', () => {
  const data = new Map([['无', { definition: 'negative, no, not; Kangxi radical 71' }],
    ['等', { definition: 'rank, grade; to wait; equal, “and so forth”' }]]);
  const asked = [];
  const unihanFor = (wanted) => { asked.push(...wanted); return data; };
  const check = (source) => misquotedDefinitions(`无\twú\tnot to have\t${source}\n`, unihanFor);
  const cases = [
    ['Unicode 汉字数据库 kDefinition 无：“negative, no, not; Kangxi radical 71”', []],
    // whole parts left out, in order
    ['Unicode 汉字数据库 kDefinition 无：“negative, no, not”', []],
    ['Unicode 汉字数据库 kDefinition 无：“Kangxi radical 71”', []],
    ['《说文解字》：“无，亡也。”（凭记忆引，未对原书）', []],
    // words the data never had, a part cut inside, parts out of order, another character
    ['Unicode 汉字数据库 kDefinition 无：“nothing, nil”', [/line 1: 无 “nothing, nil” \(the data: “negative, no, not; Kangxi radical 71”\)/]],
    ['Unicode 汉字数据库 kDefinition 无：“negative, no”', [/negative, no”/]],
    ['Unicode 汉字数据库 kDefinition 无：“Kangxi radical 71; negative, no, not”', [/Kangxi/]],
    ['Unicode 汉字数据库 kDefinition 有：“negative, no, not”', [/有/]],
  ];
  for (const [source, expected] of cases) {
    const got = check(source);
    assert.equal(got.length, expected.length, source);
    expected.forEach((pattern, i) => assert.match(got[i], pattern));
  }
  // A definition with quotation marks of its own, quoted whole or in part, then another source.
  const equal = (source) => misquotedDefinitions(`等\tděng\tto wait\t${source}\n`, unihanFor);
  assert.deepEqual(equal('Unicode 汉字数据库 kDefinition 等：“rank, grade; to wait; equal, “and so forth””；《说文》'), []);
  assert.deepEqual(equal('Unicode 汉字数据库 kDefinition 等：“to wait”；《说文解字》：“等，齐简也。”'), []);
  assert.equal(equal('Unicode 汉字数据库 kDefinition 等：“to wait, “and so forth””').length, 1);
  // A comment line is not read as a source.
  assert.deepEqual(misquotedDefinitions('# Unicode 汉字数据库 kDefinition 无：“x”\n', unihanFor), []);
});

test('the built dictionary holds the course words with their classical senses first', () => {
  const course = readJson(`lookup/entries-${String('千'.codePointAt(0) % 32).padStart(2, '0')}.json`);
  const chariots = course.entries['千乘之国'];
  assert.ok(chariots.length >= 2, 'course and dictionary entries');
  assert.equal(chariots[0][3], 1);
  assert.match(chariots.map((e) => e[2]).join(' '), /chariots/);
  const shard = readJson(`lookup/entries-${String('说'.codePointAt(0) % 32).padStart(2, '0')}.json`);
  assert.deepEqual(shard.entries['说'][0].slice(0, 2), ['说', 'yuè']);
  assert.ok(shard.entries['说'].some((e) => e[1] === 'shuō'));
  assert.match(shard.chars['说'][1], /speak|say/);
  // Only what the course uses: a modern word the text never has is left out.
  const site = listFiles(siteDir).filter((f) => f.startsWith('lookup/'));
  const all = Object.assign({}, ...site.filter((f) => /entries-\d\d\.json$/.test(f)).map((f) => readJson(f).entries));
  assert.ok(!('计算机' in all));
  assert.equal(Object.keys(all).length, words.length);
});

test('the credits page names the dictionaries and their licences, in the page frame, linked from home', () => {
  const doc = parse5.parse(readFileSync(join(siteDir, CREDITS_PAGE), 'utf8'));
  const section = sectionOf(doc);
  const content = text(section);
  for (const needle of ['CC-CEDICT', 'CC BY-SA 4.0', 'https://creativecommons.org/licenses/by-sa/4.0/', 'Unihan', 'unicode-data', 'hanzi 3.2.0']) {
    assert.ok(content.includes(needle), needle);
  }
  assert.ok(find(doc, (n) => hasClass(n, 'book-summary')), 'sidebar');
  assert.ok(findAll(doc, (n) => n.tagName === 'script').some((s) => attr(s, 'src') === '/static/themes/o/js/js.js'));
  const home = parse5.parse(readFileSync(join(siteDir, 'index.html'), 'utf8'));
  assert.ok(findAll(sectionOf(home), (n) => n.tagName === 'a').some((a) => attr(a, 'href') === '/' + CREDITS_PAGE));
});

// A content folder of one lesson, built into a scratch site.
function buildScratch(lessonLine, sensesLines) {
  const root = mkdtempSync(join(tmpdir(), 'vellomira-lookup-'));
  const content = join(root, 'content');
  mkdirSync(join(content, 'vellomiratheon-01'), { recursive: true });
  writeFileSync(join(content, 'vellomiratheon-01', 'volume.txt'), 'title: 01·论语\n');
  writeFileSync(join(content, 'vellomiratheon-01', '2657.txt'), `title: 第一课\nupdated: 2025-05-12 22:44:08\n---\n{scripture} ${lessonLine}\n`);
  writeFileSync(join(content, 'classical-senses.tsv'), sensesLines.join('\n') + '\n');
  const site = join(root, 'site');
  mkdirSync(site);
  writeFileSync(join(site, 'index.html'), readFileSync(join(siteDir, 'index.html')));
  const report = join(root, 'coverage.txt');
  const builder = fileURLToPath(new URL('../../site/lookup/build_lookup.mjs', import.meta.url));
  const run = spawnSync(process.execPath, [builder, content, site, nodeModules, '/usr/share/unicode', report], { encoding: 'utf8' });
  let reportText = '';
  try {
    reportText = readFileSync(report, 'utf8');
  } catch {
    reportText = '';
  }
  rmSync(root, { recursive: true, force: true });
  return { status: run.status, stderr: run.stderr, report: reportText };
}

test('the build fails when a character of a page has no entry at all, and says which', () => {
  // 𪩷 (a form of 幝) is in no dictionary and has no reading or meaning in Unihan.
  const failed = buildScratch('檀车𪩷𪩷，四牡痯痯', []);
  assert.equal(failed.status, 1);
  assert.match(failed.stderr, /no entry at all: 𪩷/);
  assert.match(failed.report, /Characters without an entry: 𪩷/);
  assert.match(failed.report, /Distinct characters: 11; with an entry: 10; without: 1/);

  const passed = buildScratch('檀车𪩷𪩷，四牡痯痯', ['𪩷\tchǎn\tworn out (= 幝)\t《诗经·小雅·杕杜》']);
  assert.equal(passed.status, 0, passed.stderr);
  assert.match(passed.report, /Distinct characters: 11; with an entry: 11; without: 0/);
});

test('the built dictionary covers the course: at least 99.5% of Han characters in a word with an entry', () => {
  const shards = listFiles(siteDir).filter((f) => /^lookup\/entries-\d\d\.json$/.test(f)).map(readJson);
  assert.equal(shards.length, 32);
  const index = {
    words, course,
    entries: Object.assign({}, ...shards.map((s) => s.entries)),
    chars: Object.assign({}, ...shards.map((s) => s.chars)),
  };
  const coverage = coverageOf(readCourseText(join(siteSource, 'content')), index);
  assert.ok(coverage.share >= 0.995, `${coverage.share}`);
  assert.deepEqual(coverage.chars.without, []);
});
