// Pinyin for learners: the toolbar button's ruby over the lesson text, kept across pages,
// restarts and the script switch; the classical readings (phrases and rules) read in the
// page, Simplified and Traditional; the pop-over with the reading of a selection; and
// pinyin search.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useSiteBrowser, openPage, pressKey } from './harness.mjs';
import { fileURLToPath } from 'node:url';
import * as pinyinLibrary from 'pinyin-pro';
import { lessons } from './support/course-text.mjs';
import { random, SEED } from './support/search-queries.mjs';
import { readData } from '../../site/pinyin/build_readings.mjs';
import { createReadingsEngine, toneless } from '../../site/pinyin/runtime/readings-engine.js';

const LESSON = '/vellomiratheon/vellomiratheon-01/2696.html';
const NEXT_LESSON = '/vellomiratheon/vellomiratheon-01/2698.html';
const DATA = readData(fileURLToPath(new URL('../../site/content', import.meta.url)));
const READINGS = DATA.phrases;

const site = useSiteBrowser();

// The ruby of the passage as [character, reading] pairs, in document order.
function rubyPairs(page) {
  return page.evaluate(() => [...document.querySelectorAll('.markdown-section .pinyin-ruby ruby')]
    .map((r) => [r.firstChild.nodeValue, r.querySelector('rt').textContent]));
}

async function waitForRuby(page, present) {
  await page.waitForFunction((on) => (document.querySelectorAll('.pinyin-ruby ruby').length > 0) === on, present, { timeout: 15000 });
}

// The readings of `phrase` where it first stands in the passage's ruby.
function readingsOfPhrase(pairs, phrase) {
  const chars = [...phrase];
  for (let i = 0; i + chars.length <= pairs.length; i++) {
    if (chars.every((c, k) => pairs[i + k][0] === c)) return pairs.slice(i, i + chars.length).map((p) => p[1]).join(' ');
  }
  return null;
}

function allReadingsOfPhrase(pairs, phrase) {
  const chars = [...phrase];
  const out = [];
  for (let i = 0; i + chars.length <= pairs.length; i++) {
    if (chars.every((c, k) => pairs[i + k][0] === c)) out.push(pairs.slice(i, i + chars.length).map((p) => p[1]).join(' '));
  }
  return out;
}

const passageText = (page) => page.evaluate(() => [...document.querySelectorAll('.markdown-section h1, .markdown-section h2, .markdown-section p')]
  .map((e) => e.textContent).join('\n'));

test('the button after the script switch shows ruby over the passage and hides it, text unchanged', async () => {
  const page = await openPage(site.browser, LESSON);
  const buttons = await page.evaluate(() => [...document.querySelectorAll('.book-header .btn')].map((b) => ({
    text: b.textContent.trim(), label: b.getAttribute('aria-label'), cls: b.className,
  })));
  const opencc = buttons.findIndex((b) => b.cls.includes('opencc-btn'));
  const pinyin = buttons.findIndex((b) => b.cls.includes('pinyin-btn'));
  assert.ok(opencc >= 0 && pinyin === opencc + 1, JSON.stringify(buttons));
  assert.equal(buttons[pinyin].text, '拼');
  assert.ok(buttons[pinyin].label);

  const before = await passageText(page);
  await page.click('.pinyin-btn');
  await waitForRuby(page, true);
  const pairs = await rubyPairs(page);
  assert.equal(readingsOfPhrase(pairs, '学而时习之'), 'xué ér shí xí zhī');
  // Every Han character of the lesson text, titles included, stands under a reading.
  const bare = await page.evaluate(() => {
    const left = [];
    for (const block of document.querySelectorAll('.markdown-section h1, .markdown-section h2, .markdown-section p')) {
      const walker = document.createTreeWalker(block, NodeFilter.SHOW_TEXT);
      for (let node; (node = walker.nextNode());) {
        if (node.parentNode.closest('ruby, .sa-last-update-time')) continue;
        left.push(...(node.nodeValue.match(/\p{Script=Han}/gu) || []));
      }
    }
    const empty = [...document.querySelectorAll('.markdown-section ruby rt')].filter((rt) => !rt.textContent.trim()).length;
    return { left: left.join(''), empty };
  });
  assert.deepEqual(bare, { left: '', empty: 0 });
  assert.ok(await page.locator('.markdown-section h1 .pinyin-ruby').count() > 0);
  assert.ok(await page.locator('.markdown-section p:not(.has-vivid-cyan-blue-color) .pinyin-ruby').count() > 0);
  assert.equal(await page.evaluate(() => localStorage.getItem('vellomira-pinyin')), 'on');

  await page.click('.pinyin-btn');
  await waitForRuby(page, false);
  assert.equal(await passageText(page), before);
  assert.equal(await page.evaluate(() => localStorage.getItem('vellomira-pinyin')), 'off');
  await page.close();
});

test('the choice holds on the next page and after a restart', async () => {
  let page = await openPage(site.browser, LESSON);
  await page.click('.pinyin-btn');
  await waitForRuby(page, true);
  await page.goto(`http://vellomira.localhost${NEXT_LESSON}`);
  await waitForRuby(page, true);
  await page.close();

  site.browser = await site.browser.restart();
  page = await openPage(site.browser, LESSON);
  await waitForRuby(page, true);
  assert.equal(await page.locator('.pinyin-btn').getAttribute('aria-pressed'), 'true');
  await page.click('.pinyin-btn');
  await waitForRuby(page, false);
  await page.close();
});

test('the button is reached and pressed with the keyboard', async () => {
  const page = await openPage(site.browser, LESSON);
  let reached = false;
  for (let i = 0; i < 60 && !reached; i++) {
    await pressKey(page, 'Tab');
    reached = await page.evaluate(() => document.activeElement && document.activeElement.classList.contains('pinyin-btn'));
  }
  assert.ok(reached, 'Tab reaches the pinyin button');
  await pressKey(page, 'Enter');
  await waitForRuby(page, true);
  await pressKey(page, 'Enter');
  await waitForRuby(page, false);
  await page.close();
});

test('readings sit over the right glyphs in Traditional mode, switched before or after', async () => {
  // Pinyin first, then the script switch.
  let page = await openPage(site.browser, LESSON);
  await page.click('.pinyin-btn');
  await waitForRuby(page, true);
  await page.click('.opencc-btn');
  await page.waitForFunction(() => document.querySelector('.markdown-section h1').textContent.includes('學'), null, { timeout: 30000 });
  assert.equal(readingsOfPhrase(await rubyPairs(page), '學而時習之'), 'xué ér shí xí zhī');
  await page.close();

  // Traditional already on when the page loads; pinyin off, then on.
  page = await openPage(site.browser, LESSON);
  await page.waitForFunction(() => document.querySelector('.markdown-section h1').textContent.includes('學'), null, { timeout: 30000 });
  await waitForRuby(page, true);
  await page.click('.pinyin-btn');
  await waitForRuby(page, false);
  await page.click('.pinyin-btn');
  await waitForRuby(page, true);
  const pairs = await rubyPairs(page);
  assert.equal(readingsOfPhrase(pairs, '學而時習之'), 'xué ér shí xí zhī');
  assert.equal(readingsOfPhrase(pairs, '不亦說乎'), READINGS['不亦说乎']);

  // Back to Simplified and pinyin off for the tests after this one.
  await page.click('.opencc-btn');
  await page.waitForFunction(() => document.querySelector('.markdown-section h1').textContent.includes('学'), null, { timeout: 30000 });
  assert.equal(readingsOfPhrase(await rubyPairs(page), '学而时习之'), 'xué ér shí xí zhī');
  await page.click('.pinyin-btn');
  await waitForRuby(page, false);
  await page.close();
});

test('the classical readings table is read in the passages that hold its phrases, and only there', async () => {
  const course = lessons();
  const page = await site.browser.newPage();
  await openPage(site.browser, LESSON, { page });
  await page.evaluate(() => localStorage.setItem('vellomira-pinyin', 'on'));
  // Each lesson opened once, for all the phrases whose first place it holds.
  const byLesson = new Map();
  for (const [phrase, reading] of Object.entries(READINGS)) {
    const lesson = course.find((l) => l.days.some((d) => d.text.includes(phrase)));
    if (!lesson) continue; // a volume or lesson title: read through the engine below
    if (!byLesson.has(lesson.path)) byLesson.set(lesson.path, []);
    byLesson.get(lesson.path).push([phrase, reading]);
  }
  for (const [path, phrases] of byLesson) {
    await openPage(site.browser, path, { page });
    await waitForRuby(page, true);
    const pairs = await rubyPairs(page);
    // Any of its places: a longer phrase holding it (知者乐 in 知者乐水) reads its own way.
    for (const [phrase, reading] of phrases) {
      assert.ok(allReadingsOfPhrase(pairs, phrase).includes(reading), `${phrase} in ${path}`);
    }
  }
  // The same characters outside those phrases keep their common readings.
  await openPage(site.browser, LESSON, { page });
  await waitForRuby(page, true);
  const pairs = await rubyPairs(page);
  const controls = [['不亦乐乎', 'lè'], ['弟子入则孝', 'dì']];
  for (const [phrase, expected] of controls) {
    const readings = readingsOfPhrase(pairs, phrase);
    assert.ok(readings && readings.split(' ').includes(expected), `${phrase}: ${readings}`);
  }
  await page.evaluate(() => localStorage.setItem('vellomira-pinyin', 'off'));
  await page.close();
});

// Phrases of the course -> the reading of the marked character, one or more for each
// rule and each kind of table entry, with modern defaults that must stay.
const CLASSICAL = [
  // rules
  ['【曾】子曰', 'zēng'], ['【曾】是以为孝乎', 'zēng'], ['尔何【曾】比予于管仲', 'zēng'], ['【曾】孙来止', 'zēng'],
  ['吾日三【省】吾身', 'xǐng'], ['退而【省】其私', 'xǐng'],
  ['巧言令色，【鲜】矣仁', 'xiǎn'],
  ['天下有道则【见】，无道则隐', 'xiàn'],
  ['其为仁之本【与】！', 'yú'], ['求之与，抑与之【与】？', 'yú'],
  ['君子去仁，【恶】乎成名', 'wū'], ['是人之所【恶】也', 'wù'], ['【恶】不仁者', 'wù'],
  ['然而不【王】者，未之有也', 'wàng'], ['【王】天下有三重焉', 'wàng'],
  ['饭疏【食】饮水', 'sì'], ['杀鸡为黍而【食】之', 'sì'],
  ['诲【女】知之乎', 'rǔ'], ['【女】奚不曰', 'rǔ'],
  ['唐·张【说】', 'yuè'], ['子路不【说】', 'yuè'], ['近者【说】，远者来', 'yuè'], ['【说】而不绎', 'yuè'],
  ['游【说】诸侯', 'shuì'], ['【说】大人，则藐之', 'shuì'],
  ['【乐】正子见孟子', 'yuè'], ['王鼓【乐】于此', 'yuè'],
  ['【夫】仁者，己欲立而立人', 'fú'], ['今【夫】水', 'fú'], ['逝者如斯【夫】！', 'fú'],
  ['天生德于【予】', 'yú'], ['吾【语】女', 'yù'], ['薄言【还】归', 'huán'], ['往而不【还】。', 'huán'],
  ['万【乘】之国', 'shèng'], ['五十者可以【衣】帛矣', 'yì'], ['解衣【衣】我', 'yì'], ['【雨】雪霏霏', 'yù'],
  ['以其子【妻】之', 'qì'], ['多见而【识】之', 'zhì'], ['贤者【识】其大者', 'zhì'], ['【叶】公问政', 'shè'],
  ['【朝】辞白帝彩云间', 'zhāo'], ['今【朝】有酒今朝醉', 'zhāo'], ['不【好】犯上', 'hào'],
  ['【燕】王', 'yān'], ['齐人伐【燕】', 'yān'],
  // table entries: a phrase, a name, a reading school editions settle, a phrase inside a longer one
  ['不亦【说】乎', 'yuè'], ['其为人也孝【弟】', 'tì'], ['是【知】也', 'zhì'], ['知者【乐】水', 'yào'],
  ['知者【乐】，仁者寿', 'lè'], ['【单】于', 'chán'], ['【阿】房宫赋', 'ē'], ['鬓毛【衰】', 'cuī'],
  ['【将】进酒', 'qiāng'], ['道千【乘】之国', 'shèng'],
  // modern defaults outside those contexts
  ['不亦【乐】乎', 'lè'], ['【与】朋友交', 'yǔ'], ['【见】贤思齐焉', 'jiàn'], ['【曾】经沧海难为水', 'céng'],
  ['弟子入则孝，出则弟', 'tì'], ['大【夫】', 'fū'], ['树【叶】', 'yè'], ['【朝】廷', 'cháo'],
  // rules over the grammar of the context, and places of the same characters they leave alone
  ['吾十【有】五而志于学', 'yòu'], ['【有】朋自远方来', 'yǒu'], ['女【为】悦己者容', 'wèi'], ['【为】政以德', 'wéi'],
  ['皋【陶】为士', 'yáo'], ['【长】幼有序', 'zhǎng'], ['道阻且【长】', 'cháng'], ['父【没】，观其行', 'mò'],
  ['发而皆【中】节', 'zhòng'], ['【中】心如醉', 'zhōng'], ['吾其【被】发左衽矣', 'pī'], ['【从】者见之', 'zòng'],
  // twelve places checked before any rule was written for them
  ['读时留意句【读】停顿', 'dòu'], ['【属】予作文以记之', 'zhǔ'], ['肉【食】者谋之', 'shí'], ['所以【传】道受业解惑也', 'chuán'],
  ['吾【少】孤', 'shào'], ['【数】罟不入洿池', 'cù'], ['子路【率】尔而对曰', 'shuài'], ['【衣】敝缊袍', 'yì'],
  ['【夫】战，勇气也', 'fú'], ['少【长】咸集', 'zhǎng'], ['任【重】而道远', 'zhòng'],
  // rules from the commentaries' sound glosses, and the classes of 少 and 率, beside places they leave alone
  ['【数】口之家', 'shù'], ['【盖】亦反其本矣', 'hé'], ['【盖】有之矣', 'gài'],
  ['吾【少】也贱', 'shào'], ['君子有三戒：【少】之时', 'shào'], ['野寺来人【少】，云峰隔水深', 'shǎo'],
  ['【率】土之滨', 'shuài'], ['羿不为拙射变其彀【率】', 'lǜ'],
  ['不思【量】，自难忘', 'liáng'], ['直道相思【了】无益', 'liǎo'], ['都待笙歌散【了】', 'le'],
  ['小人之道，【的】然而日亡', 'dì'], ['天下无不是【的】父母', 'de'], ['公伯寮【愬】子路于季孙', 'sù'],
  ['被发缨【冠】而救之', 'guān'], ['义勇【冠】三军', 'guàn'], ['维【参】与昴', 'shēn'], ['维参【与】昴', 'yǔ'],
  ['仲弓问子桑【伯】子', 'bó'], ['【伯】夷、叔齐', 'bó'], ['燕燕于飞，【差】池其羽', 'cī'],
  // classes found by the third sample, each beside a place it must leave alone
  ['【道】之以政', 'dǎo'], ['朝闻【道】，夕死可矣', 'dào'], ['知之者不如【好】之者', 'hào'], ['如好【好】色', 'hǎo'],
  ['【于】嗟鸠兮', 'xū'], ['【于】乎小子', 'wū'], ['【于】是乎有礼', 'yú'], ['处之【期】年', 'jī'],
  ['【行】道迟迟', 'xíng'], ['五【行】之佐', 'xíng'], ['草木【行】列', 'háng'], ['太【行】之阳', 'háng'],
  ['【大】叔完聚', 'tài'], ['秦伯【说】，与郑人盟', 'yuè'], ['【责】毕收乎', 'zhài'], ['【齐】明盛服', 'zhāi'], ['【齐】人伐燕', 'qí'],
];

// The engine's reading of each case's marked character, as the page computes it.
function pageReadings(page, texts) {
  return page.evaluate((all) => window.vellomiraReadings.load().then((engine) => all.map((text) => {
    const at = [...text].indexOf('【');
    const plain = text.replace(/[【】]/g, '');
    return at < 0 ? engine.readingsOf(plain).map((e) => e.reading) : engine.readingsOf(plain)[at].reading;
  })), texts);
}

test('classical readings by phrase and by rule, in Simplified and after the script switch', async () => {
  const page = await openPage(site.browser, LESSON);
  const expected = CLASSICAL.map(([text, reading]) => (text.includes('【') ? reading : null));
  const got = await pageReadings(page, CLASSICAL.map(([text]) => text));
  const wrong = CLASSICAL.filter(([text], i) => expected[i] !== null && got[i] !== expected[i]).map(([text, r]) => `${text}: ${got[CLASSICAL.findIndex((c) => c[0] === text)]} ≠ ${r}`);
  assert.deepEqual(wrong, []);
  // The one case without a mark: the last 弟 only.
  const last = got[CLASSICAL.findIndex(([text]) => text === '弟子入则孝，出则弟')];
  assert.deepEqual([last[0], last.at(-1)], ['dì', 'tì']);
  // Every rule is seen in the page, over the course's text, as the build saw it.
  assert.equal(await page.evaluate(() => fetch('/pinyin/readings.json').then((r) => r.json()).then((d) => d.rules.length)), DATA.rules.length);

  // Traditional glyphs, in the ruby and through the engine.
  await page.click('.pinyin-btn');
  await waitForRuby(page, true);
  await page.click('.opencc-btn');
  await page.waitForFunction(() => document.querySelector('.markdown-section h1').textContent.includes('學'), null, { timeout: 30000 });
  await waitForRuby(page, true);
  const pairs = await rubyPairs(page);
  const inRuby = [['曾子曰', 'zēng zǐ yuē'], ['吾日三省吾身', 'wú rì sān xǐng wú shēn'], ['鮮矣仁', 'xiǎn yǐ rén'], ['其為仁之本與', 'qí wéi rén zhī běn yú'], ['不亦說乎', 'bù yì yuè hū']];
  for (const [phrase, reading] of inRuby) assert.equal(readingsOfPhrase(pairs, phrase), reading, phrase);
  const traditional = ['【葉】公問政', '知者【樂】水', '天下有道則【見】', '【惡】不仁者', '子路不【說】', '吾十【有】五而志於學', '女【為】悅己者容', '【長】幼有序',
    '【數】罟不入洿池', '子路【率】爾而對曰', '吾【少】也賤'];
  assert.deepEqual(await pageReadings(page, traditional), ['shè', 'yào', 'xiàn', 'wù', 'yuè', 'yòu', 'wèi', 'zhǎng', 'cù', 'shuài', 'shào']);

  await page.click('.opencc-btn');
  await page.waitForFunction(() => document.querySelector('.markdown-section h1').textContent.includes('学'), null, { timeout: 30000 });
  await page.click('.pinyin-btn');
  await waitForRuby(page, false);
  await page.close();
});

test('a selection shows its reading in a pop-over, closed by Escape or a click elsewhere', async () => {
  const page = await openPage(site.browser, LESSON);
  // A drag over three characters of the first passage line. The glyphs are measured once
  // web fonts have loaded and the layout has held still for two frames, since a late
  // font swap or reflow would move the text from under the pointer.
  await page.evaluate(() => document.fonts.ready);
  const measure = () => page.evaluate(() => {
    const p = [...document.querySelectorAll('.markdown-section p.has-vivid-cyan-blue-color')].find((e) => e.textContent.includes('有朋自远方来'));
    const node = p.firstChild;
    const at = node.nodeValue.indexOf('有朋自远方来');
    const rect = (i) => {
      const range = document.createRange();
      range.setStart(node, i);
      range.setEnd(node, i + 1);
      return range.getBoundingClientRect();
    };
    const first = rect(at);
    const last = rect(at + 2);
    return { x1: first.left + 1, y: first.top + first.height / 2, x2: last.right - 1 };
  });
  let box = await measure();
  for (let tries = 0; tries < 50; tries++) {
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    const again = await measure();
    if (JSON.stringify(again) === JSON.stringify(box)) break;
    box = again;
  }
  await page.mouse.move(box.x1, box.y);
  await page.mouse.down();
  await page.mouse.move(box.x2, box.y, { steps: 5 });
  await page.mouse.up();
  assert.equal(await page.evaluate(() => window.getSelection().toString()), '有朋自');
  await page.waitForSelector('.pinyin-popover', { timeout: 15000 });
  assert.equal(await page.locator('.pinyin-popover').textContent(), 'yǒu péng zì');

  await pressKey(page, 'Escape');
  assert.equal(await page.locator('.pinyin-popover').count(), 0);

  // A double-click picks a word; its reading shows; a click elsewhere closes it.
  await page.mouse.dblclick(box.x1 + 3, box.y);
  await page.waitForSelector('.pinyin-popover', { timeout: 15000 });
  const selected = await page.evaluate(() => window.getSelection().toString());
  assert.ok(selected.startsWith('有'), selected);
  assert.equal((await page.locator('.pinyin-popover').textContent()).split(' ')[0], 'yǒu');
  await page.click('.markdown-section h1', { position: { x: 2, y: 2 } });
  assert.equal(await page.locator('.pinyin-popover').count(), 0);
  await page.close();
});

// Pinyin queries for passages drawn with a fixed seed: a run of 4 to 6 characters of a
// passage line that only one lesson's passage holds, typed in several ways.
function pinyinQueries(count) {
  const engine = createReadingsEngine(pinyinLibrary, DATA);
  const rand = random(SEED);
  const course = lessons().map((l) => ({
    path: l.path,
    passage: l.days.flatMap((d) => d.text.split('\n')).filter((line) => line.startsWith('{scripture}'))
      .map((line) => line.replace(/^\{scripture\}\s*/, '')).filter((line) => !line.startsWith('诵读经文')),
  }));
  const out = [];
  for (let tries = 0; out.length < count && tries < 10000; tries++) {
    const lesson = course[Math.floor(rand() * course.length)];
    if (!lesson.passage.length) continue;
    const runs = lesson.passage[Math.floor(rand() * lesson.passage.length)].match(/\p{Script=Han}{4,}/gu) || [];
    if (!runs.length) continue;
    const chars = [...runs[Math.floor(rand() * runs.length)]];
    const length = Math.min(chars.length, 4 + Math.floor(rand() * 3));
    const start = Math.floor(rand() * (chars.length - length + 1));
    const phrase = chars.slice(start, start + length).join('');
    if (course.filter((l) => l.passage.some((line) => line.includes(phrase))).length !== 1) continue;
    const marked = engine.readingsOf(phrase).map((e) => e.reading);
    const plain = marked.map(toneless);
    out.push({ phrase, lesson: lesson.path, forms: { marked: marked.join(' '), toneless: plain.join(' '), joined: plain.join(''), initials: plain.map((s) => s[0]).join('') } });
  }
  return out;
}

test('pinyin queries, spelled out or abbreviated, find the lesson whose passage holds them', async () => {
  const page = await openPage(site.browser, '/');
  await page.click('#trigger-search');
  const firstLinks = async (query) => {
    await page.fill('#search .pagefind-ui__search-input', query);
    await page.waitForFunction((q) => {
      const message = document.querySelector('#search .pagefind-ui__message');
      return message && message.textContent.includes(q) && !/(\.\.\.|…)$/.test(message.textContent.trim()) &&
        !document.querySelector('#search .pagefind-ui__loading');
    }, query, { timeout: 15000 });
    return page.evaluate(() => [...document.querySelectorAll('#search .pagefind-ui__result-title a')]
      .filter((a) => !a.closest('.pagefind-ui__result-nested')).map((a) => a.getAttribute('href')));
  };
  // The forms readers type for the first line of the course's first passage.
  const known = ['xue er shi xi zhi', 'xueershixizhi', 'xué ér shí xí zhī', 'xue2 er2 shi2 xi2 zhi1', 'xesxz'];
  for (const query of known) {
    const [first] = await firstLinks(query);
    const lesson = lessons().find((l) => l.path === first);
    assert.ok(lesson && lesson.days.some((d) => d.text.includes('学而时习之')), `${query}: ${first}`);
  }
  const misses = [];
  for (const { phrase, lesson, forms } of pinyinQueries(8)) {
    for (const [form, query] of Object.entries(forms)) {
      const links = await firstLinks(query);
      // First letters are short and shared by many passages: the lesson must be among the first five.
      const ok = form === 'initials' ? links.slice(0, 5).includes(lesson) : links[0] === lesson;
      if (!ok) misses.push(`${phrase} ${form} "${query}": ${links.slice(0, 3).join(' ')}`);
    }
  }
  assert.deepEqual(misses, []);
  // The excerpt marks the passage characters that were found.
  await firstLinks('xue er shi xi zhi');
  assert.ok((await page.locator('#search .pagefind-ui__result').first().locator('mark').allTextContents()).includes('学而时习之'));
  await page.close();
});
