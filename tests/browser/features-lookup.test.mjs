// Word lookup: a click on a Han character of the text opens a pop-over for its word;
// "[" and "]" step through the words, Escape, a click elsewhere or the same click close it;
// the toolbar button turns it off and on across restarts; links and drags keep their own
// behaviour; the pop-over stays inside the window at any size; Traditional text works.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { useSiteBrowser, openPage, pressKey, countNavigations, siteUrl } from './harness.mjs';

const LESSON = '/vellomiratheon/vellomiratheon-01/2696.html';
const VOLUME = '/vellomiratheon/vellomiratheon-01';

const site = useSiteBrowser();

const settle = (page) => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));

// The centre of the character `at` of the first occurrence of `phrase` in the text blocks,
// brought into view; measured again until the layout holds still (fonts, reflow).
async function characterPoint(page, phrase, at, selector = '.markdown-section h1, .markdown-section h2, .markdown-section p') {
  await page.evaluate(() => document.fonts.ready);
  const measure = () => page.evaluate(([phrase, at, selector]) => {
    const blocks = [...document.querySelectorAll(selector)];
    const block = blocks.find((e) => e.textContent.includes(phrase));
    if (!block) return null;
    const walker = document.createTreeWalker(block, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const i = node.nodeValue.indexOf(phrase);
      if (i < 0) continue;
      const range = document.createRange();
      range.setStart(node, i + at);
      range.setEnd(node, i + at + (node.nodeValue.codePointAt(i + at) > 0xffff ? 2 : 1));
      let rect = range.getBoundingClientRect();
      if (rect.top < 60 || rect.bottom > window.innerHeight - 10) {
        block.scrollIntoView({ block: 'center' });
        rect = range.getBoundingClientRect();
      }
      const x = rect.left + rect.width / 2;
      const y = rect.top + rect.height / 2;
      // Whether a click there reaches the block: the sidebar may still be sliding away.
      const hit = document.elementFromPoint(x, y);
      return { x, y, reachable: !!hit && block.contains(hit) };
    }
    return null;
  }, [phrase, at, selector]);
  let point = await measure();
  for (let tries = 0; tries < 100; tries++) {
    await settle(page);
    const again = await measure();
    if (JSON.stringify(again) === JSON.stringify(point) && point.reachable) break;
    point = again;
  }
  assert.ok(point && point.reachable, `${phrase}: ${JSON.stringify(point)}`);
  return point;
}

async function clickCharacter(page, phrase, at, selector) {
  const point = await characterPoint(page, phrase, at, selector);
  await page.mouse.click(point.x, point.y);
  return point;
}

// What the open pop-over shows, or null once none is open.
function popover(page) {
  return page.evaluate(() => {
    const box = document.querySelector('.lookup-popover');
    if (!box) return null;
    const texts = (sel) => [...box.querySelectorAll(sel)].map((e) => e.textContent);
    const rect = box.getBoundingClientRect();
    return {
      role: box.getAttribute('role'),
      name: box.getAttribute('aria-label'),
      word: box.querySelector('.lookup-word').textContent,
      reading: box.querySelector('.lookup-reading').textContent,
      senses: texts('.lookup-sense-text'),
      course: box.querySelectorAll('.lookup-sense.lookup-course').length,
      firstIsCourse: !!box.querySelector('.lookup-sense:first-child.lookup-course'),
      chars: texts('.lookup-char-text'),
      charReadings: texts('.lookup-char-readings'),
      choices: texts('.lookup-choice'),
      actions: !!box.querySelector('.lookup-actions'),
      rect: { left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom },
      view: { width: document.documentElement.clientWidth, height: document.documentElement.clientHeight },
    };
  });
}

async function waitForWord(page, word) {
  try {
    await page.waitForFunction((w) => {
      const box = document.querySelector('.lookup-popover .lookup-word');
      return box && box.textContent === w;
    }, word, { timeout: 15000 });
  } catch (error) {
    const shown = await popover(page).catch(() => null);
    throw new Error(`${word}: the pop-over shows ${JSON.stringify(shown)}\n${error.message}`);
  }
  return popover(page);
}

async function waitClosed(page) {
  await page.waitForFunction(() => !document.querySelector('.lookup-popover'), null, { timeout: 15000 });
}

test('the toolbar button: "查词", on by default, with the step keys in its tooltip; no data while the page loads', async () => {
  const page = await openPage(site.browser, LESSON);
  const button = page.locator('.book-header .lookup-btn');
  assert.equal((await button.textContent()).trim(), '查词');
  assert.equal(await button.getAttribute('aria-label'), '查词');
  assert.equal(await button.getAttribute('aria-pressed'), 'true');
  assert.match(await button.getAttribute('title'), /\[.*\]/);
  // The dictionary is read ahead once the page has loaded and is idle, never on the way
  // to showing the page.
  // (Features start after the first paint and read ahead in idle moments, which may come
  // after the network has first gone quiet: wait for the dictionary itself.)
  await page.waitForFunction(() => performance.getEntriesByType('resource')
    .some((e) => new URL(e.name).pathname === '/lookup/words.json'), null, { timeout: 30000 });
  const timing = await page.evaluate(() => ({
    loaded: performance.getEntriesByType('navigation')[0].loadEventEnd,
    lookup: performance.getEntriesByType('resource')
      .filter((e) => new URL(e.name).pathname.startsWith('/lookup/'))
      .map((e) => ({ path: new URL(e.name).pathname, start: e.startTime })),
  }));
  assert.ok(timing.lookup.some((e) => e.path === '/lookup/words.json'), JSON.stringify(timing));
  for (const e of timing.lookup) assert.ok(e.start >= timing.loaded, `${e.path} asked before the page loaded: ${JSON.stringify(timing)}`);
  // Reading ahead rehearses a pop-over unseen: once it is done, none is left in the page
  // and the focus has not moved.
  const focused = () => page.evaluate(() => document.activeElement && document.activeElement.outerHTML.slice(0, 80));
  const focusBefore = await focused();
  // (It runs a few idle moments after the data has come; a pop-over left behind stays.)
  await page.waitForTimeout(1500);
  assert.equal(await page.evaluate(() => document.querySelectorAll('.lookup-popover, .lookup-mark').length), 0);
  assert.equal(await focused(), focusBefore);
  await clickCharacter(page, '学而时习之', 0);
  await waitForWord(page, '学');
  await page.close();
});

test('a click on a character shows its word: reading, senses, characters; classical readings and senses first', async () => {
  const page = await openPage(site.browser, LESSON);
  await clickCharacter(page, '学而时习之', 0);
  const learn = await waitForWord(page, '学');
  assert.equal(learn.role, 'dialog');
  assert.equal(learn.name, '查词：学');
  assert.equal(learn.reading, 'xué');
  assert.ok(learn.senses.some((s) => /to learn/.test(s)), learn.senses.join('|'));
  assert.deepEqual(learn.chars, ['学']);
  assert.ok(learn.actions);
  // Closed first, as a reader would: the pop-over of a word with many senses can cover the next line.
  await pressKey(page, 'Escape');
  await waitClosed(page);

  // 说 reads yuè in this phrase and the course's sense comes first.
  await clickCharacter(page, '不亦说乎', 2);
  const delight = await waitForWord(page, '不亦说乎');
  assert.equal(delight.reading, 'bù yì yuè hū');
  assert.ok(delight.firstIsCourse);
  assert.deepEqual(delight.chars, ['不', '亦', '说', '乎']);
  assert.equal(delight.charReadings[2].split(' · ')[0], 'yuè');
  await pressKey(page, 'Escape');
  await waitClosed(page);

  // A character in a shorter and a longer word: the reader steps between them.
  await clickCharacter(page, '道千乘之国', 2);
  const state = await waitForWord(page, '千乘之国');
  assert.equal(state.reading, 'qiān shèng zhī guó');
  assert.equal(state.choices[0], '乘');
  assert.ok(state.choices.includes('千乘之国'), state.choices.join());
  await page.locator('.lookup-choice', { hasText: /^乘$/ }).click();
  const chariot = await waitForWord(page, '乘');
  assert.equal(chariot.reading, 'shèng');
  assert.ok(chariot.firstIsCourse);
  await page.close();
});

test('"[" and "]" step through the words without turning the page; Escape, elsewhere and the same click close', async () => {
  const page = await openPage(site.browser, LESSON);
  await clickCharacter(page, '学而时习之', 0);
  await waitForWord(page, '学');
  const navigations = await countNavigations(page, async () => {
    await pressKey(page, ']');
    await waitForWord(page, '而');
    await pressKey(page, ']');
    await waitForWord(page, '时');
    await pressKey(page, '[');
    await waitForWord(page, '而');
  });
  assert.deepEqual(navigations, []);
  // The pop-over follows: its name is the word's.
  assert.equal((await popover(page)).name, '查词：而');

  await pressKey(page, 'Escape');
  await waitClosed(page);

  // The same click again closes it.
  const point = await clickCharacter(page, '学而时习之', 0);
  await waitForWord(page, '学');
  await page.mouse.click(point.x, point.y);
  await waitClosed(page);

  // A click elsewhere (the header) closes it.
  await clickCharacter(page, '学而时习之', 0);
  await waitForWord(page, '学');
  await page.mouse.click(5, 5);
  await waitClosed(page);
  await page.close();
});

test('the button turns lookup off and on, remembered across a restart', async () => {
  let page = await openPage(site.browser, LESSON);
  await page.click('.lookup-btn');
  assert.equal(await page.locator('.lookup-btn').getAttribute('aria-pressed'), 'false');
  assert.equal(await page.evaluate(() => localStorage.getItem('vellomira-lookup')), 'off');
  await clickCharacter(page, '学而时习之', 0);
  // Nothing opens: the data is not even asked for.
  await settle(page);
  await page.waitForTimeout(300);
  assert.equal(await popover(page), null);
  await page.close();

  site.browser = await site.browser.restart();
  page = await openPage(site.browser, LESSON);
  assert.equal(await page.locator('.lookup-btn').getAttribute('aria-pressed'), 'false');
  await page.click('.lookup-btn');
  assert.equal(await page.evaluate(() => localStorage.getItem('vellomira-lookup')), 'on');
  await clickCharacter(page, '学而时习之', 0);
  await waitForWord(page, '学');
  await page.close();
});

test('links still navigate, and a drag still selects and shows the selection pop-over', async () => {
  let page = await openPage(site.browser, VOLUME);
  const link = page.locator('.markdown-section .catli a').first();
  const href = await link.getAttribute('href');
  await Promise.all([page.waitForURL(siteUrl(href)), link.click()]);
  assert.equal(await popover(page), null);
  await page.close();

  page = await openPage(site.browser, LESSON);
  const from = await characterPoint(page, '有朋自远方来', 0);
  const to = await characterPoint(page, '有朋自远方来', 2);
  await page.mouse.move(from.x - 6, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x + 6, to.y, { steps: 5 });
  await page.mouse.up();
  assert.equal(await page.evaluate(() => window.getSelection().toString()), '有朋自');
  await page.waitForSelector('.pinyin-popover', { timeout: 15000 });
  assert.equal(await popover(page), null);
  await page.close();
});

test('the pop-over stays inside the window at every size, also for words at the edges', async () => {
  const page = await openPage(site.browser, LESSON);
  for (const size of [{ width: 320, height: 480 }, { width: 800, height: 360 }, { width: 1280, height: 720 }]) {
    await page.setViewportSize(size);
    // The new size reaches the page's layout only once its main thread gets to it.
    await page.waitForFunction(({ width, height }) => window.innerWidth === width && window.innerHeight === height, size);
    // A window made narrow keeps its contents open over the text; a reader hides them to read.
    await page.evaluate(() => window.gitbook.sidebar.toggle(false, false));
    for (const [phrase, at] of [['学而时习之', 0], ['不亦君子乎', 4], ['鲜矣仁', 2]]) {
      await pressKey(page, 'Escape');
      await waitClosed(page);
      await clickCharacter(page, phrase, at);
      await page.waitForSelector('.lookup-popover', { timeout: 15000 });
      const shown = await popover(page);
      const where = `${size.width}×${size.height} ${phrase}`;
      assert.ok(shown.rect.left >= 0 && shown.rect.top >= 0, where);
      assert.ok(shown.rect.right <= shown.view.width && shown.rect.bottom <= shown.view.height, `${where}: ${JSON.stringify(shown)}`);
    }
  }
  await page.close();
});

test('in Traditional mode the word is shown as the page shows it', async () => {
  const page = await openPage(site.browser, LESSON);
  await page.evaluate(() => localStorage.setItem('gitbook-opencc-mode', 'tw'));
  try {
    // The features start one by one after the first paint: a click before the lookup has
    // started is not a lookup.
    await openPage(site.browser, LESSON, { page });
    await page.waitForFunction(() => document.querySelector('.markdown-section').textContent.includes('學而時習之'), null, { timeout: 30000 });
    await clickCharacter(page, '千乘之國', 1);
    const state = await waitForWord(page, '千乘之國');
    assert.equal(state.reading, 'qiān shèng zhī guó');
    assert.deepEqual(state.chars, ['千', '乘', '之', '國']);
  } finally {
    // The profile is shared by the cases that follow, which read Simplified text.
    await page.evaluate(() => localStorage.setItem('gitbook-opencc-mode', 'cn'));
    await page.close();
  }
});

// Places of the course -> what the pop-over shows: the word taken, its reading (the one the
// ruby and the voice use there) and its first sense. Each kind: a modern compound split, a
// loan character, a function word in two uses, a polyphone whose sense follows its reading,
// classical senses of common characters, a surname or abbreviation entry kept behind.
const PLACES = [
  // [lesson, phrase, character index, word, reading, first sense, a word among the choices]
  ['vellomiratheon-10/3043', '阡陌交通', 2, '交', 'jiāo', /cross/, '交通'],
  ['vellomiratheon-10/3043', '无论魏晋', 1, '论', 'lùn', /let alone|speak of/, '无论'],
  ['vellomiratheon-01/2698', '视其所以', 3, '以', 'yǐ', /with, by means of/, '所以'],
  ['vellomiratheon-03/2768', '涂有饿莩', 0, '涂', 'tú', /road/, null],
  ['vellomiratheon-03/2784', '兵革非不坚利', 1, '革', 'gé', /armour/, null],
  ['vellomiratheon-03/2784', '池非不深也', 0, '池', 'chí', /moat/, null],
  ['vellomiratheon-01/2698', '学而不思则罔', 5, '罔', 'wǎng', /bewildered/, null],
  ['vellomiratheon-01/2698', '吾十有五而志于学', 2, '有', 'yòu', /and, plus/, null],
  ['vellomiratheon-15/3221', '女为悦己者容', 1, '为', 'wèi', /for, on behalf of/, null],
  ['vellomiratheon-05/2850', '以义为利', 2, '为', 'wéi', /to do|to be/, null],
  ['vellomiratheon-03/2770', '吾何爱一牛', 2, '爱', 'ài', /begrudge/, null],
  // the sense for the place by its context: 之 before a place, 去 with a place, a final 与
  ['vellomiratheon-04/2836', '孟子之滕', 2, '之', 'zhī', /go to/, null],
  ['vellomiratheon-01/2696', '学而时习之', 4, '之', 'zhī', /^\(particle\)/, null],
  ['vellomiratheon-03/2790', '孟子去齐', 2, '去', 'qù', /depart from/, null],
  ['vellomiratheon-12/3125', '归去越王家', 1, '去', 'qù', /^to leave/, null],
  ['vellomiratheon-01/2696', '其为仁之本与', 5, '与', 'yú', /question/, null],
  // a person's name is one word
  ['vellomiratheon-01/2711', '伯夷、叔齐不念旧恶', 0, '伯夷', 'bó yí', /Boyi/, null],
];

test('places of the course: the word taken, the reading of that place and the classical sense first', async () => {
  let page = null;
  let open = null;
  const wrong = [];
  for (const [lesson, phrase, at, word, reading, sense, choice] of PLACES) {
    if (open !== lesson) {
      if (page) await page.close();
      page = await openPage(site.browser, `/vellomiratheon/${lesson}.html`);
      open = lesson;
    }
    await clickCharacter(page, phrase, at);
    const shown = await waitForWord(page, word);
    if (shown.reading !== reading) wrong.push(`${phrase} ${word}: reading ${shown.reading}`);
    if (!shown.firstIsCourse || !sense.test(shown.senses[0])) wrong.push(`${phrase} ${word}: first sense ${shown.senses[0]}`);
    if (choice && !shown.choices.includes(choice)) wrong.push(`${phrase} ${word}: choices ${shown.choices.join()}`);
    // Surnames, abbreviations and "variant of" entries never come before a real sense.
    const firstNoise = shown.senses.findIndex((s) => /^(surname|abbr\. for|(old )?variant of)/.test(s));
    const lastReal = shown.senses.findLastIndex((s) => !/^(surname|abbr\. for|(old )?variant of)/.test(s));
    if (firstNoise >= 0 && firstNoise < lastReal) wrong.push(`${phrase} ${word}: ${shown.senses.join(' | ')}`);
    await pressKey(page, 'Escape');
    await waitClosed(page);
  }
  await page.close();
  assert.deepEqual(wrong, []);
});

// A sample of hard places over the fifteen volumes (classical senses, loan characters,
// function words, polyphones), clicked in the passages: the share whose reading is the
// classical one, and whose classical sense is among the first three senses shown.
const SAMPLE = readFileSync(new URL('./classical-lookup-sample.tsv', import.meta.url), 'utf8')
  .split('\n').filter((l) => l && !l.startsWith('#')).map((l) => l.split('\t'));
const PASSAGES = '.markdown-section p.has-vivid-cyan-blue-color';

test('a sample of hard places: the classical reading and a classical sense among the first three', async (t) => {
  assert.ok(SAMPLE.length >= 60);
  assert.equal(new Set(SAMPLE.map(([lesson]) => lesson.split('/')[0])).size, 15);
  let page = null;
  let open = null;
  const readingMissed = [];
  const senseMissed = [];
  for (const [lesson, place, reading, sense, source] of SAMPLE) {
    assert.ok(source, place);
    if (open !== lesson) {
      if (page) await page.close();
      page = await openPage(site.browser, `/vellomiratheon/${lesson}.html`);
      open = lesson;
    }
    const phrase = place.replace(/[【】]/g, '');
    const at = place.indexOf('【');
    const ch = String.fromCodePoint(place.codePointAt(at + 1));  // also outside the Basic Plane (𤞤)
    await clickCharacter(page, phrase, at, PASSAGES);
    let shown = await page.waitForFunction(() => document.querySelector('.lookup-popover .lookup-word'), null, { timeout: 15000 })
      .then(() => popover(page));
    // The character's own entry: the pop-over may have taken a longer word.
    if (shown.word !== ch) {
      await page.locator('.lookup-choice', { hasText: new RegExp(`^${ch}$`) }).first().click();
      shown = await waitForWord(page, ch);
    }
    if (shown.reading !== reading) readingMissed.push(`${place}: ${shown.reading}`);
    if (!shown.senses.slice(0, 3).some((s) => new RegExp(sense).test(s))) senseMissed.push(`${place}: ${shown.senses.slice(0, 3).join(' | ')}`);
    await pressKey(page, 'Escape');
    await waitClosed(page);
  }
  await page.close();
  t.diagnostic(`classical reading: ${SAMPLE.length - readingMissed.length}/${SAMPLE.length}; ` +
    `classical sense in the first three: ${SAMPLE.length - senseMissed.length}/${SAMPLE.length}`);
  for (const miss of [...readingMissed, ...senseMissed]) t.diagnostic(`missed ${miss}`);
  assert.ok(readingMissed.length <= SAMPLE.length * 0.05, readingMissed.join('\n'));
  assert.ok(senseMissed.length <= SAMPLE.length * 0.05, senseMissed.join('\n'));
});
