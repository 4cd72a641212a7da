// Pinyin data of the site: the classical readings table, the passages' readings built
// for pinyin search, and the matching of pinyin queries that the page runs over them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, mkdtempSync, mkdirSync, writeFileSync, existsSync, rmSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import * as pinyinLibrary from 'pinyin-pro';
import { siteDir, siteSource } from './site_fixture.mjs';
import { parseReadings, parseRules, readData, readCourseLines, readConfirmedDefaults, staleEntries, DEFAULTS_FILE } from '../../site/pinyin/build_readings.mjs';
import { review, groupOccurrences, summaryLine } from '../../tools/review_readings.mjs';
import { createReadingsEngine, toneNumbered } from '../../site/pinyin/runtime/readings-engine.js';
import { PhraseIndex } from '../../site/search/runtime/phrase-index.js';
import { PinyinIndex, pinyinLetters, excerptForSyllables } from '../../site/search/runtime/pinyin-match.js';

const readJson = (path) => JSON.parse(readFileSync(join(siteDir, path), 'utf8'));

test('the readings table: one syllable per character, a source per entry, no phrase twice', () => {
  const data = readData(join(siteSource, 'content'));
  assert.ok(Object.keys(data.phrases).length >= 10 && data.rules.length >= 10);
  assert.deepEqual(readJson('pinyin/readings.json'), data);
  assert.equal(readFileSync(join(siteDir, 'pinyin/readings-engine.js'), 'utf8'),
    readFileSync(join(siteSource, 'pinyin/runtime/readings-engine.js'), 'utf8'));
  assert.deepEqual(parseReadings('# note\n\n礼乐\tlǐ  yuè\t某书\n'), { 礼乐: 'lǐ yuè' });
  const errors = [
    ['礼乐\tlǐ\t某书', /line 1: 2 characters but 1 syllables/],
    ['礼乐\tlǐ yuè', /line 1: phrase, readings and source/],
    ['礼乐\tlǐ yuè\t甲\n礼乐\tlǐ yuè\t乙', /line 2: "礼乐" is listed twice/],
  ];
  for (const [text, message] of errors) assert.throws(() => parseReadings(text), message, text);
});

test('the rules: a marked character in a context, one syllable, a source, a valid pattern', () => {
  const [rule] = parseRules('# note\n则【见】{end}\txiàn\t某书\n');
  assert.equal(rule.char, '见');
  assert.equal(rule.before, '则');
  assert.match('天下有道则见，', new RegExp(`(${rule.before})${rule.char}(?=${rule.after})`, 'u'));
  const errors = [
    ['则见\txiàn\t某书', /line 1: the context marks one character/],
    ['则【见】\txiàn', /line 1: 3 fields/],
    ['则【见】{stop}\txiàn\t某书', /unknown shorthand \{stop\}/],
    ['则【见】(\txiàn\t某书', /line 1: .*(Unterminated|unterminated)/],
    ['则【见】\txiàn jiàn\t某书', /one syllable/],
    ['则【见】\txiàn\t甲\n则【见】\txiàn\t乙', /line 2: .* listed twice/],
  ];
  for (const [text, message] of errors) assert.throws(() => parseRules(text), message, text);
});

test('the engine: a phrase holds over a rule, the first rule over later ones, a rule over the default', () => {
  const engine = createReadingsEngine(pinyinLibrary, {
    phrases: { 曾子曰: 'céng zǐ yuē', 不亦说乎: 'bù yì yuè hū' },
    rules: [
      { id: 'a', char: '曾', reading: 'zēng', before: '', after: '子' },
      { id: 'b', char: '曾', reading: 'céng', before: '', after: '' },
      { id: 'c', char: '与', reading: 'yú', before: '', after: '[？！]' },
    ],
  });
  const cases = [
    ['曾子曰', ['céng', 'zǐ', 'yuē'], ['table', 'table', 'table']],
    ['曾子', ['zēng', 'zǐ'], ['rule', 'default']],
    ['何曾', ['hé', 'céng'], ['default', 'rule']],
    ['本与！', ['běn', 'yú', null], ['default', 'rule', null]],
    ['与朋友', ['yǔ', 'péng', 'yǒu'], ['default', 'default', 'default']],
    ['A不亦说乎2', [null, 'bù', 'yì', 'yuè', 'hū', null], [null, 'table', 'table', 'table', 'table', null]],
    ['𠀋一不', [null, 'yī', 'bù'], [null, 'default', 'default']],
  ];
  for (const [text, readings, kinds] of cases) {
    const got = engine.readingsOf(text);
    assert.deepEqual(got.map((e) => e.reading), readings, text);
    assert.deepEqual(got.map((e) => e.why && e.why.kind), kinds, text);
    assert.deepEqual(got.map((e) => e.text), [...text], text);
  }
  const numbered = [['yuè', 'yue4'], ['nǚ', 'nv3'], ['de', 'de5'], ['zhī', 'zhi1'], ['lǘ', 'lv2'], ['ér', 'er2']];
  for (const [marked, expected] of numbered) assert.equal(toneNumbered(marked), expected, marked);
});

// Runs the build step over a one-lesson course with the given tables.
function buildReadings({ phrases, rules }) {
  const root = mkdtempSync(join(tmpdir(), 'readings-'));
  const content = join(root, 'content');
  mkdirSync(join(content, 'vellomiratheon-01'), { recursive: true });
  writeFileSync(join(content, 'vellomiratheon-01', 'volume.txt'), 'title: 01·论语（上）\n');
  writeFileSync(join(content, 'vellomiratheon-01', '1.txt'),
    'title: 第一课：学而篇\nupdated: 2025-05-12 22:44:08\n---\n## 第一天：曾子\n{scripture} 子曰：“学而时习之，不亦说乎？”\n');
  writeFileSync(join(content, 'classical-readings.tsv'), phrases);
  writeFileSync(join(content, 'classical-reading-rules.tsv'), rules);
  const run = spawnSync(process.execPath, [join(siteSource, 'pinyin/build_readings.mjs'), content, join(root, 'site')], { encoding: 'utf8' });
  const written = existsSync(join(root, 'site/pinyin/readings.json'));
  rmSync(root, { recursive: true, force: true });
  return { status: run.status, stderr: run.stderr, written };
}

test('the build refuses a stale entry and a reading no dictionary records', () => {
  const good = { phrases: '不亦说乎\tbù yì yuè hū\t某书\n', rules: '【曾】子\tzēng\t某书\n' };
  const ok = buildReadings(good);
  assert.equal(ok.status, 0, ok.stderr);
  assert.ok(ok.written);
  // A reading the dictionaries lack stands on a commentary's own sound gloss, and only there.
  const glossed = buildReadings({ ...good, rules: '【曾】子\tzèng\t朱熹《论语集注·学而》：“曾，音赠。”\n' });
  assert.equal(glossed.status, 0, glossed.stderr);
  const refused = [
    [{ ...good, phrases: '不亦乐乎\tbù yì lè hū\t某书\n' }, /"不亦乐乎" no longer occurs in the course/],
    [{ ...good, rules: '【曾】孙\tzēng\t某书\n' }, /"【曾】孙" no longer matches the course/],
    [{ ...good, phrases: '不亦说乎\tbù yì xuè hū\t某书\n' }, /说 xuè is not a recorded reading/],
    [{ ...good, rules: '【曾】子\tzèng\t某书\n' }, /曾 zèng is not a recorded reading/],
    [{ ...good, rules: '【曾】子\tzèng\t《现代汉语词典》曾，音赠\n' }, /曾 zèng is not a recorded reading/],
    [{ ...good, rules: '【曾】子\tzèng\t朱熹《论语集注·学而》：曾，姓也\n' }, /曾 zèng is not a recorded reading/],
  ];
  for (const [tables, message] of refused) {
    const run = buildReadings(tables);
    assert.equal(run.status, 1, JSON.stringify(tables));
    assert.match(run.stderr, message);
    assert.ok(!run.written);
  }
});

test('passage readings are built with the classical readings, and only for passage paragraphs', () => {
  const phrases = readJson('search/phrases.json');
  const { syllables } = readJson('search/pinyin.json');
  const byText = new Map(syllables.map(([p, s]) => [phrases.paragraphs[p], s]));
  const line = [...byText.keys()].find((t) => t.includes('不亦说乎'));
  assert.match(byText.get(line), /xue er shi xi zhi bu yi yue hu/);
  // One syllable per Han character.
  for (const [text, s] of byText) assert.equal(s.split(' ').length, (text.match(/\p{Script=Han}/gu) || []).length, text);
  // The lesson's notes are not passages.
  assert.ok(![...byText.keys()].some((t) => t.startsWith('今天的经文共')));
});

test('pinyin queries: tone marks, tone numbers, spaces and apostrophes fold away; Chinese is not pinyin', () => {
  const cases = [
    ['xue er shi xi zhi', 'xueershixizhi'],
    ['Xué ér shí xí zhī', 'xueershixizhi'],
    ['xue2 er2 shi2', 'xueershi'],
    ["xi'an", 'xian'],
    ['nǚ', 'nv'],
    ['lü', 'lv'],
    ['xesxz', 'xesxz'],
    ['学而', null],
    ['xue学', null],
    ['12', null],
    ['x', null],
  ];
  for (const [query, letters] of cases) assert.equal(pinyinLetters(query), letters, query);
});

const fixture = {
  paragraphs: ['子曰：“学而时习之，不亦说乎？”', '学习', '时时习之', '今天的经文'],
  lessons: [
    { url: '/a.html', title: '第一课：甲', days: [{ heading: '第一天', id: 'a1', paragraphs: [0, 3] }] },
    { url: '/b.html', title: '第二课：乙', days: [{ heading: '第一天', id: 'b1', paragraphs: [1, 3] }, { heading: '第二天', id: 'b2', paragraphs: [2] }] },
  ],
};
const readings = {
  syllables: [[0, 'zi yue xue er shi xi zhi bu yi yue hu'], [1, 'xue xi'], [2, 'shi shi xi zhi']],
};
const index = new PinyinIndex(readings, new PhraseIndex(fixture));
const urls = (hits) => hits.map((h) => fixture.lessons[h.lesson].url);

test('pinyin lookup: whole syllables, spelled out before first letters', () => {
  const cases = [
    ['xue er shi xi zhi', ['/a.html']],
    ['xueershixizhi', ['/a.html']],
    ['xué ér shí xí zhī', ['/a.html']],
    ['xesxz', ['/a.html']],
    ['xi zhi', ['/a.html', '/b.html']], // once in each: reading order
    ['uee', []], // not at syllable starts
    ['ershi', ['/a.html']],
    ['rshi', []], // starts inside a syllable
    ['sx', []], // first letters need three
    ['xuexi', ['/b.html']],
    ['yue hu', ['/a.html']],
  ];
  for (const [query, expected] of cases) assert.deepEqual(urls(index.find(query)), expected, query);
  // "sha" spelled out in b ranks above the first letters of "shi hao an" in a.
  const mixed = new PinyinIndex({ syllables: [[0, 'shi hao an'], [2, 'sha']] }, new PhraseIndex(fixture));
  assert.deepEqual(urls(mixed.find('sha')), ['/b.html', '/a.html']);
});

test('a pinyin result marks the matched characters in its excerpt and day sub-result', () => {
  assert.equal(excerptForSyllables('子曰：“学而时习之，不亦说乎？”', 2, 7), '子曰：“<mark>学而时习之</mark>，不亦说乎？”');
  assert.equal(excerptForSyllables('子曰：“学而时习之，不亦说乎？”', 6, 8), '子曰：“学而时习<mark>之，不</mark>亦说乎？”');
  const [hit] = index.find('xesxz');
  const data = index.resultData(hit);
  assert.equal(data.url, '/a.html');
  assert.match(data.excerpt, /<mark>学而时习之<\/mark>/);
  assert.deepEqual(data.sub_results.map((s) => s.url), ['/a.html#a1']);
});

// The course's rules at work on its own text: places where a rule must apply, and places
// of the same character where it must not.
test('the course rules: where each applies and where it must not', () => {
  const engine = createReadingsEngine(pinyinLibrary, readData(join(siteSource, 'content')));
  const cases = [
    // [text, character index, reading]
    ['吾十有五而志于学', 2, 'yòu'], ['有朋自远方来', 0, 'yǒu'], ['十有二年', 1, 'yòu'], ['有五人焉', 0, 'yǒu'],
    ['驾我乘马', 2, 'shèng'], ['乘肥马', 0, 'chéng'],
    ['少者怀之', 0, 'shào'], ['寡助之至，亲戚畔之，少矣', 10, 'shǎo'],
    ['长幼有序', 0, 'zhǎng'], ['为长者折枝', 1, 'zhǎng'], ['道阻且长', 3, 'cháng'],
    ['人不间于其父母', 2, 'jiàn'], ['山间之朝暮也', 1, 'jiān'],
    ['发而皆中节', 3, 'zhòng'], ['中心如醉', 0, 'zhōng'],
    ['朝搴阰之木兰兮，夕揽洲之宿莽', 0, 'zhāo'], ['夕归次于穷石兮，朝濯发乎洧盘', 8, 'zhāo'], ['诸侯朝于天子', 2, 'cháo'],
    ['将仲子兮', 0, 'qiāng'], ['季氏将伐颛臾', 2, 'jiāng'],
    ['今由与求也相夫子', 5, 'xiàng'], ['相鼠有皮', 0, 'xiàng'], ['兄弟相爱', 2, 'xiāng'],
    ['予忖度之', 2, 'duó'], ['不知其度', 3, 'dù'],
    ['传不习乎', 0, 'chuán'], ['腐刑极矣！传曰', 5, 'zhuàn'],
    ['吾其被发左衽矣', 2, 'pī'], ['身被疾而不闲兮', 1, 'bèi'],
    ['从者见之', 0, 'zòng'], ['溯洄从之', 2, 'cóng'],
    ['耳属于垣', 1, 'zhǔ'],
    ['父没，观其行', 1, 'mò'], ['没有人', 0, 'méi'],
    ['此率兽而食人也', 1, 'shuài'],
    ['雷开阿顺', 2, 'ē'],
    ['大都不过参国之一', 4, 'sān'], ['参差荇菜', 0, 'cēn'],
    ['以千金为鲁连寿', 3, 'wèi'], ['女为悦己者容', 1, 'wèi'], ['为政以德', 0, 'wéi'],
    ['与夫一种磊块不平之气', 1, 'fú'], ['有鄙夫问于我', 2, 'fū'], ['矧可射思！’夫微之显', 6, 'fú'],
    ['尔何曾比予于管仲', 2, 'zēng'], ['何曾梦觉', 1, 'céng'],
    ['皋陶为士', 1, 'yáo'], ['陶渊明', 0, 'táo'],
    ['槛外长江空自流', 2, 'cháng'], ['长相思，在长安', 0, 'cháng'], ['而不可保长', 4, 'cháng'], ['乡人长于伯兄一岁', 2, 'zhǎng'],
    ['人将相食', 2, 'xiāng'], ['执手相看泪眼', 2, 'xiāng'], ['王侯将相', 3, 'xiàng'],
    ['长发其祥', 1, 'fā'], ['白发悲花落', 1, 'fà'],
    ['益之相禹也，历年少', 8, 'shǎo'], ['五陵年少争缠头', 3, 'shào'],
    ['云鬓半偏新睡觉', 6, 'jué'], ['是以有誉处兮', 4, 'chǔ'],
    ['天之历数在尔躬', 3, 'shù'], ['历历数、西州更点', 2, 'shǔ'],
    ['稽其成败兴坏之纪', 4, 'xīng'], ['乘兴南游不戒严', 1, 'xìng'],
    ['家丑不可外传。', 5, 'chuán'], ['列传七十', 1, 'zhuàn'],
    ['人情似水分高下', 4, 'fēn'], ['安分贫一时', 1, 'fèn'],
    ['更漏将残', 0, 'gēng'], ['历历数、西州更点', 6, 'gēng'], ['更上一层楼', 0, 'gèng'],
    ['亿则屡中', 3, 'zhòng'], ['诚者不勉而中，不思而得，从容中道', 5, 'zhòng'], ['诚者不勉而中，不思而得，从容中道', 14, 'zhòng'], ['力不足者，中道而废', 5, 'zhōng'],
    ['神之格思，不可度思', 7, 'duó'], ['吾善度材', 2, 'duó'], ['度德而处之', 0, 'duó'], ['今京不度，非制也', 3, 'dù'], ['古者棺椁无度', 5, 'dù'],
    ['陈涉首难', 3, 'nàn'], ['庶免于难', 3, 'nàn'], ['王事多难', 3, 'nàn'], ['为君难，为臣不易', 2, 'nán'], ['蔓难图也', 1, 'nán'],
    ['陟彼阿丘', 2, 'ē'], ['若有人兮山之阿', 6, 'ē'], ['考槃在阿，硕人之薖', 3, 'ē'], ['瑶池阿母绮窗开', 2, 'ā'],
    ['又何间焉', 2, 'jiàn'], ['远间亲，新间旧', 5, 'jiàn'], ['采三秀兮于山间', 6, 'jiān'], ['五年之间', 3, 'jiān'],
    ['相彼鸟矣', 0, 'xiàng'], ['方茂尔恶，相尔矛矣', 5, 'xiàng'], ['相与枕藉乎舟中', 0, 'xiāng'],
    ['茂陵秋雨病相如', 5, 'xiàng'], ['蔺相如之完璧', 1, 'xiàng'], ['客主之形，既不相如', 7, 'xiāng'],
    ['鸾声将将。', 2, 'qiāng'], ['鸾声将将。', 3, 'qiāng'], ['佩玉将将，寿考不忘', 3, 'qiāng'], ['吾将上下而求索', 1, 'jiāng'], ['其声将尽', 2, 'jiāng'],
    ['称尊长 勿呼名', 2, 'zhǎng'], ['路遇长 疾趋揖', 2, 'zhǎng'], ['今媪尊长安君之位', 3, 'cháng'], ['相遇长江头', 2, 'cháng'],
    ['为我作君臣相说之乐', 6, 'yuè'], ['妇姑不相说', 4, 'yuè'], ['琵琶弦上说相思', 4, 'shuō'],
    ['子之燕居', 2, 'yàn'], ['齐人伐燕', 3, 'yān'], ['之燕赵', 1, 'yān'],
    ['岑参', 1, 'shēn'], ['傅说举于版筑之闲', 1, 'yuè'], ['说操筑于傅岩兮', 0, 'yuè'], ['就重华而敶词', 1, 'chóng'], ['舜目盖重瞳子', 3, 'chóng'],
    // 为 wèi before the one it serves and the deed; wéi where it makes, is or does
    ['父为子隐，子为父隐', 1, 'wèi'], ['则为之计深远', 1, 'wèi'], ['乃为自全之计', 1, 'wéi'], ['以为得计', 1, 'wéi'],
    ['人为财死，鸟为食亡', 1, 'wèi'], ['人为财死，鸟为食亡', 6, 'wèi'], ['夫人之所设，不为不立', 7, 'wéi'], ['风伯为余先驱兮', 2, 'wèi'],
    ['臣请为王言乐', 2, 'wèi'], ['为天下得人难', 0, 'wèi'], ['卒为天下笑', 1, 'wéi'], ['可为痛哭者一', 1, 'wéi'],
    ['许子奚为不自织', 3, 'wèi'], ['胡为乎中露', 1, 'wèi'], ['何为则民服', 1, 'wéi'], ['然则何为而可', 3, 'wéi'], ['子皮欲使尹何为邑', 6, 'wéi'],
    ['而求也为之聚敛而附益之', 3, 'wèi'], ['余虽为之执鞭', 2, 'wèi'], ['可使为之宰也', 2, 'wéi'], ['吾不徒行以为之椁', 5, 'wéi'],
    ['夫子为卫君乎', 2, 'wèi'], ['古之学者为己，今之学者为人', 4, 'wèi'], ['古之学者为己，今之学者为人', 11, 'wèi'], ['为政以德', 0, 'wéi'],
    // 乡 as 向 (toward, formerly) against the village
    ['君不乡道', 2, 'xiàng'], ['然心乡往之', 2, 'xiàng'], ['乡也吾见于夫子', 0, 'xiàng'], ['西乡而击', 1, 'xiàng'],
    ['孔子于乡党', 3, 'xiāng'], ['独在异乡为异客', 3, 'xiāng'], ['一乡之善士', 1, 'xiāng'], ['去故乡而就远兮', 2, 'xiāng'],
    ['乡为身死而不受', 0, 'xiàng'], ['乡为身死而不受', 1, 'wèi'], ['独在异乡为异客', 4, 'wéi'], ['以杨侯不去其乡为法', 6, 'xiāng'], ['以杨侯不去其乡为法', 7, 'wéi'],
    // 见 xiàn: shown, appearing, presented to a superior; jiàn: seeing, meeting
    ['修身见于世', 2, 'xiàn'], ['箪食豆羹见于色', 4, 'xiàn'], ['才美不外见', 4, 'xiàn'], ['不直，则道不见', 6, 'xiàn'], ['仪封人请见', 4, 'xiàn'], ['从者见之', 2, 'xiàn'],
    ['乡也吾见于夫子而问知', 3, 'jiàn'], ['视而不见', 3, 'jiàn'], ['一日不见，如三月兮', 3, 'jiàn'], ['乃入见', 2, 'jiàn'], ['初相见', 2, 'jiàn'],
    // 说 shuì persuading or halting, yuè pleased, tuō loosed, shuō speaking
    ['我将见楚王说而罢之', 5, 'shuì'], ['淳于髡说之以隐', 3, 'shuì'], ['至其谏说', 3, 'shuì'], ['召伯所说', 3, 'shuì'], ['说于农郊', 0, 'shuì'],
    ['公则说', 2, 'yuè'], ['王说曰', 1, 'yuè'], ['女为说己者容', 2, 'yuè'], ['犹可说也', 2, 'tuō'], ['女覆说之', 2, 'tuō'],
    ['道听而涂说', 4, 'shuō'], ['请闻其说', 3, 'shuō'], ['不可说', 2, 'shuō'], ['故为之说', 3, 'shuō'],
    // 长 zhǎng: elder, growing, raising, heading; cháng: long, lasting, good at
    ['长楚人之长，亦长吾之长', 0, 'zhǎng'], ['长楚人之长，亦长吾之长', 4, 'zhǎng'], ['敬长，义也', 1, 'zhǎng'], ['闵其苗之不长而揠之者', 5, 'zhǎng'], ['草长平湖白鹭飞', 1, 'zhǎng'],
    ['县丞，长吏也', 3, 'zhǎng'], ['既长，学乎六经', 1, 'zhǎng'], ['今交九尺四寸以长', 7, 'cháng'], ['寸有所长', 3, 'cháng'], ['笃公刘，既溥既长', 7, 'cháng'],
    ['绿杨芳草长亭路', 4, 'cháng'], ['长亭长在眼', 2, 'cháng'], ['故长于政', 1, 'cháng'], ['先生名渭，字文长', 7, 'cháng'],
    // 中 zhòng: fitting, hitting; zhōng: middle, within
    ['刑罚不中，则民无所错手足', 3, 'zhòng'], ['发而不中', 3, 'zhòng'], ['言中伦，行中虑', 1, 'zhòng'], ['身中清，废中权', 5, 'zhòng'], ['薄寒之中人', 3, 'zhòng'],
    ['中也养不中', 4, 'zhōng'], ['立不中门', 2, 'zhōng'], ['行中野而散之', 1, 'zhōng'], ['禄在其中矣', 3, 'zhōng'],
    // 乘 shèng a team or chariot, 数 shuò often / shǔ count, 相 xiàng minister or helper, 行 háng a row, 将 jiàng a commander
    ['垂棘之璧与屈产之乘', 8, 'shèng'], ['畜马乘，不察于鸡豚', 2, 'shèng'], ['路车乘黄', 2, 'shèng'], ['乘马在厩', 0, 'shèng'], ['有马者借人乘之', 5, 'chéng'], ['公与之乘', 3, 'chéng'],
    ['数使诸侯', 0, 'shuò'], ['朋友数，斯疏矣', 2, 'shuò'], ['不可胜数', 3, 'shǔ'], ['范宣子亲数诸朝', 4, 'shǔ'], ['然而数世之后', 2, 'shù'], ['所以数偿之', 2, 'shuò'], ['山无重数', 3, 'shù'],
    ['则将焉用彼相矣', 5, 'xiàng'], ['储子为相', 3, 'xiàng'], ['彼佐天子相天下者', 4, 'xiàng'], ['凡人不可貌相', 5, 'xiàng'], ['相与枕藉乎舟中', 0, 'xiāng'], ['不相为谋', 1, 'xiāng'],
    ['列草兮成行', 4, 'háng'], ['两骖雁行', 3, 'háng'], ['必能使行阵和睦', 3, 'háng'], ['携手同行', 3, 'xíng'], ['行者有裹粮也', 0, 'xíng'],
    ['为将之道', 1, 'jiàng'], ['故古之贤将', 4, 'jiàng'], ['而使人主自将', 5, 'jiàng'], ['承筐是将', 3, 'jiāng'], ['亦孔之将', 3, 'jiāng'], ['魏王使客将军辛垣衍', 4, 'jiāng'],
    // 好 hào liking, 恶 wù hating, 王 wàng ruling as king, 朝 zhāo morning
    ['王请无好小勇', 3, 'hào'], ['愚而好自用', 2, 'hào'], ['惠而好我', 2, 'hào'], ['如好好色', 1, 'hào'], ['君子好逑', 2, 'hǎo'], ['红烛自怜无好计', 5, 'hǎo'], ['且修好，礼也', 2, 'hǎo'],
    ['君子亦有恶乎', 4, 'wù'], ['恶莠，恐其乱苗也', 0, 'wù'], ['年四十而见恶焉', 5, 'wù'], ['恶乎成名', 0, 'wū'], ['攻其恶，无攻人之恶', 2, 'è'], ['虽有恶人', 2, 'è'],
    ['以齐王，由反手也', 2, 'wàng'], ['今之欲王者', 3, 'wàng'], ['望见齐王之子', 3, 'wáng'],
    ['朝将视朝', 0, 'zhāo'], ['朝将视朝', 3, 'cháo'], ['诘朝之事', 1, 'zhāo'], ['朝食于株', 0, 'zhāo'], ['孟子将朝王', 3, 'cháo'],
    // 食 sì feeding, 间 jiàn a while, 少 shào young, 度 duó weighing, 识 zhì noting, 传 zhuàn a record, 重 chóng again and layered
    ['治于人者食人，治人者食于人', 4, 'sì'], ['治于人者食人，治人者食于人', 10, 'sì'], ['以传食于诸侯', 2, 'sì'], ['此率兽而食人也', 4, 'shí'], ['以妻则食之', 3, 'shí'],
    ['病间，曰', 1, 'jiàn'], ['有间，秦王复请', 1, 'jiàn'], ['间者数年比不登', 0, 'jiàn'], ['十亩之间', 3, 'jiān'],
    ['孰谓少者殁而长者存', 2, 'shào'], ['先公少孤力学', 2, 'shào'], ['予少以进士游京师', 1, 'shào'], ['功少而最完', 1, 'shǎo'],
    ['孰营度之', 2, 'duó'], ['度之薨薨', 0, 'duó'], ['以度量雄天下', 1, 'dù'], ['有则髡必识之', 4, 'zhì'], ['纵使相逢应不识', 6, 'shí'],
    ['于传有之', 1, 'zhuàn'], ['故余为之传而自鉴焉', 4, 'zhuàn'], ['蜀人传言有寇至', 2, 'chuán'],
    ['添酒回灯重开宴', 4, 'chóng'], ['翠掩重门燕子闲', 2, 'chóng'], ['海外殊俗，重译款塞', 5, 'chóng'], ['任重而道远', 1, 'zhòng'], ['王天下有三重焉', 5, 'zhòng'],
    // 兴 xìng, 从 zòng, 属 zhǔ, 女 rǔ, 亡 wú, 共 gōng, 难 nàn/nuó, 与 yù, 否 pǐ, 令 líng
    ['兴尽悲来', 0, 'xìng'], ['俱怀逸兴壮思飞', 3, 'xìng'], ['国家将兴', 3, 'xīng'], ['天式从横', 2, 'zòng'], ['从容中道', 0, 'cóng'],
    ['举酒属客', 2, 'zhǔ'], ['国中属而和者数千人', 2, 'zhǔ'], ['日月安属', 3, 'zhǔ'], ['序属三秋', 1, 'shǔ'],
    ['吾以女为死矣', 2, 'rǔ'], ['谁谓女无家', 2, 'rǔ'], ['风其吹女', 3, 'rǔ'], ['维予与女', 3, 'rǔ'], ['士与女，方秉蕑兮', 2, 'nǚ'], ['于嗟女兮', 2, 'nǚ'], ['劝其女功', 2, 'nǚ'],
    ['为陛下计，亡以易此', 5, 'wú'], ['二世而亡', 3, 'wáng'], ['靖共尔位', 1, 'gōng'], ['王祭不共', 3, 'gōng'], ['大叔出奔共', 4, 'gōng'], ['与朋友共', 3, 'gòng'],
    ['忿思难', 2, 'nàn'], ['又将及难', 3, 'nàn'], ['其叶有难', 3, 'nuó'], ['色难', 1, 'nán'], ['归思难收', 2, 'nán'],
    ['而不与焉', 2, 'yù'], ['后死者不得与于斯文也', 5, 'yù'], ['可与言而不与之言', 5, 'yǔ'], ['屯蹶否塞以死', 2, 'pǐ'], ['脊令在原', 1, 'líng'], ['令尹子文', 0, 'lìng'],
    // 冠 guàn, 衣 yì, 妻 qì, 雨 yù, 语 yù, 处 chǔ, 分 fèn, 藏 zàng
    ['冠者五六人', 0, 'guàn'], ['许子冠乎', 2, 'guàn'], ['君子正其衣冠', 5, 'guān'], ['载衣之裳', 1, 'yì'], ['织而衣之也', 2, 'yì'], ['布衣之怒', 1, 'yī'],
    ['妻帝之二女', 0, 'qì'], ['而妻子奴婢', 1, 'qī'], ['其雨其雨，杲杲出日', 1, 'yù'], ['零雨其蒙', 1, 'yǔ'],
    ['王语暴以好乐', 1, 'yù'], ['吾语子游', 1, 'yù'], ['法语之言', 1, 'yǔ'],
    ['择不处仁', 2, 'chǔ'], ['不可以久处约', 4, 'chǔ'], ['愿退身而穷处', 5, 'chǔ'], ['行到水穷处', 4, 'chù'], ['曲径通幽处', 4, 'chù'],
    ['人臣之分也', 3, 'fèn'], ['吾惟守分而已', 3, 'fèn'], ['犹水之无分于东西也', 4, 'fēn'], ['亶侯多藏', 3, 'zàng'], ['舍之则藏', 3, 'cáng'],
    ['故为渊敺鱼者', 1, 'wèi'], ['将军为燕破齐', 2, 'wèi'], ['为不用力焉', 0, 'wèi'], ['仕非为贫也', 2, 'wèi'], ['礼，为旧君有服', 2, 'wèi'], ['射不主皮，为力不同科', 5, 'wèi'],
    ['为民吏羞', 0, 'wéi'], ['今皆为有力者夺之', 2, 'wéi'], ['不为酒困', 1, 'wéi'], ['为不善', 0, 'wéi'],
    ['刎颈以见志', 3, 'xiàn'], ['是以见放', 2, 'jiàn'], ['踧踖如也，与与如也', 5, 'yú'], ['踧踖如也，与与如也', 6, 'yú'], ['与朋友交', 0, 'yǔ'],
    ['不见子都，乃见狂且', 3, 'dū'], ['彼都人士', 1, 'dū'], ['公都子曰', 1, 'dū'], ['玄都观里桃千树', 1, 'dū'], ['绝胜烟柳满皇都', 6, 'dū'], ['大都秋雁少', 1, 'dū'],
    ['敲门都不应', 2, 'dōu'], ['衣带渐宽都不悔', 4, 'dōu'], ['一生都是命安排', 2, 'dōu'], ['今朝都到眼前来', 2, 'dōu'],
    ['兴复汉室，还于旧都', 5, 'huán'], ['身永流而不还兮', 5, 'huán'], ['入于太庙，还矢先王', 5, 'huán'], ['不堪盈手赠，还寝梦佳期', 6, 'huán'],
    ['多少事、欲说还休', 6, 'hái'], ['归来头白还戍边', 4, 'hái'], ['吃尽美味还是盐', 4, 'hái'],
    ['及其更也，民皆仰之', 2, 'gēng'], ['彭更问曰', 1, 'gēng'], ['更相称美', 0, 'gēng'], ['洗盏更酌', 2, 'gēng'], ['故更之为愚溪', 1, 'gēng'],
    ['更上一层楼', 0, 'gèng'], ['海鸥何事更相疑', 4, 'gèng'], ['劝君更尽一杯酒', 2, 'gèng'],
    ['务民之义，敬鬼神而远之', 9, 'yuàn'], ['亲贤臣，远小人', 4, 'yuàn'], ['宁静致远', 3, 'yuǎn'], ['近之则不孙，远之则怨', 6, 'yuǎn'],
    ['舟车商贾', 3, 'gǔ'], ['求善贾而沽诸', 2, 'jià'], ['两汉·贾谊', 3, 'jiǎ'], ['玄都观里桃千树', 2, 'guàn'], ['大观', 1, 'guān'],
    ['一日暴之，十日寒之', 2, 'pù'], ['暴其民甚', 0, 'bào'], ['令闻广誉', 1, 'wèn'], ['故声闻过情', 2, 'wèn'], ['声闻于天', 1, 'wén'],
    ['何时返旆勒燕然', 5, 'yān'], ['燕子', 0, 'yàn'],
    ['岁亦无恙邪？', 4, 'yé'], ['怨邪非邪？', 1, 'yé'], ['其虚其邪？', 3, 'xú'], ['弗纳于邪。', 3, 'xié'], ['人之所以异于禽兽者几希', 9, 'jī'],
    ['归孔子豚', 0, 'kuì'], ['齐人归女乐', 2, 'kuì'], ['之子于归', 3, 'guī'], ['灼灼其华', 3, 'huā'], ['苕之华', 2, 'huā'], ['怀琬琰之华英', 4, 'huá'],
    ['一骑红尘妃子笑', 1, 'jì'], ['胡骑凭陵杂风雨', 1, 'jì'], ['而骑卒拥后', 1, 'jì'], ['平明骑马入宫门', 2, 'qí'], ['而使骑劫代之将', 2, 'qí'],
    ['吾与点也', 1, 'yù'], ['吾与汝弗如也', 1, 'yǔ'],
    ['只在此山中', 0, 'zhǐ'], ['母也天只，不谅人只', 3, 'zhǐ'], ['形单影只', 3, 'zhī'], ['又以只鸡', 2, 'zhī'], ['两只黄鹂鸣翠柳', 1, 'zhī'],
    ['如履薄冰', 2, 'bó'], ['薄言采之', 0, 'bó'], ['门衰祚薄', 3, 'bó'],
    ['由也为之，比及三年', 5, 'bì'], ['义之与比', 3, 'bì'], ['贪枉兮党比', 4, 'bì'], ['众比周以肩迫兮', 1, 'bì'], ['岁比不登', 1, 'bì'],
    ['窃比于我老彭', 1, 'bǐ'], ['比干谏而死', 0, 'bǐ'], ['天涯若比邻', 3, 'bǐ'], ['不与能死节者比', 6, 'bǐ'], ['坐皋比者', 2, 'pí'],
    ['遵海而南，放于琅邪', 5, 'fǎng'], ['放乎四海', 0, 'fǎng'], ['屈原既放', 3, 'fàng'], ['放郑声', 0, 'fàng'], ['放乎中流', 0, 'fàng'],
    ['生庄公及共叔段', 4, 'gōng'], ['舜流共工于幽州', 2, 'gòng'], ['左传外，有国语', 1, 'zhuàn'], ['晋之乘，楚之梼杌', 2, 'shèng'], ['亟其乘屋', 2, 'chéng'],
  ];
  for (const [text, at, reading] of cases) assert.equal(engine.readingsOf(text)[at].reading, reading, text);
});

// The share of a hand-made sample of places over all fifteen volumes that shows the
// classical reading; the second part was drawn at random before the rules were written.
test('a sample of places over the fifteen volumes is read the classical way', (t) => {
  const contentDir = join(siteSource, 'content');
  const engine = createReadingsEngine(pinyinLibrary, readData(contentDir));
  const lines = readCourseLines(contentDir);
  const sample = readFileSync(new URL('./classical-reading-sample.tsv', import.meta.url), 'utf8')
    .split('\n').filter((l) => l && !l.startsWith('#')).map((l) => l.split('\t'));
  assert.ok(sample.length >= 100);
  assert.equal(new Set(sample.map(([file]) => file.split('/')[0])).size, 15);
  const missed = [];
  for (const [file, place, reading, source] of sample) {
    assert.ok(source, place);
    const bare = place.replace(/[【】]/g, '');
    const line = lines.find((l) => l.file === file && l.text.includes(bare));
    assert.ok(line, `${file}: ${place} not found`);
    const at = [...line.text.slice(0, line.text.indexOf(bare))].length + [...place.slice(0, place.indexOf('【'))].length;
    const got = engine.readingsOf(line.text)[at].reading;
    if (got !== reading) missed.push(`${file} ${place}: ${got}, not ${reading}`);
  }
  t.diagnostic(`${sample.length - missed.length} of ${sample.length} read the classical way; missed:\n${missed.join('\n')}`);
  assert.ok(missed.length <= sample.length * 0.05, missed.join('\n'));
});

test('confirmed defaults: one entry a reading, checked like the rules, never sent to the page', () => {
  const entries = parseRules('【长】\tcháng\t甲\n【长】\tzhǎng\t乙\n', DEFAULTS_FILE);
  assert.deepEqual(entries.map((e) => [e.reading, e.source]), [['cháng', '甲'], ['zhǎng', '乙']]);
  assert.throws(() => parseRules('【长】\tcháng\t甲\n【长】\tcháng\t乙\n', DEFAULTS_FILE), /line 2: .* listed twice/);
  assert.throws(() => parseRules('【长】\tcháng\n', DEFAULTS_FILE), /line 1: 3 fields/);
  const data = readData(join(siteSource, 'content'));
  const lines = readCourseLines(join(siteSource, 'content'));
  assert.deepEqual(staleEntries(data, lines, readConfirmedDefaults(join(siteSource, 'content'))), []);
  assert.match(staleEntries(data, lines, parseRules('【长】(?=颈鸟喙)\tcháng\t甲\n', DEFAULTS_FILE))[0],
    /classical-reading-defaults.tsv: "【长】\(\?=颈鸟喙\)" no longer matches the course/);
  assert.ok(!('confirmed' in readJson('pinyin/readings.json')));
});

test('the review tool: every polyphone of the passages decided, grouped by character and pattern', () => {
  const { occurrences, counts } = review(join(siteSource, 'content'));
  assert.equal(counts.occurrences, counts.table + counts.rule + counts.confirmed + counts.unreviewed);
  assert.ok(counts.unreviewed <= counts.occurrences * 0.01, summaryLine(counts));
  const place = occurrences.find((o) => o.context.includes('吾十【有】五'));
  assert.deepEqual([place.by, place.reading], ['rule', 'yòu']);
  assert.match(place.source, /汉语大字典/);
  for (const o of occurrences) if (o.by !== 'unreviewed') assert.ok(o.source, `${o.where} ${o.context}`);
  const groups = groupOccurrences(occurrences);
  const you = groups.find((g) => g.char === '有');
  assert.equal(you.count, occurrences.filter((o) => o.char === '有').length);
  assert.ok(you.groups.some((g) => g.by === 'confirmed' && g.reading === 'yǒu'));
});

test('the course rules, review of the frequent characters: where each applies and where it must not', () => {
  const engine = createReadingsEngine(pinyinLibrary, readData(join(siteSource, 'content')));
  const cases = [
    // [text, character index, reading]
    ['出塞入塞寒', 1, 'sài'], ['四塞之国也', 1, 'sài'], ['塞下曲', 0, 'sài'], ['凉秋九月，塞外草衰', 5, 'sài'], ['则茅塞之矣', 2, 'sè'], ['其心塞渊', 2, 'sè'], ['以塞忠谏之路也', 1, 'sè'], ['欲渡黄河冰塞川', 5, 'sè'], ['邦君树塞门', 3, 'sè'],
    ['不知天上宫阙', 5, 'què'], ['城阙辅三秦', 1, 'què'], ['愿进于阙下', 3, 'què'], ['若阙地及泉', 1, 'jué'], ['进诸生，知学宫阙状', 7, 'quē'], ['多闻阙疑', 2, 'quē'], ['盖阙如也', 1, 'quē'],
    ['与其奢也，宁俭', 5, 'nìng'], ['子宁不来', 1, 'nìng'], ['胡宁忍予', 1, 'nìng'], ['宁武子，邦有道则知', 0, 'nìng'], ['不宁唯是', 1, 'nìng'], ['王曰：‘无畏！宁尔也', 7, 'níng'], ['天下咸宁', 3, 'níng'], ['妇子宁止', 2, 'níng'], ['齐无宁岁', 2, 'níng'], ['上帝不宁，不康禋祀', 3, 'níng'],
    ['白云千载空悠悠', 3, 'zǎi'], ['百有余载', 3, 'zǎi'], ['文王初载', 3, 'zǎi'], ['载祀六百', 0, 'zǎi'], ['夫学者载籍极博', 3, 'zǎi'], ['即集中所载诸什是也', 4, 'zǎi'], ['早知乘四载', 4, 'zài'], ['天之所覆，地之所载', 8, 'zài'], ['载驰载驱', 0, 'zài'], ['东园载酒西园醉', 2, 'zài'], ['俶载南亩', 1, 'zài'], ['上天之载，无声无臭', 3, 'zài'],
    ['逝者如斯夫！不舍昼夜', 7, 'shě'], ['用之则行，舍之则藏', 5, 'shě'], ['舍生而取义者也', 0, 'shě'], ['鼓瑟希，铿尔，舍瑟而作', 7, 'shě'], ['客舍青青柳色新', 1, 'shè'], ['“舍馆未定。”', 1, 'shè'], ['诸侯舍于隶人', 2, 'shè'], ['东西一舍', 3, 'shè'], ['故生师有舍', 4, 'shè'], ['故有舍本而问末者耶', 2, 'shě'], ['舍菜且有日', 0, 'shì'],
    ['贤者辟世，其次辟地', 2, 'bì'], ['其次辟色', 2, 'bì'], ['伯夷辟纣', 2, 'bì'], ['百辟卿士', 1, 'bì'], ['济济辟王', 2, 'bì'], ['于乐辟雍', 2, 'bì'], ['录大辟囚三百余人', 2, 'bì'], ['即辟荀慈明', 1, 'bì'], ['欲辟土地', 1, 'pì'], ['辟如行远必自迩', 0, 'pì'], ['之其所亲爱而辟焉', 6, 'pì'], ['田畴多芜，何以辟之', 7, 'pì'], ['放辟邪侈', 1, 'pì'],
    ['行迈靡靡', 2, 'mǐ'], ['天命靡常', 2, 'mǐ'], ['望其旗靡，故逐之', 3, 'mǐ'], ['今世以侈靡相竞', 4, 'mí'], ['为酒醪以靡谷者多', 4, 'mí'],
    ['罗衣著破前香在', 2, 'zhuó'], ['寒梅著花未', 2, 'zhuó'], ['不地著则离乡轻家', 2, 'zhuó'], ['守著窗儿', 1, 'zhe'], ['故重著以自明', 2, 'zhù'], ['名岂文章著', 4, 'zhù'], ['向上书及所著文后', 5, 'zhù'],
    ['谷不可胜食也', 3, 'shēng'], ['不可胜数', 2, 'shēng'], ['以为不胜其任矣', 3, 'shēng'], ['执圭，鞠躬如也，如不胜', 10, 'shēng'], ['浑欲不胜簪', 3, 'shēng'], ['恐不能胜，故驱其所爱', 3, 'shèng'], ['夫周公孔子曾参卒不可胜', 10, 'shèng'], ['视不胜犹胜也', 2, 'shèng'], ['不幸战不胜', 4, 'shèng'],
    ['既廪称事', 2, 'chèn'], ['彼其之子，不称其服', 6, 'chèn'], ['人生在世不称意', 5, 'chèn'], ['绿杯红袖称重阳', 4, 'chèn'], ['古棺七寸，椁称之。', 6, 'chèn'], ['言必称尧舜', 2, 'chēng'], ['骥不称其力', 2, 'chēng'], ['而名不称焉', 3, 'chēng'],
    ['与君歌一曲', 4, 'qǔ'], ['曲终收拨当心画', 0, 'qǔ'], ['霓裳羽衣曲', 4, 'qǔ'], ['同工异曲', 3, 'qǔ'], ['彼汾一曲，言采其藚', 3, 'qū'], ['清江一曲抱村流', 3, 'qū'], ['曲肱而枕之', 0, 'qū'], ['独守此曲隅兮', 3, 'qū'], ['入我河曲', 3, 'qū'],
    ['有碑仆道', 2, 'pū'], ['或立或仆', 3, 'pū'], ['冉有仆', 2, 'pú'], ['仆闻之：修身', 0, 'pú'], ['王命召伯', 2, 'shào'], ['入则周公、召公', 5, 'shào'], ['君命召，不俟驾', 2, 'zhào'], ['召门弟子曰', 0, 'zhào'], ['宣游兮列宿', 4, 'xiù'], ['繁星宿故关', 2, 'sù'], ['子路宿于石门', 2, 'sù'], ['士民罢弊', 2, 'pí'], ['仆虽罢驽', 2, 'pí'], ['欲罢不能', 1, 'bà'], ['三军之士乐罢而悦于仁义', 5, 'bà'],
    ['强恕而行', 0, 'qiǎng'], ['是犹恶醉而强酒', 5, 'qiǎng'], ['知其不可而强为之者邪', 5, 'qiǎng'], ['所谓强颜耳', 2, 'qiǎng'], ['富国强兵', 2, 'qiáng'], ['子路问强', 3, 'qiáng'], ['亹亹兮自强', 4, 'qiáng'],
    ['所性，分定故也', 3, 'fèn'], ['知去就之分', 4, 'fèn'], ['投闲置散，乃分之宜', 6, 'fèn'], ['交友投分', 3, 'fèn'], ['三分天下有其二', 1, 'fēn'], ['乃分曹并进', 1, 'fēn'],
    ['樊迟问知，子曰', 3, 'zhì'], ['知及之，仁不能守之', 0, 'zhì'], ['其知可及也，其愚不可及也', 1, 'zhì'], ['若臧武仲之知、公绰之不欲', 5, 'zhì'], ['君子一言以为知', 6, 'zhì'], ['知者无不知也', 0, 'zhì'], ['知者无不知也', 4, 'zhī'], ['人不知而不愠', 2, 'zhī'], ['观过，斯知仁矣', 4, 'zhī'],
    ['不图为乐之至于斯也', 3, 'yuè'], ['三年不为乐，乐必崩', 6, 'yuè'], ['食旨不甘，闻乐不乐', 6, 'yuè'], ['食旨不甘，闻乐不乐', 8, 'lè'], ['乐王鲋见叔向曰', 0, 'yuè'], ['益者三乐，损者三乐', 3, 'yào'], ['乐骄乐、乐佚游', 0, 'yào'], ['乐骄乐、乐佚游', 2, 'lè'], ['君子有三乐', 4, 'lè'],
    ['食夫稻，衣夫锦', 4, 'yì'], ['有衣者亦衣', 4, 'yì'], ['有衣者亦衣', 1, 'yī'], ['必织布而后衣乎', 5, 'yì'], ['锦衣狐裘', 1, 'yī'], ['黄衣狐裘', 1, 'yī'], ['与衣狐貉者立', 1, 'yì'], ['是岁之春，雨麦于岐山之阳', 5, 'yù'], ['使天而雨珠', 3, 'yù'], ['风雨霜露之所濡', 1, 'yǔ'], ['骸旧邦莫谁语兮', 5, 'yù'], ['王尝语庄子以好乐', 2, 'yù'], ['故君子语大', 3, 'yǔ'],
    ['设取予然诺', 2, 'yǔ'], ['王既按图以予城', 5, 'yǔ'], ['恨离予之故乡', 2, 'yú'], ['天生德于予', 4, 'yú'], ['何以予之', 2, 'yǔ'],
    ['渔父见而问之', 1, 'fǔ'], ['维师尚父', 3, 'fǔ'], ['古公亶父', 3, 'fǔ'], ['扬名声，显父母', 5, 'fù'], ['显父饯之', 1, 'fǔ'], ['家父作诵', 1, 'fǔ'], ['公父文伯退朝', 1, 'fǔ'], ['事父母，能竭其力', 1, 'fù'],
    ['其乐只且！', 3, 'jū'], ['乃见狂且。', 3, 'jū'], ['士曰既且。', 3, 'cú'], ['且往观乎？士曰既且。且往观乎？', 10, 'qiě'], ['道阻且长', 2, 'qiě'],
    ['天之方难', 3, 'nàn'], ['晋有骊姬之难', 5, 'nàn'], ['为君难，为臣不易', 2, 'nán'], ['屈而不信', 3, 'shēn'], ['平居不可屈信', 5, 'shēn'], ['朋友交而不信乎', 5, 'xìn'], ['赏罚不当', 3, 'dàng'], ['未得其当', 3, 'dàng'], ['失诸正鹄', 2, 'zhēng'], ['奢则不孙，俭则固', 3, 'xùn'], ['危行言孙', 3, 'xùn'], ['孙以出之', 0, 'xùn'], ['平王之孙', 3, 'sūn'], ['乡党称弟焉', 3, 'tì'], ['徐行后长者谓之弟', 7, 'tì'], ['段不弟，故不言弟', 2, 'tì'], ['段不弟，故不言弟', 7, 'dì'], ['岂弟君子', 0, 'kǎi'], ['令德寿岂。', 3, 'kǎi'], ['岂不尔思', 0, 'qǐ'],
    ['子与人歌而善，必使反之，而后和之', 14, 'hè'], ['国中属而和者数千人', 4, 'hè'], ['其曲弥高，其和弥寡', 6, 'hè'], ['血泪相和流', 3, 'hé'], ['知和而和', 1, 'hé'], ['饮之食之，教之诲之', 0, 'yìn'], ['黄昏饮马傍交河', 2, 'yìn'], ['一瓢饮', 2, 'yǐn'], ['泄柳闭门而不内', 6, 'nà'], ['若己推而内之沟中', 4, 'nà'], ['见不贤而内自省也', 4, 'nèi'], ['《诗》可以兴', 5, 'xìng'], ['兴是清秋发', 0, 'xìng'], ['兴于《诗》', 0, 'xīng'],
    ['汤使遗之牛羊', 2, 'wèi'], ['先帝简拔以遗陛下', 5, 'wèi'], ['折芬馨兮遗所思', 4, 'wèi'], ['人遗子，金满籯', 1, 'yí'], ['未有仁而遗其亲者也', 4, 'yí'], ['期之丧，达乎大夫', 0, 'jī'], ['期之丧，达乎大夫', 2, 'sāng'], ['养生丧死无憾', 2, 'sāng'], ['丧，与其易也，宁戚', 0, 'sāng'], ['去丧，无所不佩', 1, 'sāng'], ['天之将丧斯文也', 3, 'sàng'], ['一言而丧邦', 3, 'sàng'], ['殷之未丧师', 3, 'sàng'],
    ['夙夜匪解', 3, 'xiè'], ['天命匪解', 3, 'xiè'], ['不解于位', 1, 'xiè'], ['朱家、郭解之徒', 4, 'xiè'], ['犹解倒悬也', 1, 'jiě'], ['以供粢盛', 3, 'chéng'], ['于以盛之', 2, 'chéng'], ['莫盛于孔子', 1, 'shèng'], ['李陵既生降', 4, 'xiáng'], ['我心则降', 3, 'xiáng'], ['若时雨降', 3, 'jiàng'], ['太公望、散宜生', 4, 'sǎn'], ['投闲置散', 3, 'sǎn'], ['风流云散', 3, 'sàn'], ['虽曰不要君', 3, 'yāo'], ['修其天爵，以要人爵', 6, 'yāo'], ['撮其要', 2, 'yào'], ['便便言，唯谨尔', 1, 'pián'], ['便嬖不足使令于前与', 0, 'pián'], ['便舍船', 0, 'biàn'], ['其待我以横逆', 4, 'hèng'], ['横槊赋诗', 0, 'héng'],
    ['曰：“奚冠？”曰：“冠素。”', 4, 'guàn'], ['杨侯始冠', 3, 'guàn'], ['冠切云之崔嵬', 0, 'guàn'], ['以皮冠', 2, 'guān'], ['其《否》曰', 2, 'pǐ'], ['邦国若否', 3, 'pǐ'], ['尚能饭否', 3, 'fǒu'], ['是造物者之无尽藏也', 7, 'zàng'], ['舍之则藏', 3, 'cáng'],
    ['汤孙奏假', 3, 'gé'], ['四海来假', 3, 'gé'], ['假道于虞', 0, 'jiǎ'], ['十旬休假', 3, 'jià'], ['能饮一石', 3, 'dàn'], ['吏二千石', 3, 'dàn'], ['他山之石', 3, 'shí'], ['一拳石之多', 2, 'shí'], ['王使盖大夫王驩为辅行', 2, 'gě'], ['盖有之矣', 0, 'gài'], ['五伯之霸也', 1, 'bà'], ['强伯诸侯', 1, 'bà'], ['郑伯克段于鄢', 1, 'bó'],
    ['子见齐衰者', 2, 'zī'], ['子见齐衰者', 3, 'cuī'], ['齐明盛服', 0, 'zhāi'], ['祭公谋父作《祈招》', 0, 'zhài'], ['祭如在', 0, 'jì'], ['无射于人斯', 1, 'yì'], ['和张仆射塞下曲', 3, 'yè'], ['射不主皮', 0, 'shè'], ['济济多士', 0, 'jǐ'], ['济济多士', 1, 'jǐ'], ['淮南、济北之为邪', 3, 'jǐ'], ['济河焚舟', 0, 'jì'], ['泛泛其景。愿言思子', 3, 'yǐng'], ['赢粮而景从。', 3, 'yǐng'], ['淇水汤汤，渐车帷裳', 5, 'jiān'], ['渐觉一叶惊秋', 0, 'jiàn'], ['魂兮归来！去君之恒干，何为四方些？', 15, 'suò'], ['无奈被些名利缚', 3, 'xiē'], ['勾践之困于会稽', 5, 'kuài'], ['隐几而卧', 0, 'yìn'],
    ['天台四万八千丈', 1, 'tāi'], ['终朝采绿', 3, 'lù'], ['淇奥，绿竹猗猗', 3, 'lǜ'], ['算空有并刀', 3, 'bīng'], ['殷其雷，在南山之阳', 0, 'yǐn'], ['万里朱殷', 3, 'yān'], ['无适也，无莫也', 1, 'dí'], ['人不足与适也', 4, 'zhé'], ['适子之馆兮', 0, 'shì'], ['盖征招角招是也', 3, 'jué'], ['孤城画角', 3, 'jiǎo'], ['李广无功缘数奇', 6, 'jī'], ['不夙则莫。', 3, 'mù'], ['岁聿其莫。', 3, 'mù'], ['莫我知也夫', 0, 'mò'], ['何蓑何笠', 0, 'hè'], ['何以报德', 0, 'hé'], ['昔者大王居邠', 2, 'tài'], ['愿大王孰察之', 1, 'dà'], ['子语鲁大师乐', 3, 'tài'], ['天将降大任于是人也', 3, 'dà'], ['思齐大任', 2, 'tài'], ['纳于大庙', 2, 'tài'],
    ['彼其之子，不与我戍申', 1, 'jì'], ['夜如何其？', 3, 'jī'], ['其为人也孝弟', 0, 'qí'], ['箕子被发而佯狂', 3, 'fà'], ['一沐三握其发', 5, 'fà'], ['其发明《五经》', 1, 'fā'], ['空乏其身', 0, 'kòng'], ['虚空', 1, 'kōng'], ['王庶几改之', 2, 'jī'], ['见君之几杖则起', 3, 'jī'], ['春意知几许', 3, 'jǐ'],
    ['嫦娥应悔偷灵药', 2, 'yīng'], ['纵使相逢应不识', 4, 'yīng'], ['我应受之', 1, 'yīng'], ['敲门都不应', 4, 'yìng'], ['则将应之曰', 2, 'yìng'], ['山鸣谷应', 3, 'yìng'], ['伐木许许，酾酒有藇', 2, 'hǔ'], ['富从升合起', 3, 'gě'],
    ['任人有问屋庐子曰', 0, 'rén'], ['任重而道远', 0, 'rèn'], ['北斗七星高', 1, 'dǒu'], ['我有斗酒', 2, 'dǒu'], ['不可斗量', 2, 'dǒu'], ['戒之在斗', 3, 'dòu'], ['转斗千里', 1, 'dòu'],
    ['赵中令，读鲁论', 6, 'lún'], ['于论鼓钟', 1, 'lún'], ['论笃是与', 0, 'lùn'], ['买货买得真，折本折得轻', 6, 'shé'], ['为长者折枝', 3, 'zhé'], ['褒禅山亦谓之华山', 6, 'huā'], ['今言“华”如“华实”之“华”者，盖音谬也', 3, 'huá'], ['西岳华山', 2, 'huà'],
    ['曾谓泰山不如林放乎', 0, 'zēng'], ['所以动心忍性，曾益其所不能', 7, 'zēng'], ['曾日月之几何', 0, 'zēng'], ['自子孙，至曾玄', 5, 'zēng'], ['荡胸生曾云', 3, 'céng'], ['似曾相识燕归来', 1, 'céng'], ['万俟咏', 0, 'mò'], ['齐桓九会，卒然身杀', 5, 'zú'], ['卒然问曰', 0, 'cù'],
    ['吾其与闻之', 2, 'yù'], ['而王天下不与存焉', 5, 'yù'], ['夫妇之愚，可以与知焉', 7, 'yù'], ['知音说与知音听', 3, 'yǔ'],
    ['恭近于礼，远耻辱也', 5, 'yuàn'], ['是以君子远庖厨也', 4, 'yuàn'], ['父母在，不远游', 5, 'yuǎn'], ['子之所慎：齐，战，疾', 5, 'zhāi'], ['子在齐闻《韶》', 2, 'qí'], ['南宫适问于孔子', 2, 'kuò'], ['唯上知与下愚不移', 2, 'zhì'], ['三年之丧，期已久矣', 5, 'jī'], ['子语鲁大师乐，曰：“乐其可知也', 10, 'yuè'], ['王之好乐甚', 3, 'yuè'], ['独乐乐，与人乐乐，孰乐', 1, 'yuè'], ['独乐乐，与人乐乐，孰乐', 2, 'lè'], ['有所好乐，则不得其正', 3, 'yào'], ['好乐无荒', 1, 'lè'], ['乐之实，乐斯二者', 0, 'yuè'], ['乐之实，乐斯二者', 4, 'lè'], ['禹疏九河，瀹济漯', 6, 'jǐ'], ['江汉以濯之，秋阳以暴之', 9, 'pù'], ['丈夫之冠也，父命之', 3, 'guàn'], ['兄戴，盖禄万锺', 3, 'gě'],
    ['窈窕淑女，钟鼓乐之', 7, 'lè'], ['今王鼓乐于此', 3, 'yuè'], ['充耳琇莹，会弁如星', 5, 'kuài'], ['皇皇者华', 3, 'huā'], ['渐渐之石，维其高矣', 0, 'chán'], ['不顾难以图后兮', 2, 'nàn'], ['饮余马于咸池兮', 0, 'yìn'], ['朝濯发乎洧盘', 2, 'fà'], ['东风飘兮神灵雨', 6, 'yù'], ['灵雨既零', 1, 'yǔ'], ['然后践华为城', 3, 'huà'], ['分明怨恨曲中论', 6, 'lún'], ['清庙茅屋，大路越席，大羹不致', 10, 'tài'], ['熊率且比曰', 2, 'jū'], ['不敢输币，亦不敢暴露', 8, 'pù'], ['宫室卑庳，无观台榭', 6, 'guàn'], ['暴其民甚', 0, 'bào'], ['人生世上，势位富贵，盖可忽乎哉', 10, 'hé'], ['清宫除道，张乐设饮', 6, 'yuè'], ['谁习计会，能为文收责于薛者乎', 3, 'kuài'], ['摄衽抱几，视膳于堂下', 3, 'jī'], ['为人排患释难、解纷乱而无所取也', 5, 'nàn'], ['好学近乎知，力行近乎仁', 4, 'zhì'], ['成己，仁也；成物，知也', 9, 'zhì'], ['知悼子卒，未葬', 0, 'zhì'], ['苟不固聪明圣知达天德者', 6, 'zhì'], ['事有不可知者', 4, 'zhī'], ['敬鬼神而远之，可谓知矣', 9, 'zhì'], ['好从事而亟失时，可谓知乎？”曰：“不可！', 10, 'zhì'], ['可谓知礼矣', 2, 'zhī'], ['今我不乐，日月其除。无已大康，职思其居', 12, 'tài'], ['大宗维翰', 0, 'dà'], ['亲有过，谏使更', 6, 'gēng'], ['融四岁，能让梨，弟于长，宜先知', 8, 'tì'], ['盖此身发，四大五常', 3, 'fà'], ['仁者以财发身，不仁者以身发财', 12, 'fā'], ['去谗远色，贱货而贵德', 2, 'yuàn'], ['亲小人，远贤臣', 4, 'yuàn'], ['远之则有望，近之则不厌', 0, 'yuǎn'], ['叔兮伯兮，倡予和女', 7, 'hè'], ['帝亦知告焉则不得妻也', 8, 'qì'], ['亲迎，则不得妻', 6, 'qī'], ['孝者，所以事君也；弟者，所以事长也', 9, 'tì'], ['为人弟者怀利以事其兄', 2, 'dì'], ['退而不能远，过也', 4, 'yuàn'], ['人皆曰‘予知’，驱而纳诸罟擭陷阱之中', 5, 'zhì'], ['唯天下至圣，为能聪明睿知', 11, 'zhì'], ['神之格思，不可度思，矧可射思', 12, 'yì'], ['齐庄中正，足以有敬也', 0, 'zhāi'], ['桑者闲闲兮，行与子还兮', 9, 'huán'], ['可怜后主还祠庙', 4, 'hái'], ['更深月色半人家', 0, 'gēng'], ['城人悄初更打', 4, 'gēng'], ['晋楚更霸，赵魏困横', 2, 'gēng'], ['莫辞更坐弹一曲', 2, 'gèng'], ['将军为燕破齐', 3, 'yān'], ['子之燕居', 2, 'yàn'], ['第六天：玉台观', 6, 'guàn'], ['取之而燕民悦', 3, 'yān'], ['今以燕伐燕', 4, 'yān'], ['齐、楚、燕、赵之国', 4, 'yān'], ['念双燕、难凭远信', 2, 'yàn'], ['诒厥孙谋，以燕翼子', 6, 'yàn'], ['东归燕从海上去', 2, 'yàn'], ['公尸在燕来宁', 3, 'yàn'], ['思与乡人处，如以朝衣朝冠坐于涂炭', 4, 'chǔ'], ['居庙堂之高则忧其民；处江湖之远则忧其君', 10, 'chǔ'], ['于时处处，于时庐旅', 2, 'chǔ'], ['行到水穷处，坐看云起时', 4, 'chù'], ['列典籍，有定处', 6, 'chù'], ['置诸安处则安', 3, 'chù'], ['不见其处', 3, 'chù'], ['伯强何处？', 3, 'chǔ'], ['夫徒处而致利', 2, 'chǔ'], ['昔孟母，择邻处', 6, 'chǔ'], ['彼恶敢当我哉', 1, 'wū'], ['恶！是何言也', 0, 'wū'], ['生则恶可已也，恶可已，则不知足之蹈之', 7, 'wū'], ['由此观之，恶有不战者乎', 5, 'wū'], ['恶徼以为知者，恶不孙以为勇者', 7, 'wù'], ['好人之所恶，恶人之所好', 6, 'wù'], ['东风妒花恶', 4, 'è'], ['共武之服', 0, 'gōng'], ['可与共学', 2, 'gòng'], ['求之与，抑与之与', 2, 'yú'], ['夫子圣者与，何其多能也', 4, 'yú'], ['我黍与与，我稷翼翼', 2, 'yú'], ['论笃是与，君子者乎', 3, 'yǔ'], ['言不可以若是其几也', 7, 'jī'], ['不几乎一言而兴邦乎', 1, 'jī'], ['或授之几', 3, 'jī'], ['一胫之大几如要', 4, 'jī'], ['子来几日矣', 2, 'jǐ'], ['山有扶苏，隰有荷华', 8, 'huā'], ['折疏麻兮瑶华，将以遗兮离居', 5, 'huā'], ['岁既晏兮孰华予', 5, 'huá'], ['就重华而敶词', 2, 'huá'], ['遵海而南，放于琅邪', 8, 'yá'], ['吾道非邪，吾何为于此', 3, 'yé'], ['拔去凶邪，登崇畯良', 3, 'xié'], ['子语鲁大师乐', 5, 'yuè'], ['恶郑声，恐其乱乐也', 7, 'yuè'], ['请观于周乐', 4, 'yuè'], ['美哉，荡乎！乐而不淫', 6, 'lè'], ['祗载见瞽瞍，夔夔齐栗', 8, 'zhāi'], ['吏舍跼终年，出郊旷清曙', 1, 'shè'], ['书至京师遗余', 4, 'wèi'], ['己为难首', 2, 'nàn'], ['熊咆龙吟殷岩泉', 4, 'yǐn'],
  ];
  for (const [text, at, reading] of cases) assert.equal(engine.readingsOf(text)[at].reading, reading, text);
});
