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
import { parseReadings, parseRules, readData, readCourseLines, readConfirmedDefaults, staleEntries, unlistedReadings, DEFAULTS_FILE } from '../../site/pinyin/build_readings.mjs';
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
  for (const source of ['朱熹《论语集注·学而》：“曾，音赠。”', '《广韵》去声嶝韵：“曾，作邓切。”']) {
    const glossed = buildReadings({ ...good, rules: `【曾】子\tzèng\t${source}\n` });
    assert.equal(glossed.status, 0, glossed.stderr);
  }
  // A miscopied character is read as the received text has it, when the source names it.
  for (const tables of [{ ...good, phrases: '不亦说乎\tbù yì xuè hū\t某书：通行本作“血”\n' },
    { ...good, rules: '【曾】子\tzèng\t某书：通行本作“赠”\n' }]) {
    const received = buildReadings(tables);
    assert.equal(received.status, 0, received.stderr);
  }
  const refused = [
    [{ ...good, phrases: '不亦乐乎\tbù yì lè hū\t某书\n' }, /"不亦乐乎" no longer occurs in the course/],
    [{ ...good, rules: '【曾】孙\tzēng\t某书\n' }, /"【曾】孙" no longer matches the course/],
    [{ ...good, phrases: '不亦说乎\tbù yì xuè hū\t某书\n' }, /说 xuè is not a recorded reading/],
    [{ ...good, rules: '【曾】子\tzèng\t某书\n' }, /曾 zèng is not a recorded reading/],
    [{ ...good, rules: '【曾】子\tzèng\t《现代汉语词典》曾，音赠\n' }, /曾 zèng is not a recorded reading/],
    [{ ...good, rules: '【曾】子\tzèng\t朱熹《论语集注·学而》：曾，姓也\n' }, /曾 zèng is not a recorded reading/],
    [{ ...good, rules: '【曾】子\tzèng\t某书：通行本作“争”\n' }, /曾 zèng is not a recorded reading/],
    [{ ...good, rules: '【曾】子\tzèng\t《广韵》：曾，音赠\n' }, /曾 zèng is not a recorded reading/],
    [{ ...good, rules: '【曾】子\tzèng\t《现代汉语词典》引《广韵》“作邓切”\n' }, /曾 zèng is not a recorded reading/],
    [{ ...good, phrases: '不亦说乎\tbù yì xuè hū\t某书：说读如“血”\n' }, /说 xuè is not a recorded reading/],
    [{ ...good, phrases: '不亦说乎\tbù yì xuè hū\t朱熹《论语集注》：“说，音血。”\n' }, /说 xuè is not a recorded reading/],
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
    ['臣请为王言乐', 2, 'wèi'], ['为天下得人难', 0, 'wèi'], ['卒为天下笑', 1, 'wéi'], ['可为痛哭者一', 1, 'wèi'],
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
    ['务民之义，敬鬼神而远之', 9, 'yuàn'], ['亲贤臣，远小人', 4, 'yuàn'], ['宁静致远', 3, 'yuǎn'], ['近之则不孙，远之则怨', 6, 'yuàn'],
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
    ['终见降王走传车', 5, 'zhuàn'], ['离魂暗逐郎行远', 5, 'háng'], ['行到水穷处', 0, 'xíng'], ['算人间没个并刀', 3, 'méi'],
    ['绿杯红袖称重阳', 4, 'chèn'], ['更相称美', 2, 'chēng'], ['劳之来之', 0, 'lào'], ['劳之来之', 2, 'lài'], ['劳而不怨', 0, 'láo'],
    ['一，蜀山兀，阿房出。', 7, 'páng'], ['更始作阿房之宫', 4, 'páng'], ['房星', 0, 'fáng'], ['此乐本自龟兹出', 1, 'yuè'], ['乐以忘忧', 0, 'lè'],
    ['倩何人唤取', 0, 'qìng'], ['笑倩旁人', 1, 'qìng'], ['无人管，倩谁唤', 4, 'qìng'], ['巧笑倩兮', 2, 'qiàn'],
    ['不力行，但学文，长浮华，成何人', 8, 'zhǎng'], ['道阻且长', 3, 'cháng'],
    ['他日，见于王曰', 3, 'xiàn'], ['见笑于大方之家', 0, 'jiàn'], ['上长长而民兴弟', 1, 'zhǎng'], ['上长长而民兴弟', 2, 'zhǎng'],
    ['何有何亡，黾勉求之', 3, 'wú'], ['何亡国败家之有', 1, 'wáng'], ['周爰咨度', 3, 'duó'], ['不知其度', 3, 'dù'],
    ['合从讨伐', 1, 'zòng'], ['从者见之', 0, 'zòng'], ['溯洄从之', 2, 'cóng'], ['知者乐水，仁者乐山', 2, 'yào'], ['知者乐水，仁者乐山', 7, 'yào'],
    ['夫水，智者乐也', 5, 'yào'], ['仁者不忧，知者不惑', 2, 'bù'], ['愿为小相焉', 3, 'xiàng'], ['王相亦曰', 1, 'xiāng'],
    ['打起黄莺儿，莫教枝上啼', 7, 'jiāo'], ['悔教夫婿觅封侯', 1, 'jiāo'], ['不教胡马度阴山', 1, 'jiāo'], ['不教而杀谓之虐', 1, 'jiào'], ['教之道，贵以专', 0, 'jiào'],
    ['恐年岁之不吾与', 6, 'yǔ'], ['其为仁之本与', 5, 'yú'], ['夫人之相与，俯仰一世', 0, 'fú'], ['夫人自爱其子', 0, 'fū'],
    ['发乘矢而后反', 1, 'shèng'], ['乘肥马', 0, 'chéng'], ['之其所贱恶而辟焉', 4, 'wù'], ['恶衣恶食', 0, 'è'],
    ['长国家而务财用者', 0, 'zhǎng'], ['国家长治', 2, 'cháng'], ['乃祖吾离被苫盖', 4, 'pī'], ['公退之暇，被鹤氅衣', 5, 'pī'], ['身被疾而不闲兮', 1, 'bèi'],
    ['偶坐为林泉', 2, 'wèi'], ['为政以德', 0, 'wéi'], ['片绣点重茵', 3, 'chóng'], ['任重而道远', 1, 'zhòng'],
    ['操吴戈兮被犀甲', 4, 'pī'], ['返景入深林', 1, 'yǐng'], ['春和景明', 2, 'jǐng'],
    ['摩顶放踵', 2, 'fǎng'], ['追王大王、王季', 1, 'wàng'], ['追王大王、王季', 2, 'tài'], ['回禄之相吾子也', 3, 'xiàng'], ['宸游不为三元夜', 3, 'wèi'],
    ['生庄公及共叔段', 4, 'gōng'], ['舜流共工于幽州', 2, 'gòng'], ['左传外，有国语', 1, 'zhuàn'], ['晋之乘，楚之梼杌', 2, 'shèng'], ['亟其乘屋', 2, 'chéng'],
  ];
  for (const [text, at, reading] of cases) assert.equal(engine.readingsOf(text)[at].reading, reading, text);
});

test('the table of places: each rule where it applies and where it must not', () => {
  const engine = createReadingsEngine(pinyinLibrary, readData(join(siteSource, 'content')));
  const cases = readFileSync(new URL('./classical-reading-cases.tsv', import.meta.url), 'utf8')
    .split('\n').filter((l) => l && !l.startsWith('#')).map((l) => l.split('\t'));
  assert.ok(cases.length >= 4);
  const wrong = [];
  for (const [place, reading] of cases) {
    const at = [...place].indexOf('【');
    assert.ok(at >= 0 && reading, `malformed case: ${place}`);
    const got = engine.readingsOf(place.replace(/[【】]/g, ''))[at].reading;
    if (got !== reading) wrong.push(`${place}: ${got}, not ${reading}`);
  }
  assert.deepEqual(wrong, []);
});

// The share of a hand-made sample of places over all fifteen volumes that shows the
// classical reading; the second set was drawn at random before the rules were written.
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

// Rarer characters the glossary review found misread: the classical reading where the context
// calls for it, and the places of the same character that keep another one.
test('the course rules, rarer places flagged by the glossary review: where each applies and where it must not', () => {
  const engine = createReadingsEngine(pinyinLibrary, readData(join(siteSource, 'content')));
  const cases = [
    // [text, character index, reading]
    // 汨 yù (= 汩) for going swiftly, mì for the river; 於 yú before 穆陵, 穆公, 穆清, wū in the exclamation and 於陵
    ['汨余若将不及兮', 0, 'yù'], ['献岁发春兮，汨吾南征', 6, 'yù'], ['屈原沉于汨罗', 4, 'mì'], ['沉王躬兮湘汨', 5, 'mì'],
    ['南至於穆陵', 2, 'yú'], ['犹愿赦罪於穆公', 4, 'yú'], ['受命於穆清', 2, 'yú'], ['维天之命，於穆不已', 5, 'wū'], ['於陵子仲尚存乎', 0, 'wū'], ['故樊於期逃秦之燕', 2, 'wū'],
    // 滑 gǔ in 滑稽, 滑厘, 毋滑而魂, huá for smooth and for the state; 潦 lǎo for standing water, liáo in 潦倒
    ['将突梯滑稽', 3, 'gǔ'], ['此则滑厘所不识也', 2, 'gǔ'], ['毋滑而魂兮', 1, 'gǔ'], ['殄灭我费滑', 4, 'huá'], ['温泉水滑洗凝脂', 3, 'huá'],
    ['于彼行潦', 3, 'lǎo'], ['潦水尽而寒潭清', 0, 'lǎo'], ['寂寥兮收潦而水清', 4, 'lǎo'], ['潦倒新停浊酒杯', 0, 'liáo'],
    // 翘 qiáo, 翟 dí and 毂 gǔ at every place
    ['翘翘错薪', 0, 'qiáo'], ['翘翘错薪', 1, 'qiáo'], ['予室翘翘', 3, 'qiáo'], ['翠翘金雀玉搔头', 1, 'qiáo'],
    ['右手秉翟', 3, 'dí'], ['翟茀以朝', 0, 'dí'], ['杨朱、墨翟之言盈天下', 4, 'dí'], ['而自窜于戎翟之间', 5, 'dí'], ['践元后于翚翟', 5, 'dí'],
    ['文茵畅毂', 3, 'gǔ'], ['得待罪辇毂下', 4, 'gǔ'],
    // 貉 hé for the beast, mò for the northern people; 匮 guì for the chest, kuì for lacking; 奥 yù in 淇奥 and 方奥
    ['与衣狐貉者立而不耻者', 3, 'hé'], ['一之日于貉', 4, 'hé'], ['子之道，貉道也', 4, 'mò'], ['大貉小貉也', 1, 'mò'],
    ['玉与石其同匮兮', 5, 'guì'], ['启匮兮探䇲', 1, 'guì'], ['藏瑉石于金匮兮', 5, 'guì'], ['孝子不匮', 3, 'kuì'],
    ['瞻彼淇奥', 3, 'yù'], ['日月方奥', 3, 'yù'], ['与其媚于奥', 4, 'ào'], ['经堂入奥', 3, 'ào'],
    // 蠡 lǐ in names, luǒ in 瘯蠡; 藉 jí in 实亩实藉, jiè for lending and lying crosswise
    ['昔范蠡不殉会稽之耻', 2, 'lǐ'], ['响穷彭蠡之滨', 3, 'lǐ'], ['曰：“以追蠡。”', 5, 'lǐ'], ['谓其不疾瘯蠡也', 5, 'luǒ'],
    ['实亩实藉', 3, 'jí'], ['助者，藉也', 3, 'jiè'], ['相与枕藉乎舟中', 3, 'jiè'],
    // 彷佛 fǎng fú beside 彷徨 páng; 慌忽 and 戃慌 huǎng beside 慌张 huāng; 斁 dù for ruin beside yì for weariness
    ['存彷佛而不见兮', 1, 'fǎng'], ['存彷佛而不见兮', 2, 'fú'], ['彷徨兮兰宫', 0, 'páng'],
    ['心淹留兮恫慌忽', 5, 'huǎng'], ['心戃慌其不我与兮', 2, 'huǎng'], ['小家做事慌张', 4, 'huāng'],
    ['耗斁下土', 1, 'dù'], ['中州耗斁', 3, 'dù'], ['服之无斁', 3, 'yì'], ['庸鼓有斁', 3, 'yì'],
    // 狸 lí in 狐狸; 瞿 jù for the startled look, qú in 瞿塘
    ['取彼狐狸', 3, 'lí'], ['狐狸所居', 1, 'lí'],
    ['狂夫瞿瞿', 2, 'jù'], ['狂夫瞿瞿', 3, 'jù'], ['瞿然曰', 0, 'jù'], ['嫁得瞿塘贾', 2, 'qú'],
    // 浇 ào for the man, jiāo for pouring; 菀 yù at every place; 贲 bì in 贲然来思, fén in 贲鼓, bēn in 孟贲 and 虎贲
    ['浇身被服强圉兮', 0, 'ào'], ['惟浇在户', 1, 'ào'], ['昔有过浇杀斟灌', 3, 'ào'], ['试浇桥下水', 1, 'jiāo'],
    ['有菀者柳', 1, 'yù'], ['志沉菀而莫达', 2, 'yù'], ['捐林薄而菀死', 4, 'yù'],
    ['贲然来思', 0, 'bì'], ['贲鼓维镛', 0, 'fén'], ['则夫子过孟贲远矣', 5, 'bēn'], ['虎贲三千人', 1, 'bēn'],
    // 趣 cǒu in 趣马, qū for hastening, qù for delight; 什 shí for ten beside 什么
    ['蹶维趣马', 2, 'cǒu'], ['趣马师氏', 0, 'cǒu'], ['左右趣之', 2, 'qū'], ['趣中《肆夏》', 0, 'qū'], ['趣途无百里', 0, 'qū'], ['园日涉以成趣', 5, 'qù'],
    ['其实皆什一也', 3, 'shí'], ['或相什伯', 2, 'shí'], ['小雅·鹿鸣之什》', 6, 'shí'], ['说的是什么道理', 3, 'shén'],
    // 佗傺 chà beside 佗 tuó; 哕哕 huì; 柞 zé for clearing, zuò for the oak
    ['怀信佗傺', 2, 'chà'], ['予之佗矣', 2, 'tuó'], ['鸾声哕哕', 2, 'huì'], ['鸾声哕哕', 3, 'huì'],
    ['载芟载柞', 3, 'zé'], ['析其柞薪', 2, 'zuò'], ['柞棫斯拔', 0, 'zuò'],
    // 榜 bàng for the oar, péng for beating, bǎng for a board; 黾勉 mǐn; 倘佯 cháng; 娄 lǚ in 娄骄
    ['齐吴榜以击汰', 2, 'bàng'], ['夜榜响溪石', 1, 'bàng'], ['受榜箠', 1, 'péng'], ['一举首登龙虎榜', 6, 'bǎng'],
    ['黾勉同心', 0, 'mǐn'], ['填黾塞之内', 1, 'miǎn'], ['且倘佯而泛观', 1, 'cháng'], ['倘能转祸为福', 0, 'tǎng'], ['式居娄骄', 2, 'lǚ'], ['离娄之明', 1, 'lóu'],
    // 爪 zhǎo and 臭 xiù at every place; 鸧 qiāng for the bells, cāng for the bird
    ['予王之爪士', 3, 'zhǎo'], ['长爪踞牙', 1, 'zhǎo'], ['臭恶，不食', 0, 'xiù'], ['鼻之于臭也', 3, 'xiù'], ['如恶恶臭', 3, 'xiù'],
    ['鞗革有鸧', 3, 'qiāng'], ['八鸾鸧鸧', 2, 'qiāng'], ['八鸾鸧鸧', 3, 'qiāng'], ['煎鸿鸧些', 2, 'cāng'],
    // 亨 pēng for boiling, hēng for going through; 伎伎 qí; 剥 pū in 剥枣, bō elsewhere
    ['谁能亨鱼', 2, 'pēng'], ['七月亨葵及菽', 2, 'pēng'], ['或剥或亨', 3, 'pēng'], ['采之亨之', 2, 'pēng'], ['阳德方亨', 3, 'hēng'],
    ['维足伎伎', 2, 'qí'], ['维足伎伎', 3, 'qí'], ['犹众工之各有执伎以食力也', 7, 'jì'],
    ['八月剥枣', 2, 'pū'], ['或剥或亨', 1, 'bō'], ['是剥是菹', 1, 'bō'],
    // 摽 biào, 柑 qián in 柑马, 柚 zhóu in 杼柚, 桡 náo for bending
    ['摽有梅', 0, 'biào'], ['寤辟有摽', 3, 'biào'], ['于卒也，摽使者出诸大门之外', 4, 'biāo'], ['围者柑马而秣之', 2, 'qián'], ['善藏柑', 2, 'gān'],
    ['杼柚其空', 1, 'zhóu'], ['杂橘柚以为囿兮', 2, 'yòu'], ['师徒桡败', 2, 'náo'], ['栋桡屋坏', 1, 'náo'], ['曾系兰桡', 3, 'ráo'],
    // 氓 méng, 簿 bù, 荠 jì at every place; 牟 móu except 中牟; 覃 tán, yǎn in 覃耜
    ['愿受一廛而为氓', 6, 'méng'], ['氓之蚩蚩', 0, 'méng'], ['孔子先簿正祭器', 3, 'bù'], ['其甘如荠', 3, 'jì'],
    ['贻我来牟', 3, 'móu'], ['侵牟万民', 1, 'móu'], ['佛肸以中牟畔', 4, 'mù'],
    ['葛之覃兮', 2, 'tán'], ['实覃实𬣙', 1, 'tán'], ['以我覃耜', 2, 'yǎn'],
    // 莞 guān for the rush mat, guǎn for the pipe, wǎn in 莞尔; 苴 chá for floating and dead grass, jū for hemp seed
    ['下莞上簟', 1, 'guān'], ['磬莞将将', 1, 'guǎn'], ['夫子莞尔而笑', 2, 'wǎn'], ['如彼栖苴', 3, 'chá'], ['草苴比而不芳', 1, 'chá'], ['九月叔苴', 3, 'jū'],
    // 菑 zāi for 灾, zī for new fields; 肺肺 pèi beside 肺肝; 腊 xī for drying meat, là for the feast
    ['安其危而利其菑', 6, 'zāi'], ['无菑无害', 1, 'zāi'], ['呈此菑亩', 2, 'zī'], ['其叶肺肺', 2, 'pèi'], ['其叶肺肺', 3, 'pèi'], ['如见其肺肝然', 3, 'fèi'],
    ['然得而腊之以为饵', 3, 'xī'], ['岁时伏腊', 3, 'là'], ['虞不腊矣', 2, 'là'],
    // 闷 mèn, 劲 jìng, 扳 pān, 睆 huǎn at every place; 偲偲 sī beside 美且偲 cāi; 嶷 nì in 克岐克嶷
    ['中闷瞀之忳忳', 1, 'mèn'], ['良将劲弩守要害之处', 2, 'jìng'], ['往者不可扳援兮', 4, 'pān'], ['有睆其实', 1, 'huǎn'],
    ['切切偲偲', 2, 'sī'], ['切切偲偲', 3, 'sī'], ['其人美且偲', 4, 'cāi'], ['克岐克嶷', 3, 'nì'], ['九嶷缤兮并迎', 1, 'yí'],
    // 掺 shǎn in 掺执, shān in 掺掺, càn in 渔阳掺; 祇 zhǐ for 只, qí for the spirits; 絜 xié for measuring
    ['掺执子之袪兮', 0, 'shǎn'], ['掺掺女手', 0, 'shān'], ['掺掺女手', 1, 'shān'], ['忽然更作渔阳掺', 6, 'càn'],
    ['祇自尘兮', 0, 'zhǐ'], ['无思百忧，祇自疧兮', 5, 'zhǐ'], ['上下神祇', 3, 'qí'], ['君子有絜矩之道也', 3, 'xié'], ['度长絜大', 2, 'xié'], ['絜尔牛羊', 0, 'jié'],
    // the Odes: 惔 tán, 愒 qì, 拚 fān in 拚飞 and pàn in the lyrics, 椅 yī, 氐 dǐ beside 氐羌 dī, 濊 huò, 疐 zhì, 痒 yáng
    ['忧心如惔', 3, 'tán'], ['汔可小愒', 3, 'qì'], ['拚飞维鸟', 0, 'fān'], ['拚今生', 0, 'pàn'], ['椅桐梓漆', 0, 'yī'], ['其桐其椅', 3, 'yī'],
    ['维周之氐', 3, 'dǐ'], ['自彼氐羌', 2, 'dī'], ['施罛濊濊', 2, 'huò'], ['载疐其尾', 1, 'zhì'], ['癙忧以痒', 3, 'yáng'], ['稼穑卒痒', 3, 'yáng'],
    // 裯 chóu, 蹲蹲 cún, 軧 qí, 雚 huán, 鞞 bǐng, 饎 chì, 串 guàn, 倭 wēi, 偈 jié, 呱 gū, 哆 chǐ, 妯 chōu, 尨 máng
    ['抱衾与裯', 3, 'chóu'], ['蹲蹲舞我', 0, 'cún'], ['蹲蹲舞我', 1, 'cún'], ['约軧错衡', 1, 'qí'], ['莆雚是营', 1, 'huán'], ['鞞琫容刀', 0, 'bǐng'], ['吉蠲为饎', 3, 'chì'],
    ['串夷载路', 0, 'guàn'], ['周道倭迟', 2, 'wēi'], ['匪车偈兮', 2, 'jié'], ['后稷呱矣', 2, 'gū'], ['哆兮侈兮', 0, 'chǐ'], ['忧心且妯', 3, 'chōu'], ['无使尨也吠', 2, 'máng'],
    // 殿屎 diàn xī; 嶞 duò, 扡 chǐ, 拆 chè (= 坼); 泌 bì in 泌之洋洋, mì for the name 李泌
    ['民之方殿屎', 3, 'diàn'], ['民之方殿屎', 4, 'xī'], ['嶞山乔岳', 0, 'duò'], ['析薪扡矣', 2, 'chǐ'], ['不拆不副', 1, 'chè'], ['泌之洋洋', 0, 'bì'], ['泌七岁', 0, 'mì'],
    // the Chu Ci: 枹 fú, 汋约 chuò, 眙 chì beside 盱眙 yí, 臑 ér, 菟 tù, 鄣 zhàng, 靓 jìng, 骀 tái, 崴 wēi, 揳 jiá
    ['扬枹兮拊鼓', 1, 'fú'], ['外承欢之汋约兮', 4, 'chuò'], ['揽涕而𥩟眙', 4, 'chì'], ['夕次盱眙县', 3, 'yí'], ['臑若芳些', 0, 'ér'], ['而顾菟在腹', 2, 'tù'],
    ['妒被离而鄣之', 4, 'zhàng'], ['靓杪秋之遥夜兮', 0, 'jìng'], ['策驽骀而取路', 2, 'tái'], ['轸石崴嵬', 2, 'wēi'], ['揳梓瑟些', 0, 'jiá'],
    // Mencius and the Analects: 慊 qiàn for regret beside qiè for content; 瞑眩 miàn; 哄 hòng; 嘬 chuài; 侗 tóng
    ['吾何慊乎哉', 2, 'qiàn'], ['行有不慊于心', 3, 'qiè'], ['若药不瞑眩', 3, 'miàn'], ['然后得瞑些', 3, 'mián'], ['邹与鲁哄', 3, 'hòng'], ['蝇蚋姑嘬之', 3, 'chuài'], ['侗而不愿', 0, 'tóng'],
    // prose and lyrics: 殴 qū for 驱, 泷冈 shuāng, 礛磻 bō beside 磻溪 pán, 象箾 shuò beside 韶箾 xiāo, 臊 sāo, 队 zhuì for 坠
    ['或殴之以法令', 1, 'qū'], ['卜吉于泷冈', 3, 'shuāng'], ['被礛磻', 2, 'bō'], ['磻溪伊尹', 0, 'pán'], ['见舞《象箾》', 4, 'shuò'], ['见舞《韶箾》', 4, 'xiāo'], ['腥臊并御', 1, 'sāo'],
    ['霜露所队', 3, 'zhuì'], ['遨头小簇行春队', 6, 'duì'], ['豁然开朗', 0, 'huò'], ['头童齿豁', 3, 'huō'], ['夜半不嗛', 3, 'qiè'], ['婉娩流年', 1, 'wǎn'],
    ['拌分钿', 0, 'pān'], ['在灯前攲枕', 3, 'qī'], ['鹍鸡啁哳而悲鸣', 2, 'zhāo'], ['匪车嘌兮', 2, 'piāo'], ['随劄记', 1, 'zhá'],
  ];
  for (const [text, at, reading] of cases) assert.equal(engine.readingsOf(text)[at].reading, reading, text);
});

test('a character the pinyin library cannot read takes the Unicode Han database reading, a rule still over it', () => {
  // 𫛣 has no reading of its own there, its Traditional form 鴥 has yù; 𫚈 has its own xù;
  // 𪩷 has none at all; the library reads 彼, 学 and 风 itself.
  assert.deepEqual(unlistedReadings([{ text: '𫛣彼晨风，学𫚈𫛣。' }, { text: '檀车𪩷𪩷' }]), { 𫛣: 'yù', 𫚈: 'xù' });
  const engine = createReadingsEngine(pinyinLibrary, {
    phrases: {},
    rules: [{ id: 'a', char: '𫗦', reading: 'bū', before: '', after: '' }],
    unlisted: { 𫛣: 'yù', 𫗦: 'bù' },
  });
  const cases = [
    ['𫛣彼飞隼', ['yù', 'bǐ', 'fēi', 'sǔn'], ['default', 'default', 'default', 'default']],
    // A rule on a character of two code units applies at each place and the search ends.
    ['徒𫗦啜，𫗦其糟', ['tú', 'bū', 'chuò', null, 'bū', 'qí', 'zāo'], ['default', 'rule', 'default', null, 'rule', 'default', 'default']],
    ['𪩷', [null], [null]],
  ];
  for (const [text, readings, kinds] of cases) {
    const got = engine.readingsOf(text);
    assert.deepEqual(got.map((e) => e.reading), readings, text);
    assert.deepEqual(got.map((e) => e.why && e.why.kind), kinds, text);
  }
  // Over the whole course no Han character is left without a reading.
  const contentDir = join(siteSource, 'content');
  const course = createReadingsEngine(pinyinLibrary, readData(contentDir));
  const unread = new Set();
  for (const line of readCourseLines(contentDir)) {
    for (const e of course.readingsOf(line.text)) if (/\p{Script=Han}/u.test(e.text) && !e.reading) unread.add(e.text);
  }
  assert.deepEqual([...unread], []);
});

test('the course rules, places flagged by the glossary review: where each applies and where it must not', () => {
  const engine = createReadingsEngine(pinyinLibrary, readData(join(siteSource, 'content')));
  const cases = [
    // [text, character index, reading]
    ['盖征招角招是也', 1, 'zhǐ'], ['盖征招角招是也', 2, 'sháo'], ['盖征招角招是也', 4, 'sháo'], ['弹角而角动', 1, 'jué'], ['非亲角材而臣之也', 2, 'jué'], ['招虞人以旌', 0, 'zhāo'], ['第六天：招魂', 4, 'zhāo'], ['东面而征，西夷怨', 3, 'zhēng'],
    ['时日害丧？', 2, 'hé'], ['害浣害否', 0, 'hé'], ['斯害也已', 1, 'hài'],
    ['季氏使闵子骞为费宰', 7, 'bì'], ['公山弗扰以费畔', 5, 'bì'], ['今夫颛臾固而近于费', 8, 'bì'], ['费惠公曰', 0, 'bì'], ['君子惠而不费', 5, 'fèi'], ['侍郎郭攸之、费祎', 6, 'fèi'],
    ['秋阳以暴之', 3, 'pù'], ['暴之于民而民受之', 0, 'pù'], ['不敢暴露', 2, 'pù'], ['暴其民甚', 0, 'bào'], ['终风且暴', 3, 'bào'],
    ['厌厌夜饮', 0, 'yān'], ['厌厌夜饮', 1, 'yān'], ['学而不厌', 3, 'yàn'],
    ['民之方殿屎', 4, 'xī'],
    ['𫍙𫍙之声音颜色', 0, 'yí'], ['𫍙𫍙之声音颜色', 1, 'yí'], ['或𫍙谩而不疑', 1, 'dàn'], ['徒𫗦啜也', 1, 'bū'], ['何不𫗦其糟而歠其醨', 2, 'bū'], ['索胡绳之𫄥𫄥', 4, 'xǐ'], ['索胡绳之𫄥𫄥', 5, 'xǐ'], ['绋𫄥维之', 1, 'lí'], ['𫛣彼晨风', 0, 'yù'], ['䯄骊是骖', 0, 'guā'], ['其鱼鲂𫚈', 3, 'xù'], ['檀车𪩷𪩷', 2, 'chǎn'], ['羿焉𪪼日？', 2, 'bì'], ['揽涕而𥩟眙', 3, 'zhù'], ['有观溺于水而𦶟于火者', 6, 'ruò'],
    ['溪谷崭岩兮水曾波', 2, 'chán'], ['崭然见头角', 0, 'zhǎn'], ['有捄棘匕', 1, 'qiú'], ['捄之陾陾', 0, 'jū'], ['身服义而未沫', 5, 'mèi'], ['口角流沫右手胝', 3, 'mò'], ['霜皮溜雨四十围', 2, 'liù'], ['酒涵花影红光溜', 6, 'liū'], ['轻煖不足于体与', 1, 'nuǎn'], ['磨而不磷', 3, 'lìn'], ['钉头磷磷', 2, 'lín'], ['六月莎鸡振羽', 2, 'shā'], ['裸将于京', 0, 'guàn'], ['虽袒裼裸裎于我侧', 3, 'luǒ'], ['顷筐塈之', 2, 'xì'], ['或舂或揄', 3, 'yóu'], ['揄扬涤荡', 0, 'yú'], ['小帖金泥', 1, 'tiě'], ['安置妥帖平不颇', 3, 'tiē'], ['迸诸四夷', 0, 'bǐng'], ['银瓶乍破水浆迸', 6, 'bèng'], ['蛜蚗兮噍噍', 3, 'jiāo'], ['瓜瓞唪唪', 2, 'běng'], ['鯈忽焉在？', 0, 'shū'], ['将悉敝赋以待于鯈', 7, 'tiáo'],
    ['销愁斗几千', 2, 'dǒu'], ['戒之在斗', 3, 'dòu'], ['心淹留兮恫慌忽', 4, 'tōng'], ['六月莎鸡振羽', 2, 'shā'], ['弹角而角动', 1, 'jué'], ['非亲角材而臣之也', 2, 'jué'], ['犁牛之子骍且角', 6, 'jiǎo'],
  ];
  for (const [text, at, reading] of cases) assert.equal(engine.readingsOf(text)[at].reading, reading, `${text} ${at}`);
// Places the glossary's review found read wrongly, with places of the same characters
// that keep the other reading.
});

test('the course rules, more places flagged by the glossary review: where each applies and where it must not', () => {
  const engine = createReadingsEngine(pinyinLibrary, readData(join(siteSource, 'content')));
  const cases = [
    // [text, character index, reading]
    ['琵琶声停欲语迟', 1, 'pá'], ['犹抱琵琶半遮面', 3, 'pá'],
    ['气息奄奄', 2, 'yǎn'], ['气息奄奄', 3, 'yǎn'], ['奄有四方', 0, 'yǎn'],
    ['抵掌而谈', 0, 'zhǐ'], ['家书抵万金', 2, 'dǐ'], ['大抵贤圣发愤之所为作', 1, 'dǐ'],
    ['蜂蛾微命', 1, 'yǐ'], ['淡扫蛾眉朝至尊', 2, 'é'],
    ['聊仿佯而逍遥兮', 1, 'páng'], ['仿佛若有光', 0, 'fǎng'],
    ['挚、咎繇而能调', 2, 'gāo'], ['其在唐、虞，咎陶、禹', 6, 'gāo'], ['自咎、夔至房、魏', 1, 'gāo'], ['既往不咎', 3, 'jiù'], ['晁无咎', 2, 'jiù'],
    ['高宗谅阴', 2, 'liáng'], ['高宗谅阴', 3, 'ān'], ['友直、友谅', 4, 'liàng'], ['相其阴阳', 2, 'yīn'],
    ['鲁人猎较', 3, 'jué'], ['猗重较兮', 2, 'jué'], ['此其大较也', 3, 'jiào'], ['莫把真心空计较', 6, 'jiào'],
    ['止或尼之', 2, 'nì'], ['教尼不行', 1, 'nì'], ['仲尼焉学', 1, 'ní'],
    ['胜殷遏刘，耆定尔功', 5, 'zhǐ'], ['俾尔耆而艾', 2, 'qí'], ['乃属其耆老而告之曰', 3, 'qí'],
    ['我心苑结', 2, 'yùn'], ['蒙伐有苑', 3, 'yuàn'], ['长乐宫连上苑春', 5, 'yuàn'],
    ['北流活活', 2, 'guō'], ['北流活活', 3, 'guō'], ['不我活兮', 2, 'huó'],
    ['厘尔女士', 0, 'lài'], ['厘尔圭瓒', 0, 'lài'], ['魏安厘王使将军晋鄙救赵', 2, 'xī'], ['王厘尔成', 1, 'lí'], ['失之毫厘', 3, 'lí'],
    ['《小弁》，小人之诗也', 2, 'pán'], ['弁彼鸴斯', 0, 'pán'], ['会弁如星', 1, 'biàn'], ['侧弁之俄', 1, 'biàn'],
    ['敦弓既句', 3, 'gōu'], ['吾将过乎句芒', 4, 'gōu'], ['公伐邾，取须句。', 6, 'qú'], ['向来吟秀句', 4, 'jù'],
    ['乘马在厩，摧之秣之', 5, 'cuò'], ['秣之摧之', 2, 'cuò'], ['室人交遍摧我', 4, 'cuī'],
    ['舒而脱脱兮', 2, 'tuì'], ['舒而脱脱兮', 3, 'tuì'], ['不脱蓑衣卧月明', 1, 'tuō'],
    ['和乐且湛', 3, 'dān'], ['或湛乐饮酒', 1, 'dān'], ['子孙其湛。其湛曰乐', 3, 'dān'], ['子孙其湛。其湛曰乐', 6, 'dān'], ['荒湛于酒', 1, 'dān'], ['荆轲湛七族', 2, 'chén'], ['湛湛露斯', 0, 'zhàn'], ['湛湛露斯', 1, 'zhàn'],
  ];
  for (const [text, at, reading] of cases) assert.equal(engine.readingsOf(text)[at].reading, reading, text);
});

test('the course rules, review of the less frequent characters: where each applies and where it must not', () => {
  const engine = createReadingsEngine(pinyinLibrary, readData(join(siteSource, 'content')));
  const cases = [
    // [text, character index, reading]
    ['邦无道则可卷而怀之', 5, 'juǎn'], ['采采卷耳', 2, 'juǎn'], ['有卷者阿', 1, 'quán'], ['硕大且卷', 3, 'quán'], ['漫卷诗书喜欲狂', 1, 'juǎn'], ['纤云四卷天无河', 3, 'juǎn'],
    ['腹中贮书一万卷', 6, 'juàn'], ['手执《周易》一卷', 7, 'juàn'], ['开卷了然', 1, 'juàn'], ['积成卷轴', 2, 'juàn'], ['《古文观止·卷四·战国文》', 6, 'juàn'],
    ['比干何逆，而抑沈之', 7, 'chén'], ['暮霭沈沈楚天阔', 3, 'chén'], ['沈同以其私问曰', 0, 'shěn'], ['沈佺期', 0, 'shěn'], ['沈郎旧日', 0, 'shěn'],
    ['舜往于田，号泣于旻天', 5, 'háo'], ['阴风怒号', 3, 'háo'], ['谁之永号？', 3, 'háo'], ['先生之号则不可', 3, 'hào'], ['号令三嬗', 0, 'hào'], ['因以为号焉', 3, 'hào'],
    ['参乎！吾道一以贯之', 0, 'shēn'], ['柴也愚，参也鲁', 4, 'shēn'], ['得如曾参', 3, 'shēn'], ['举曹参以自代', 2, 'shēn'], ['可以与天地参矣', 5, 'cān'], ['长史、参军', 3, 'cān'], ['参差荇菜', 0, 'cēn'],
    ['也知芳思难禁', 5, 'jīn'], ['泽梁无禁', 3, 'jìn'], ['春风不解禁杨花', 4, 'jìn'],
    ['委蛇委蛇', 0, 'wēi'], ['委蛇委蛇', 1, 'yí'], ['委蛇委蛇', 2, 'wēi'], ['委蛇委蛇', 3, 'yí'], ['委委佗佗', 1, 'wēi'], ['委而去之', 0, 'wěi'], ['花钿委地无人收', 2, 'wěi'],
    ['蛇蛇硕言', 0, 'yí'], ['蛇蛇硕言', 1, 'yí'], ['维虺维蛇', 3, 'shé'], ['膝语蛇行', 2, 'shé'],
    ['谨权量，审法度', 2, 'liàng'], ['光武之量，包乎天地之外', 3, 'liàng'], ['贾生志大而量小', 5, 'liàng'], ['量敌而后进', 0, 'liáng'], ['为我度量掘臼科', 3, 'liáng'], ['海水不可斗量', 5, 'liáng'], ['比权量力', 2, 'liàng'],
    ['尊五美，屏四恶', 4, 'bǐng'], ['秦王屏左右', 2, 'bǐng'], ['作之屏之', 2, 'bǐng'], ['万邦之屏', 3, 'píng'], ['银烛秋光冷画屏', 6, 'píng'],
    ['以责赐诸民', 1, 'zhài'], ['则仆偿前辱之责', 6, 'zhài'], ['吾请为君责而归之', 4, 'zé'], ['躬自厚而薄责于人', 5, 'zé'],
    ['葛藟累之', 2, 'léi'], ['两释累囚', 2, 'léi'], ['独不见夫累累乎旷野与荒城', 5, 'léi'], ['积善累功数十年', 2, 'lěi'], ['家累千金', 1, 'lěi'], ['无累后人', 1, 'lèi'], ['毋以是为我累', 5, 'lèi'],
    ['应田县鼓', 2, 'xuán'], ['天下之势方倒县', 6, 'xuán'], ['夕余至乎县圃', 4, 'xuán'], ['尽郡县之以属燕', 2, 'xiàn'], ['县官急索租', 0, 'xiàn'],
    ['许子必种粟而后食乎', 3, 'zhòng'], ['种树郭橐驼传', 0, 'zhòng'], ['民之所种，生于地', 3, 'zhòng'], ['诞降嘉种', 3, 'zhǒng'], ['大夫种乃献谋曰', 2, 'zhǒng'], ['种种恼人天气', 0, 'zhǒng'],
    ['公侯好仇', 3, 'qiú'], ['执我仇仇', 3, 'qiú'], ['与子同仇', 3, 'chóu'], ['葛伯仇饷', 2, 'chóu'],
    ['民鲜久矣', 1, 'xiǎn'], ['终鲜兄弟', 1, 'xiǎn'], ['原小则鲜。', 3, 'xiǎn'], ['及封朝鲜', 3, 'xiǎn'], ['芳草鲜美', 2, 'xiān'], ['炰鳖鲜鱼', 2, 'xiān'], ['钓于水，鲜可食', 4, 'xiān'],
    ['春省耕而补不足', 1, 'xǐng'], ['帝省其山', 1, 'xǐng'], ['有恨无人省。', 4, 'xǐng'], ['吾往河阳省坟墓', 4, 'xǐng'], ['省刑罚，薄税敛', 0, 'shěng'], ['春宿左省', 3, 'shěng'], ['省事俭用', 0, 'shěng'],
    ['君赐生，必畜之', 5, 'xù'], ['畜马乘', 0, 'xù'], ['不我能畜', 3, 'xù'], ['以畜积多而备先具也', 1, 'xù'], ['鸡豚狗彘之畜', 5, 'chù'], ['此六畜，人所饲', 2, 'chù'], ['谓其畜之硕大蕃滋也', 2, 'chù'],
    ['吴王夫差败越于夫椒', 3, 'chāi'], ['谷旦于差', 3, 'chāi'], ['景差之徒', 1, 'cuō'], ['爱无差等', 2, 'cī'], ['则长幼有差而民不诬矣', 4, 'cī'], ['称轻重而不差', 5, 'chā'], ['差之毫厘', 0, 'chā'], ['参差荇菜', 1, 'cī'], ['待到明年差不多', 4, 'chà'],
    ['何用郁陶', 3, 'yáo'], ['咎陶、禹', 1, 'yáo'], ['陶渊明', 0, 'táo'], ['不为厉陶冶', 3, 'táo'],
    ['考槃在阿', 3, 'ē'], ['隰桑有阿', 3, 'ē'], ['遥弃太阿', 3, 'ē'], ['瑶池阿母绮窗开', 2, 'ā'], ['弟走从军阿姨死', 4, 'ā'],
    ['惄如调饥', 2, 'zhōu'], ['古调虽自爱', 1, 'diào'], ['贾生才调更无伦', 3, 'diào'], ['可以调素琴', 2, 'tiáo'], ['弓矢既调', 3, 'tiáo'],
    ['丘何为是栖栖者与', 4, 'xī'], ['丘何为是栖栖者与', 5, 'xī'], ['月皎惊乌栖不定', 4, 'qī'],
    ['削屡冯冯', 2, 'píng'], ['康回冯怒', 2, 'píng'], ['愿舒志而抽冯兮', 5, 'píng'], ['暴虎冯河', 2, 'píng'], ['齐人有冯谖者', 3, 'féng'], ['冯唐易老', 0, 'féng'],
    ['屈身稽颡', 2, 'qǐ'], ['再拜稽首', 2, 'qǐ'], ['至会稽而且止', 2, 'jī'], ['滑稽多辩', 1, 'jī'],
    ['受福不那', 3, 'nuó'], ['强欲从君无那老', 5, 'nuò'], ['猗与那与', 2, 'nuó'], ['那堪正飘泊', 0, 'nǎ'], ['问渠那得清如许', 2, 'nǎ'], ['无那。', 1, 'nuò'], ['蓦然回首，那人却在', 5, 'nà'],
    ['好从事而亟失时', 4, 'qì'], ['见且犹不得亟，而况得而臣之乎', 5, 'qì'], ['经始勿亟', 3, 'jí'], ['亟其乘屋', 0, 'jí'],
    ['予手拮据', 3, 'jū'], ['东据成皋之险', 1, 'jù'],
    ['薄言捋之', 2, 'luō'],
    ['周监于二代', 1, 'jiàn'], ['椒房阿监青娥老', 3, 'jiàn'], ['周公使管叔监殷', 5, 'jiān'], ['天监在下', 1, 'jiān'],
    ['必以肖同叔子为质', 2, 'xiāo'], ['贤不肖', 2, 'xiào'],
    ['鼓咽咽，醉言舞', 1, 'yuān'], ['鼓咽咽，醉言舞', 2, 'yuān'], ['泉声咽危石', 2, 'yè'], ['幽咽泉流冰下难', 1, 'yè'], ['三咽，然后耳有闻', 1, 'yàn'],
    ['不云自频', 3, 'bīn'], ['国步斯频', 3, 'pín'], ['频年不解兵', 0, 'pín'],
    ['自怨自艾', 3, 'yì'], ['有私淑艾者', 3, 'yì'], ['奄观铚艾', 3, 'yì'], ['夜未艾', 2, 'ài'], ['则慕少艾', 3, 'ài'],
    ['耻躬之不逮也', 4, 'dài'], ['盖当蓼洲周公之被逮', 8, 'dài'],
    ['有澹台灭明者', 1, 'tán'], ['水澹澹兮生烟', 1, 'dàn'],
    ['王事敦我', 2, 'duī'], ['敦彼行苇', 0, 'tuán'], ['敦弓既坚', 0, 'diāo'], ['敦厚以崇礼', 0, 'dūn'],
    ['猗重较兮', 0, 'yǐ'], ['两骖不猗', 3, 'yǐ'], ['猗傩其枝', 0, 'ē'], ['绿竹猗猗', 2, 'yī'], ['猗嗟昌兮', 0, 'yī'],
    ['东得百里奚于宛，迎蹇叔于宋', 6, 'yuān'], ['宛在水中央', 0, 'wǎn'], ['其家宛陵', 2, 'wǎn'],
    ['子曰：“不占而已矣。”', 5, 'zhān'], ['大人占之', 2, 'zhān'], ['欲从灵氛之吉占兮', 6, 'zhān'], ['占断风情向小园', 0, 'zhàn'], ['毋占便宜', 1, 'zhàn'],
    ['王之诸臣皆足以供之', 7, 'gōng'], ['惟将迟暮供多病', 4, 'gōng'],
    ['鲁缪公之时', 1, 'mù'], ['山川相缪', 3, 'liáo'], ['考诸三王而不缪', 6, 'miù'], ['绸缪束薪', 1, 'móu'],
    ['御人以口给', 4, 'jǐ'], ['请给纸墨', 1, 'jǐ'],
    ['使契为司徒', 1, 'xiè'], ['商人禘舜而祖契', 6, 'xiè'], ['死生契阔', 2, 'qì'], ['载券契而行', 2, 'qì'],
    ['聊乐我员', 3, 'yún'], ['员于尔辐', 0, 'yún'], ['不能成方员', 4, 'yuán'], ['拜礼部员外郎', 3, 'yuán'],
    ['蕃衍盈升', 0, 'fán'], ['早实以蕃。', 3, 'fán'], ['四国于蕃', 3, 'fān'], ['徐孺下陈蕃之榻', 4, 'fān'], ['没蕃故人', 1, 'fān'],
    ['申伯番番', 2, 'bō'], ['申伯番番', 3, 'bō'], ['几番风雨', 1, 'fān'],
    ['堕坏名城', 0, 'huī'], ['前有堕珥', 2, 'duò'], ['纷纷堕叶飘香砌', 2, 'duò'],
    ['夹岸数百步', 0, 'jiā'], ['以夹辅周室', 1, 'jiā'],
    ['天之方蹶', 3, 'guì'], ['良士蹶蹶', 3, 'guì'], ['今夫蹶者趋者', 2, 'jué'], ['而身蹶也', 2, 'jué'],
    ['及是时般乐怠敖', 3, 'pán'], ['百般红紫斗芳菲', 1, 'bān'],
    ['瞻卬昊天', 1, 'yǎng'], ['人涉卬否', 2, 'áng'],
    ['先祖之屯蹶否塞以死', 3, 'zhūn'], ['汉军屯在轮台北', 2, 'tún'],
    ['贡者校数岁之中以为常', 2, 'jiào'], ['犯而不校', 3, 'jiào'], ['子产使校人畜之池', 3, 'xiào'],
    ['侍陂陁些', 1, 'pō'], ['彼泽之陂', 3, 'bēi'],
    ['贲然来思', 0, 'bì'], ['贲鼓维镛', 0, 'fén'], ['虎贲三千人', 1, 'bēn'],
    ['右手秉翟', 3, 'dí'], ['杨朱、墨翟之言盈天下', 4, 'dí'], ['翟景、苏厉', 0, 'zhái'],
    ['南至於穆陵', 2, 'yú'], ['於穆不已', 0, 'wū'], ['樊於期', 1, 'wū'],
    ['有菀者柳', 1, 'yù'],
    ['凫鹥在亹', 3, 'mén'], ['亹亹文王', 0, 'wěi'],
    ['今先生学虽勤而不繇其统', 8, 'yóu'], ['命咎繇使听直', 2, 'yáo'], ['省繇赋', 1, 'yáo'],
    ['予友梅圣俞', 4, 'yú'],
    ['臭恶，不食', 0, 'xiù'], ['鼻之于臭也', 3, 'xiù'], ['如恶恶臭', 3, 'xiù'],
    ['恶徼以为知者', 1, 'jiāo'], ['君惠徼福于敝邑之社稷', 2, 'yāo'], ['小人行险以徼幸', 5, 'jiǎo'],
    ['缉缉翩翩', 0, 'qī'], ['缉缉翩翩', 1, 'qī'], ['于缉熙敬止', 1, 'jī'],
    ['耗斁下土', 1, 'dù'], ['服之无斁', 3, 'yì'],
    ['三百赤芾', 3, 'fú'], ['蔽芾甘棠', 1, 'fèi'],
    ['黾勉同心', 0, 'mǐn'], ['中牟畔', 1, 'mù'], ['氓之蚩蚩', 0, 'méng'],
    ['虽袒裼裸裎于我侧', 2, 'xī'], ['载衣之裼', 3, 'tì'],
    ['安其危而利其菑', 6, 'zāi'], ['呈此菑亩', 2, 'zī'],
    ['思援弓缴而射之', 3, 'zhuó'],
    ['谁能亨鱼', 2, 'pēng'], ['阳德方亨', 3, 'hēng'],
    ['祇自尘兮', 0, 'zhǐ'], ['祷尔于上下神祇', 6, 'qí'],
    ['无心插柳柳成荫', 6, 'yīn'], ['饮石泉兮荫松柏', 4, 'yìn'],
    ['手如柔荑', 3, 'tí'], ['世殽乱犹未察', 1, 'xiáo'], ['其殽维何', 1, 'yáo'], ['后稷呱矣', 2, 'gū'], ['送我至剡溪', 3, 'shàn'], ['曾枝剡棘', 2, 'yǎn'],
    ['葛之覃兮', 0, 'gé'], ['汤事葛', 2, 'gé'], ['南阳诸葛庐', 3, 'gě'],
    ['锄耰棘矜', 3, 'qín'], ['不侮矜寡', 2, 'guān'], ['君子矜而不争', 2, 'jīn'],
    ['《诗》云：“於戏前王不忘！”', 7, 'hū'], ['伏戏《驾辩》', 1, 'xī'], ['前言戏之耳', 2, 'xì'],
    ['佛肸召', 0, 'bì'], ['存彷佛而不见兮', 1, 'fǎng'], ['存彷佛而不见兮', 2, 'fú'], ['彷徨兮兰宫', 0, 'páng'], ['夜投佛寺上高阁', 2, 'fó'],
    ['使僮子备官而未之闻耶？', 9, 'yé'], ['春泛若耶溪', 3, 'yē'],
    ['槛外长江空自流', 0, 'jiàn'], ['觱沸槛泉', 2, 'jiàn'], ['大车槛槛', 2, 'kǎn'],
    ['无然泄泄', 2, 'yì'], ['无然泄泄', 3, 'yì'], ['盖言语漏泄', 4, 'xiè'], ['泄柳闭门而不内', 0, 'xiè'],
    ['则身危国削', 4, 'xuē'], ['原泉混混', 2, 'gǔn'], ['原泉混混', 3, 'gǔn'], ['混夷駾矣', 0, 'kūn'], ['世混浊而莫余知兮', 1, 'hùn'],
    ['维虺维蛇', 1, 'huǐ'], ['我马虺𬯎', 2, 'huī'], ['与衣狐貉者立而不耻者', 3, 'hé'], ['子之道，貉道也', 4, 'mò'],
    ['于彼行潦', 3, 'lǎo'], ['潦水尽而寒潭清', 0, 'lǎo'], ['潦倒新停浊酒杯', 0, 'liáo'],
    ['叫嚣乎东西', 1, 'xiāo'], ['人知之，亦嚣嚣', 5, 'áo'],
    ['忧心悄悄', 2, 'qiǎo'], ['翘翘错薪', 0, 'qiáo'], ['临行密密缝', 4, 'féng'], ['瓦缝参差', 1, 'fèng'],
    ['倡优所畜', 0, 'chāng'], ['倡予和女', 0, 'chàng'], ['淮夷来铺', 3, 'pū'],
    ['浅则揭', 2, 'qì'], ['揭竿为旗', 0, 'jiē'], ['昔范蠡不殉会稽之耻', 2, 'lǐ'], ['车错毂兮短兵接', 2, 'gǔ'],
    ['蓼彼萧斯', 0, 'lù'], ['蓼蓼者莪', 1, 'lù'], ['予又集于蓼', 4, 'liǎo'],
    ['刓方以为圜兮', 4, 'yuán'], ['天下圜视而起', 2, 'huán'], ['或𫍙谩而不疑', 2, 'mán'], ['谩惆怅', 0, 'màn'],
    ['瞻彼淇奥', 3, 'yù'], ['与其媚于奥', 4, 'ào'], ['创病皆起', 0, 'chuāng'], ['先帝创业未半', 2, 'chuàng'],
    ['有荷蒉而过孔氏之门者', 1, 'hè'], ['田夫荷锄至', 2, 'hè'], ['映日荷花别样红', 2, 'hé'],
    ['伐木丁丁', 2, 'zhēng'], ['伐木丁丁', 3, 'zhēng'], ['零丁孤苦', 1, 'dīng'],
    ['九月筑场圃', 3, 'cháng'], ['一场愁梦酒醒时', 1, 'cháng'], ['醉卧沙场君莫笑', 3, 'chǎng'], ['过龙场，投宿土苗家', 2, 'chǎng'],
    ['致远恐泥', 3, 'nì'], ['零露泥泥', 2, 'nǐ'], ['零露泥泥', 3, 'nǐ'], ['皭然泥而不滓者也', 2, 'niè'], ['红泥小火炉', 1, 'ní'],
    ['新台有洒', 3, 'cuǐ'], ['愿比死者一洒之', 5, 'xǐ'], ['怅望千秋一洒泪', 5, 'sǎ'],
    ['落日牛羊下，区脱纵横', 6, 'ōu'], ['以区区之宋', 1, 'qū'], ['箕子详狂', 2, 'yáng'], ['博学而详说之', 3, 'xiáng'],
    ['驷介旁旁', 2, 'bēng'], ['驷介旁旁', 3, 'bēng'], ['赤松、王乔皆在旁', 7, 'páng'],
    ['定王使单襄公聘于宋', 3, 'shàn'], ['单于夜遁逃', 0, 'chán'], ['马上单衣寒恻恻', 2, 'dān'],
    ['菲饮食而致孝乎鬼神', 0, 'fěi'], ['采葑采菲', 3, 'fēi'],
    ['长沮、桀溺耦而耕', 1, 'jù'], ['彼汾沮洳', 2, 'jù'], ['猗与漆沮', 3, 'jū'], ['知势则不沮', 4, 'jǔ'],
    ['耆秦人之炙', 0, 'shì'], ['口之于味，有同耆也', 7, 'shì'], ['乃属其耆老而告之曰', 3, 'qí'],
    ['阴雨膏之', 2, 'gào'], ['膏吾车兮秣吾马', 0, 'gào'], ['膏泽下于民', 0, 'gāo'], ['失诸正鹄', 3, 'gǔ'], ['一心以为有鸿鹄将至', 6, 'hú'],
    ['挑兮达兮', 0, 'tāo'], ['孤灯挑尽未成眠', 2, 'tiǎo'], ['轻拢慢捻抹复挑', 6, 'tiǎo'], ['时挑野菜和根煮', 1, 'tiāo'],
    ['反其旄倪', 2, 'mào'], ['见羽旄之美', 2, 'máo'],
    ['彊为善而已矣', 0, 'qiǎng'], ['鹊之彊彊', 2, 'jiāng'], ['弱固不可以敌彊', 6, 'qiáng'],
    ['拜星月慢·尉迟杯', 5, 'yù'], ['为尉于剑浦', 1, 'wèi'], ['价人维藩', 0, 'jiè'], ['则声价十倍', 2, 'jià'],
    ['《宋词三百首》万俟咏', 8, 'qí'], ['原壤夷俟', 3, 'sì'], ['鱼丽于罶', 1, 'lí'], ['丽谯吹罢', 0, 'lí'], ['天生丽质难自弃', 2, 'lì'],
    ['入则无法家拂士', 5, 'bì'], ['行拂乱其所为', 1, 'fú'],
    ['受物之汶汶者乎', 3, 'mén'], ['受物之汶汶者乎', 4, 'mén'], ['则吾必在汶上矣', 4, 'wèn'],
    ['下莞上簟', 1, 'guān'], ['夫子莞尔而笑', 2, 'wǎn'],
    ['其实皆什一也', 3, 'shí'], ['孔子先簿正祭器', 3, 'bù'],
    ['摽有梅', 0, 'biào'], ['寤辟有摽', 3, 'biào'], ['摽使者出诸大门之外', 0, 'biāo'],
    ['以我覃耜', 2, 'yǎn'], ['葛之覃兮', 2, 'tán'], ['其甘如荠', 3, 'jì'],
    ['狂夫瞿瞿', 2, 'jù'], ['狂夫瞿瞿', 3, 'jù'], ['瞿塘滟滪堆', 0, 'qú'],
    ['八月剥枣', 2, 'pū'], ['或剥或亨', 1, 'bō'], ['鸾声哕哕', 2, 'huì'], ['予王之爪士', 3, 'zhǎo'],
    ['左右趣之', 2, 'qū'], ['园日涉以成趣', 5, 'qù'],
    ['载芟载柞', 3, 'zé'], ['析其柞薪', 2, 'zuò'], ['师徒桡败', 2, 'náo'], ['曾系兰桡', 3, 'ráo'],
    ['中闷瞀之忳忳', 1, 'mèn'], ['然得而腊之以为饵', 3, 'xī'], ['岁时伏腊', 3, 'là'],
    ['仰之弥高，钻之弥坚', 5, 'zuān'], ['沽酒市脯', 3, 'fǔ'], ['其志嘐嘐然', 2, 'xiāo'],
    ['君子有絜矩之道也', 3, 'xié'], ['絜尔牛羊', 0, 'jié'], ['趯趯阜螽', 0, 'tì'],
    ['掺执子之袪兮', 0, 'shǎn'], ['掺掺女手', 0, 'shān'], ['掺掺女手', 1, 'shān'], ['忽然更作渔阳掺', 6, 'càn'],
    ['巧趋跄兮', 2, 'qiāng'], ['青莎杂树兮', 1, 'suō'], ['六月莎鸡振羽', 2, 'shā'],
    ['而訾医师以昌阳引年', 1, 'zǐ'], ['功无与让恩不訾', 6, 'zī'], ['往者不可扳援兮', 4, 'pān'], ['山径之蹊', 3, 'xī'],
    ['小桥外、新绿溅溅', 6, 'jiān'], ['感时花溅泪', 3, 'jiàn'],
    ['侗而不愿', 0, 'tóng'], ['裨谌草创之', 0, 'pí'], ['必能裨补阙漏', 2, 'bì'], ['邹与鲁哄', 3, 'hòng'], ['孟子谓蚔鼃曰', 3, 'chí'],
    ['瀹济漯', 2, 'tà'], ['蝇蚋姑嘬之', 3, 'chuài'], ['则眸子瞭焉', 3, 'liǎo'], ['岁十一月徒杠成', 5, 'gāng'], ['沟浍皆盈', 1, 'kuài'],
    ['不揣其本而齐其末', 1, 'chuǎi'], ['紾兄之臂而夺之食', 0, 'zhěn'], ['逾东家墙而搂其处子', 5, 'lōu'], ['心广体胖', 3, 'pán'], ['乐尔妻帑', 3, 'nú'],
    ['无不覆帱', 3, 'dào'], ['罗帱张些', 1, 'chóu'], ['辗转反侧', 0, 'zhǎn'], ['是刈是濩', 3, 'huò'], ['见舞《韶濩》者', 4, 'hù'],
    ['抱衾与裯', 3, 'chóu'], ['无使尨也吠', 2, 'máng'], ['颉之颃之', 0, 'xié'], ['击鼓其镗', 3, 'tāng'], ['玼兮玼兮', 0, 'cǐ'], ['象之揥也', 2, 'tì'],
    ['椅桐梓漆', 0, 'yī'], ['素丝纰之', 2, 'pí'], ['领如蝤蛴', 2, 'qiú'], ['施罛濊濊', 2, 'huò'], ['《诗经·国风·桧风》', 7, 'kuài'], ['桧楫松舟', 0, 'guì'],
    ['跂予望之', 0, 'qǐ'], ['跂彼织女', 0, 'qí'], ['宛在水中坻', 4, 'chí'], ['泌之洋洋', 0, 'bì'], ['可以沤麻', 2, 'òu'], ['佼人懰兮', 2, 'liǔ'],
    ['匪车偈兮', 2, 'jié'], ['忾我寤叹', 0, 'xì'], ['而作之忾也', 3, 'kài'], ['郇伯劳之', 0, 'xún'], ['载疐其尾', 1, 'zhì'], ['周道倭迟', 2, 'wēi'],
    ['酾酒临江', 0, 'shī'], ['酾酒有藇', 3, 'xù'], ['蹲蹲舞我', 0, 'cún'], ['蹲蹲舞我', 1, 'cún'], ['南山有枸', 3, 'jǔ'], ['忧心如惔', 3, 'tán'], ['天方荐瘥', 3, 'cuó'],
    ['维周之氐', 3, 'dǐ'], ['自彼氐羌', 2, 'dī'], ['昊天不佣', 3, 'chōng'], ['令书其佣', 3, 'yōng'], ['析薪扡矣', 2, 'chǐ'], ['不可以簸扬', 3, 'bǒ'],
    ['至于艽野', 2, 'qiú'], ['万寿攸酢', 3, 'zuò'], ['不尚愒焉', 2, 'qì'], ['炮之燔之', 0, 'páo'], ['榛楛济济', 1, 'hù'], ['神罔时恫', 3, 'tōng'], ['心淹留兮恫慌忽', 4, 'tōng'],
    ['筑城伊淢', 3, 'xù'], ['不拆不副', 1, 'chè'], ['鞞琫容刀', 0, 'bǐng'], ['下民卒瘅', 3, 'dàn'], ['阚如虓虎', 0, 'hǎn'],
    ['拚飞维鸟', 0, 'fān'], ['拚今生', 0, 'pàn'], ['其旗茷茷', 2, 'pèi'], ['林木茷骫', 2, 'fá'], ['第五天：生查子', 5, 'zhā'], ['荃不查余之中情兮', 2, 'chá'],
    ['拥群仙、蓬壶阆苑', 6, 'làng'], ['登阆风而绁马', 1, 'láng'], ['求宓妃之所在', 1, 'fú'],
    ['扬枹兮拊鼓', 1, 'fú'], ['而顾菟在腹', 2, 'tù'], ['帝何竺之', 2, 'dǔ'], ['欸秋冬之绪风', 0, 'āi'], ['欸乃一声山水绿', 0, 'ǎi'], ['腥臊并御', 1, 'sāo'],
    ['轸石崴嵬', 2, 'wēi'], ['揽涕而𥩟眙', 4, 'chì'], ['夕次盱眙县', 3, 'yí'], ['隐渂山以清江', 1, 'mín'], ['聊媮娱以淫乐', 1, 'yú'], ['食不媮而为饱兮', 2, 'tōu'],
    ['泬漻兮天高而气清', 0, 'xuè'], ['鹍鸡啁哳而悲鸣', 2, 'zhāo'], ['枝烦挐而交横', 2, 'rú'], ['策驽骀而取路', 2, 'tái'], ['而倔起阡陌之中', 1, 'jué'],
    ['新样靓妆', 2, 'jìng'], ['诶笑狂只', 0, 'xī'], ['不涩嗌只', 2, 'yì'], ['援瓟瓜兮接粮', 1, 'páo'], ['遥看一处攒云树', 4, 'cuán'],
    ['乌鹊惊兮哑哑', 4, 'yā'], ['呕哑嘲哳难为听', 0, 'ōu'], ['呕哑嘲哳难为听', 2, 'zhāo'], ['南岳献嘲', 3, 'cháo'],
    ['见舞《象箾》', 4, 'shuò'], ['我先王不窋', 4, 'zhú'], ['迫则杖戟相橦', 5, 'chōng'], ['汉女输橦布', 3, 'tóng'], ['俯噣白粒', 1, 'zhuó'], ['被礛磻', 2, 'bō'], ['磻溪伊尹', 0, 'pán'],
    ['鲁人投其钥', 4, 'yuè'], ['齐桓公夜半不嗛', 6, 'qiè'], ['以头抢地耳', 2, 'qiāng'], ['聂政之刺韩傀也', 5, 'guī'], ['相国酂侯', 2, 'cuó'], ['且病痱', 2, 'féi'],
    ['仰天椎心而泣血也', 2, 'chuí'], ['豁然开朗', 0, 'huò'], ['头童齿豁', 3, 'huō'], ['叨陪鲤对', 0, 'tāo'], ['夐不见人', 0, 'xiòng'], ['鼎铛玉石', 1, 'chēng'],
    ['病偻，隆然伏行', 1, 'lóu'], ['伛偻提携', 1, 'lǚ'], ['泷冈阡表', 0, 'shuāng'], ['月晕而风', 1, 'yùn'], ['又有若老人咳且笑于山谷中者', 5, 'ké'],
    ['噌吰如钟鼓不绝', 0, 'chēng'], ['焄蒿凄怆', 0, 'xūn'], ['梦游天姥吟留别', 3, 'mǔ'], ['长绳百尺拽碑倒', 4, 'yè'], ['相与烜赫流淳熙', 2, 'xuǎn'], ['糁径杨花铺白毡', 0, 'sǎn'],
    ['威仪棣棣', 2, 'dài'], ['威仪棣棣', 3, 'dài'], ['唐棣之华', 1, 'dì'], ['如彼栖苴', 3, 'chá'], ['补苴罅漏', 1, 'jū'], ['杼柚其空', 1, 'zhóu'], ['斩伐橘柚兮', 3, 'yòu'],
    ['杂申椒与菌桂兮', 4, 'jùn'], ['齐吴榜以击汰', 2, 'bàng'], ['受榜箠', 1, 'péng'], ['金榜题名时', 1, 'bǎng'],
    ['山在虚无缥渺间', 4, 'piāo'], ['翠缥兮为裳', 1, 'piǎo'], ['且倘佯而泛观', 1, 'cháng'], ['倘能转祸为福', 0, 'tǎng'],
    ['良将劲弩守要害之处', 2, 'jìng'], ['烟笼寒水月笼沙', 1, 'lǒng'], ['烟笼寒水月笼沙', 5, 'lǒng'], ['为凤皇作鹑笼兮', 5, 'lóng'],
    ['楼台倒影入池塘', 2, 'dào'], ['枯松倒挂倚绝壁', 2, 'dào'], ['天下之势方倒县', 5, 'dào'], ['回狂澜于既倒', 5, 'dǎo'],
    ['曰：“以追蠡。”', 4, 'duī'], ['追琢其章', 0, 'duī'], ['忽驰骛以追逐兮', 4, 'zhuī'], ['石濑兮浅浅', 3, 'jiān'], ['石濑兮浅浅', 4, 'jiān'],
    ['行人彭彭', 2, 'bāng'], ['行人彭彭', 3, 'bāng'], ['窃比于我老彭', 5, 'péng'], ['夫子之病革矣', 4, 'jí'], ['衽金革', 2, 'gé'],
    ['左挟弹，右摄丸', 2, 'dàn'], ['新沐者必弹冠', 4, 'tán'], ['唐虞禅', 2, 'shàn'], ['非刘禅之庸', 2, 'shàn'], ['曲径通幽处，禅房花木深', 6, 'chán'],
    ['孔填不宁', 1, 'chén'], ['填然鼓之', 0, 'tián'],
    ['侵镐及方，至于泾阳。织文鸟章', 10, 'zhì'], ['许子必织布而后衣乎', 3, 'zhī'],
  ];
  for (const [text, at, reading] of cases) assert.equal(engine.readingsOf(text)[at].reading, reading, `${text} ${at}`);
});

test('the course rules, rarest places flagged by the glossary review: where each applies and where it must not', () => {
  const engine = createReadingsEngine(pinyinLibrary, readData(join(siteSource, 'content')));
  const cases = [
    // [text, character index, reading]
    ['南山有枸，北山有楰', 3, 'jǔ'], ['枸杞', 0, 'gǒu'],
    ['瞻彼旱麓，榛楛济济', 6, 'hù'], ['器不楛', 2, 'kǔ'],
    ['筑城伊淢，作丰伊匹', 3, 'xù'],
    ['瞻彼淇澳，菉竹猗猗', 3, 'yù'], ['澳门', 0, 'ào'],
    ['如何新畲？', 3, 'yú'], ['畲族', 0, 'shē'],
    ['上帝板板，下民卒瘅', 8, 'dàn'], ['瘅疟', 0, 'dān'],
    ['天方荐瘥，丧乱弘多', 3, 'cuó'], ['病瘥', 1, 'chài'],
    ['出宿于泲，饮饯于祢', 8, 'nǐ'], ['祢衡', 0, 'mí'],
    ['龙旗十乘，大糦是承', 6, 'chì'],
    ['有腼面目，视人罔极', 1, 'tiǎn'], ['腼腆', 0, 'miǎn'],
    ['我征徂西，至于艽野', 7, 'qiú'], ['秦艽', 1, 'jiāo'],
    ['思乐泮水，薄采其茆', 8, 'mǎo'], ['茆屋', 0, 'máo'],
    ['伐木许许，酾酒有藇！', 8, 'xù'],
    ['领如蝤蛴，齿如瓠犀', 2, 'qiú'], ['蝤蛑', 0, 'yóu'],
    ['去其螟螣，及其蟊贼', 3, 'tè'], ['螣蛇', 0, 'téng'],
    ['蒙彼绉𫄨，是绁袢也', 7, 'fán'], ['袷袢', 1, 'pàn'],
    ['四国有王，郇伯劳之', 5, 'xún'],
    ['进厥虎臣，阚如虓虎', 5, 'hǎn'], ['阚泽', 0, 'kàn'],
    ['燕燕于飞，颉之颃之', 5, 'xié'], ['仓颉', 1, 'jié'],
    ['盗言孔甘，乱是用餤', 8, 'tán'],
    ['俴驷孔群，厹矛鋈𬭚', 8, 'duì'],
    ['岁十一月徒杠成', 5, 'gāng'], ['杠杆', 0, 'gàng'],
    ['七八月之闲雨集，沟浍皆盈', 9, 'kuài'], ['浍河', 0, 'huì'],
    ['禹疏九河，瀹济漯，而注诸海', 7, 'tà'],
    ['心广体胖，故君子必诚其意', 3, 'pán'], ['胖子', 0, 'pàng'],
    ['此陵所以仰天椎心而泣血也', 6, 'chuí'], ['脊椎', 1, 'zhuī'],
    ['豚栅鸡栖对掩扉', 1, 'zhà'],
    ['鼎铛玉石，金块珠砾', 1, 'chēng'], ['铛铛', 0, 'dāng'],
    ['吾固知其鉏铻而难入', 4, 'jǔ'], ['吾固知其鉏铻而难入', 5, 'yǔ'], ['鉏耰白梃', 0, 'chú'], ['借父耰鉏', 3, 'chú'],
    ['塞轘辕、缑氏之口', 1, 'huán'],
    ['我先王不窋，用失其官', 4, 'zhú'],
    ['焄蒿凄怆，若或见之', 0, 'xūn'],
    ['相与烜赫流淳熙', 2, 'xuǎn'],
    ['奔电兮光晃，凉风兮怆凄', 4, 'huǎng'], ['摇晃', 1, 'huàng'],
    ['‘丘’与‘蓲’之类是也', 5, 'qiū'],
    ['稷维元子，帝何竺之？', 7, 'dǔ'], ['天竺', 1, 'zhú'],
    ['泬漻兮天高而气清', 0, 'xuè'],
    ['冯昆仑以澂雾兮，隐渂山以清江', 9, 'mín'],
    ['青莎杂树兮，薠草靃靡', 8, 'suǐ'],
    ['微霜降而下沦兮，悼芳草之先蘦', 13, 'líng'],
    ['蛜蚗兮噍噍，蝍蛆兮穰穰', 7, 'jū'], ['蛆虫', 0, 'qū'],
    ['望江汉兮濩渃，心紧絭兮伤怀', 5, 'ruò'],
    ['犦牲鸡卜羞我觞', 0, 'bó'],
    ['嵚岑埼𥐟兮，碅磳磈硊', 9, 'wěi'],
    ['长爪踞牙，诶笑狂只', 5, 'xī'], ['诶，你来了', 0, 'ēi'],
    ['楀维师氏。醘妻煽方处', 5, 'yàn'],
    ['则桀之犬可使呔尧', 6, 'fèi'],
    ['吾心安焉伕力易强而有功也', 4, 'fú'],
    ['无我恶兮，不蓵故也！', 6, 'zǎn'], ['无我魗兮，不蓵好也！', 6, 'zǎn'],
    ['踁踁然小人哉', 0, 'kēng'], ['踁踁然小人哉', 1, 'kēng'],
    ['帝谓文王：訽尔仇方', 5, 'xún'], ['违群小兮謑訽', 5, 'gòu'],
    ['蠃秦氏，始兼并', 0, 'yíng'], ['螟蛉有子，蜾蠃负之', 6, 'luǒ'],
    ['《关睢》，乐而不淫', 2, 'jū'], ['暴戾恣睢', 3, 'suī'], ['是睢朝家教学之意', 1, 'wéi'],
    ['祸褔无不自己求之者', 1, 'fú'], ['以褔可喜而祸可悲也', 1, 'fú'],
    ['楚武王侵随，使䓕章求成焉', 7, 'wěi'],
    ['老夫灌灌，小子𫏋𫏋', 7, 'jué'], ['老夫灌灌，小子𫏋𫏋', 8, 'jué'], ['其马𫏋𫏋。其马𫏋𫏋', 2, 'jué'], ['其马𫏋𫏋。其马𫏋𫏋', 8, 'jué'],
    ['羸縢履𫏋，负书担橐', 3, 'juē'],
    ['凤亦不贪𫗪而妄食', 4, 'wèi'],
  ];
  for (const [text, at, reading] of cases) assert.equal(engine.readingsOf(text)[at].reading, reading, `${text} ${at}`);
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

test('the course rules, frequent characters an untuned sample found: where each applies and where it must not', () => {
  const engine = createReadingsEngine(pinyinLibrary, readData(join(siteSource, 'content')));
  const cases = [
    // [text, character index, reading]
    ['食马者不知其能千里而食也', 0, 'sì'], ['食马者不知其能千里而食也', 10, 'sì'], ['一食或尽粟一石', 1, 'shí'], ['是马也，虽有千里之能，食不饱', 11, 'shí'], ['策之不以其道，食之不能尽其材', 7, 'sì'], ['左右以君贱之也，食以草具', 8, 'sì'], ['燕王按剑而怒，食以𫘝𫘨', 7, 'sì'], ['节食以去病，少食以延年', 1, 'shí'], ['晚食以当肉', 1, 'shí'], ['杀鸡为黍而食之', 5, 'sì'], ['非能耕而食之，织而衣之也', 4, 'sì'], ['宋人易子而食之', 5, 'shí'], ['采薇而食之', 3, 'shí'], ['予既烹而食之', 4, 'shí'], ['而食之甚不足者', 1, 'shí'], ['子食于有丧者之侧', 1, 'shí'], ['则子食之乎？', 2, 'sì'], ['且子食志乎？食功乎？', 2, 'sì'], ['其有功于子，可食而食之矣', 7, 'sì'], ['采荼薪樗。食我农夫。', 5, 'sì'], ['皎皎白驹，食我场苗', 5, 'shí'], ['吾赖是以食吾躯', 4, 'sì'], ['上农夫食九人', 3, 'sì'], ['日食人一升，岁衣人一缣', 1, 'sì'], ['此率兽而食人也', 4, 'shí'], ['孟子曰：“食而弗爱，豕交之也', 5, 'sì'], ['食牛，以要秦穆公', 0, 'sì'], ['七十者可以食肉矣', 5, 'shí'], ['有酒食，先生馔', 2, 'sì'], ['唯酒食是议', 2, 'shí'], ['大羹不致，粢食不凿', 6, 'sì'], ['食不厌精，脍不厌细', 0, 'sì'], ['不撤姜食，不多食。', 7, 'shí'], ['肉虽多，不使胜食气', 7, 'sì'], ['食之饮之，君之宗之', 0, 'sì'], ['中心好之，曷饮食之？', 7, 'sì'], ['饮食之人，则人贱之矣', 1, 'shí'], ['谨食之，时而献焉', 1, 'sì'], ['桓公食之而饱', 2, 'shí'], ['孟尝君曰：“食之，比门下之客。”', 6, 'sì'], ['愿寄食门下', 2, 'shí'],
    ['静女其娈，贻我彤管。彤管有炜，说怿女美。', 17, 'rǔ'], ['静女其姝，俟我于城隅', 1, 'nǚ'], ['王欲玉女，是用大谏', 3, 'rǔ'], ['为盖兮，载玉女于后车', 6, 'nǚ'], ['人有土田，女反有之', 5, 'rǔ'], ['咨女殷商。女炰烋于中国', 5, 'rǔ'], ['维女荆楚，居国南乡', 1, 'rǔ'], ['孰求美而释女？', 5, 'rǔ'], ['岂惟是其有女？', 5, 'nǚ'], ['与女沐兮咸池，曦女发兮阳之阿', 1, 'rǔ'], ['与女沐兮咸池，曦女发兮阳之阿', 8, 'rǔ'], ['与女游兮九河', 1, 'rǔ'], ['士与女，方秉𫈉兮', 2, 'nǚ'], ['茑与女萝，施于松柏', 2, 'nǚ'], ['虽无德与女？式歌且舞？', 4, 'rǔ'], ['神之听之，式谷以女。', 8, 'rǔ'], ['或来瞻女，载筐及莒', 3, 'rǔ'], ['五侯九伯，女实征之', 5, 'rǔ'], ['命女三宿，女中宿至', 1, 'rǔ'], ['命女三宿，女中宿至', 5, 'rǔ'], ['吾与女同好弃恶', 2, 'rǔ'], ['晋将伐女。', 3, 'rǔ'], ['与，将执女。', 4, 'rǔ'], ['女执懿筐，遵彼微行', 0, 'nǚ'], ['与女剖分而食之', 1, 'rǔ'], ['往之女家，必敬必戒', 2, 'rǔ'], ['女子之嫁也，母命之', 0, 'nǚ'], ['涕出而女于吴', 3, 'nǜ'], ['子产却楚逆女以兵', 5, 'nǚ'],
    ['亲所好，力为具', 5, 'wèi'], ['文王以民力为台为沼', 5, 'wéi'], ['宸游不为三元夜', 3, 'wèi'], ['请为君复凿二窟', 1, 'wèi'], ['窃以为君市义', 2, 'wèi'], ['乃臣所以为君市义也', 4, 'wèi'], ['所贵于天下之士者，为人排患释难', 9, 'wèi'], ['乃为人仆御', 1, 'wéi'], ['苦恨年年压金线，为他人作嫁衣裳', 8, 'wèi'], ['丈夫生而愿为之有室', 5, 'wèi'], ['原思为之宰', 2, 'wéi'], ['使夫百草为之不芳', 4, 'wèi'], ['先名实者，为人也；后名实者，自为也', 5, 'wèi'], ['先名实者，为人也；后名实者，自为也', 15, 'wèi'], ['子自为之与？', 2, 'wéi'], ['其为人也孝弟', 1, 'wéi'], ['谓其自为也过多，其为人也过少', 9, 'wèi'], ['勇于为人，不自贵重', 2, 'wèi'], ['求士为国，不私于家', 2, 'wèi'], ['为国以礼', 0, 'wéi'], ['天之所以为天也', 4, 'wéi'], ['圣人之所以为圣，愚人之所以为愚', 13, 'wéi'], ['因为诬上，卒从吏议', 1, 'wéi'], ['为此诗者，其知道乎', 0, 'wéi'], ['十月获稻。为此春酒', 5, 'wéi'], ['吾为此惧', 1, 'wèi'], ['殆为此也', 1, 'wèi'], ['陛下谁惮而久不为此？', 7, 'wéi'], ['尔为尔，我为我，虽袒裼裸裎于我侧', 5, 'wéi'], ['杨氏为我，是无君也', 2, 'wèi'], ['吾为尔宰', 1, 'wéi'], ['吾为尔歌，尔听之', 1, 'wèi'], ['子为谁？', 1, 'wéi'], ['细柳新蒲为谁绿？', 4, 'wèi'], ['无为其所不为', 1, 'wéi'], ['为其多闻也', 0, 'wèi'], ['故以为其爱不若燕后', 2, 'wéi'], ['骑劫代将军，为将军久暴露于外', 6, 'wèi'],
    ['岱宗夫如何？齐鲁青未了', 2, 'fú'], ['是故恶夫佞者', 3, 'fú'], ['公曰：“告夫三子。”', 5, 'fú'], ['小子何莫学夫《诗》？', 5, 'fú'], ['食夫稻，衣夫锦', 5, 'fú'], ['来吾道夫先路！', 3, 'fú'], ['又好射夫封狐', 3, 'fú'], ['射夫既同，助我举柴', 1, 'fū'], ['浞又贪夫厥家', 3, 'fú'], ['贪夫徇财，烈士徇名', 1, 'fū'], ['惟我与尔有是夫！', 6, 'fú'], ['而今而后，吾知免夫，小子！', 8, 'fú'], ['谗夫蔼蔼而漫著兮', 1, 'fū'], ['上农夫食九人', 2, 'fū'], ['王独不见夫蜻蛉乎？', 4, 'fú'], ['夫子见南子', 0, 'fū'], ['又安知夫被纵而去也，不意其自归而必获免，所以复来乎?夫意其必来而纵之', 26, 'fú'],
    ['数月之后，时时而间进', 8, 'jiàn'], ['滕，小国也，间于齐楚', 6, 'jiàn'], ['居大国之间而从于强令', 4, 'jiān'], ['间御酒食，则又涕泣', 0, 'jiàn'], ['用齐人反间，疑乐毅', 4, 'jiàn'], ['辛垣衍间入邯郸', 3, 'jiàn'], ['自京金光门出间道归凤翔', 6, 'jiàn'], ['虽然，胡公间世豪杰', 5, 'jiàn'], ['世间行乐亦如此', 1, 'jiān'], ['政不足间也', 3, 'jiàn'], ['二人欢然无所间。', 6, 'jiàn'], ['偷掷春心，花间隔雾遥相见', 6, 'jiān'], ['遂与外人间隔', 4, 'jiàn'], ['禹，吾无间然矣', 4, 'jiàn'], ['花间一壶酒', 1, 'jiān'],
    ['而形貌昳丽。朝服衣冠，窥镜', 6, 'zhāo'], ['吉月，必朝服而朝。', 4, 'cháo'], ['吉月，必朝服而朝。', 7, 'cháo'], ['三代之礼：春朝朝日，秋暮夕月', 6, 'zhāo'], ['三代之礼：春朝朝日，秋暮夕月', 7, 'cháo'], ['在位之中，一朝于襄，而再见于君', 6, 'cháo'], ['一朝之忿，忘其身', 1, 'zhāo'], ['一朝天子一朝臣', 5, 'cháo'], ['如今朝廷虽乏人', 2, 'cháo'], ['絷之维之，以永今朝。', 8, 'zhāo'], ['盖周之时有三朝：库门之外为正朝', 6, 'cháo'], ['未有涓埃答圣朝。', 6, 'cháo'], ['夙兴夜寐，靡有朝矣', 7, 'zhāo'], ['今陈国火朝觌矣', 4, 'zhāo'], ['东都虽信多才士，朝取一人焉，拔其尤', 8, 'zhāo'], ['渭城朝雨浥轻尘', 2, 'zhāo'], ['春江花朝秋月夜', 3, 'zhāo'], ['朝起早 夜眠迟', 0, 'zhāo'], ['银烛朝天紫陌长', 2, 'cháo'],
    ['寒夜客来茶当酒', 5, 'dàng'], ['对酒当歌', 2, 'dāng'], ['晚食以当肉，安步以当车，无罪以当贵', 9, 'dàng'], ['尺箠当猛虎', 2, 'dāng'], ['会计当而已矣', 2, 'dàng'], ['赏罚当只。', 2, 'dàng'], ['虏救死扶伤不给，所杀过当。', 11, 'dàng'], ['以一仪而当汉中地', 4, 'dàng'], ['兵再战，一以当千', 6, 'dāng'], ['山人之亭，适当其缺', 6, 'dāng'], ['设未得其当，虽十易之不为病', 4, 'dàng'], ['名我固当。', 3, 'dàng'], ['缓步当车，无祸当福', 7, 'dàng'],
    ['高山仰止，景行行止', 6, 'háng'], ['高山仰止，景行行止', 7, 'xíng'], ['景行维贤', 1, 'háng'], ['女执懿筐，遵彼微行', 8, 'háng'], ['昔穆王欲肆其心，周行天下', 9, 'xíng'], ['嗟我怀人，置彼周行', 8, 'háng'], ['点点行行，总是凄凉意', 2, 'háng'], ['点点行行，总是凄凉意', 3, 'háng'], ['子路，行行如也', 3, 'hàng'], ['一行白鹭上青天', 1, 'háng'],
    ['之子于归，百两御之', 6, 'liàng'], ['武王之伐殷也，革车三百两，虎贲三千人', 11, 'liàng'], ['葛屦五两，冠緌双止', 3, 'liǎng'], ['积金千两，不如明解经书', 3, 'liǎng'], ['两骖如舞', 0, 'liǎng'],
    ['故虽有名马，祗辱于奴隶人之手', 6, 'zhǐ'], ['虽出随珠和璧，祗怨结而不见德', 7, 'zhǐ'], ['戏罢曾无理曲时，妆成祗是薰香坐', 10, 'zhǐ'], ['《书》曰：‘祗载见瞽瞍，夔夔齐栗', 6, 'zhī'], ['昭假迟迟，上帝是祗', 8, 'zhī'], ['勉其祗植', 2, 'zhī'],
    ['子贡问友，子曰：“忠告而善道之，不可则止', 13, 'dǎo'], ['子曰：“道千乘之国，敬事而信', 4, 'dǎo'], ['第二天：学而篇·道千乘之国', 8, 'dǎo'], ['所谓立之斯立，道之斯行，绥之斯来', 7, 'dǎo'], ['故善者因之，其次利道 之，其次教诲之', 9, 'dǎo'], ['明先王之道以道之，鳏寡孤独废疾者有养也', 6, 'dǎo'], ['明先王之道以道之，鳏寡孤独废疾者有养也', 4, 'dào'], ['则己垂涕泣而道之', 6, 'dào'], ['乐道人之善', 1, 'dào'], ['君子深造之以道，欲其自得之也', 6, 'dào'], ['左史倚相，能道训典', 6, 'dào'],
    ['小人闲居为不善，无所不至，见君子而后厌然', 18, 'yǎn'], ['学而不厌，诲人不倦', 3, 'yàn'], ['栋折榱崩，侨将厌焉', 7, 'yā'], ['则败绩厌覆是惧', 3, 'yā'], ['相看两不厌', 4, 'yàn'],
    ['夫婿轻薄儿，新人美如玉', 0, 'fū'], ['夫唱妇随', 0, 'fū'], ['夫祸患常积于忽微', 0, 'fú'],
    ['古公亶父，来朝走马', 6, 'zhāo'], ['君子来朝，言观其旗', 3, 'cháo'], ['雉之朝雊，尚求其雌', 2, 'zhāo'], ['辇来于秦，朝歌夜弦', 5, 'zhāo'], ['邑号朝歌，墨子回车', 2, 'zhāo'], ['口而诵，心而帷，朝于斯，夕于斯', 8, 'zhāo'], ['诸侯朝于天子曰述职', 2, 'cháo'],
    ['非富天下也，为匹夫匹妇复雠也', 6, 'wèi'], ['而为李陵游说，遂下于理', 1, 'wèi'], ['花径不曾缘客扫，蓬门今始为君开', 12, 'wèi'], ['此圯上老人所为深惜者也', 6, 'wèi'], ['树木犹为人爱惜', 3, 'wéi'], ['今为羌笛出塞声', 1, 'wéi'], ['还家万里梦，为客五更愁', 6, 'wéi'],
  ];
  for (const [text, at, reading] of cases) assert.equal(engine.readingsOf(text)[at].reading, reading, `${text} ${at}`);
});
