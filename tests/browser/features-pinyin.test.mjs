// Pinyin for learners: the toolbar button's ruby over the passage, kept across pages,
// restarts and the script switch; the classical readings table read in the course's own
// passages; the pop-over with the reading of a selection; and pinyin search.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { useSiteBrowser, openPage, pressKey } from './harness.mjs';
import { pinyin, customPinyin } from 'pinyin-pro';
import { lessons } from './support/course-text.mjs';
import { random, SEED } from './support/search-queries.mjs';
import { parseReadings } from '../../site/pinyin/build_readings.mjs';

const LESSON = '/vellomiratheon/vellomiratheon-01/2696.html';
const NEXT_LESSON = '/vellomiratheon/vellomiratheon-01/2698.html';
const READINGS = parseReadings(readFileSync(new URL('../../site/content/classical-readings.tsv', import.meta.url), 'utf8'));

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
  // Headings and scripture carry ruby; the lesson's own notes do not.
  assert.equal(await page.locator('.markdown-section h2 .pinyin-ruby').count() > 0, true);
  assert.equal(await page.locator('.markdown-section p:not(.has-vivid-cyan-blue-color) .pinyin-ruby').count(), 0);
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
  for (const [phrase, reading] of Object.entries(READINGS)) {
    const lesson = course.find((l) => l.days.some((d) => d.text.split('\n').some((line) => line.startsWith('{scripture}') && line.includes(phrase))));
    assert.ok(lesson, `"${phrase}" stands in a passage of the course`);
    await openPage(site.browser, lesson.path, { page });
    await waitForRuby(page, true);
    assert.equal(readingsOfPhrase(await rubyPairs(page), phrase), reading, `${phrase} in ${lesson.path}`);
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
  customPinyin(READINGS);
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
    const marked = pinyin(phrase, { type: 'array' });
    const plain = pinyin(phrase, { type: 'array', toneType: 'none' });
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
