// Reading preferences: the font drop-down, the classes on .book, the stored
// "fontState" and the styles those classes switch on.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useSiteBrowser, openPage } from './harness.mjs';

const LESSON = '/vellomiratheon/vellomiratheon-01/2657.html';
const OTHER_LESSON = '/vellomiratheon/vellomiratheon-03/2770.html';
const STORED_NAME = ':fontState';

const site = useSiteBrowser();

// Opens the lesson with the given raw stored text (or nothing stored) on a clean slate.
async function openWithStored(raw, path = LESSON) {
  const page = await openPage(site.browser, path);
  await page.evaluate(([name, value]) => {
    localStorage.clear();
    if (value !== null) localStorage.setItem(name, value);
  }, [STORED_NAME, raw]);
  await page.reload();
  await page.waitForFunction(() => document.querySelector('.book-header .font-settings'));
  return page;
}

async function preferenceClasses(page) {
  return page.evaluate(() => [...document.querySelector('.book').classList]
    .filter((c) => c.startsWith('font-') || c.startsWith('color-theme-')).sort());
}

async function storedText(page) {
  return page.evaluate((name) => localStorage.getItem(name), STORED_NAME);
}

// Opens the drop-down and presses the button with that label.
async function choose(page, label) {
  const menu = page.locator('.book-header .font-settings .dropdown-menu');
  if (!(await menu.evaluate((el) => el.classList.contains('open')))) {
    await page.click('.book-header .font-settings .toggle-dropdown');
  }
  assert.ok(await menu.isVisible(), 'the opened font drop-down is shown (style rule .dropdown-menu.open)');
  await menu.locator('button', { hasText: label }).click();
}

test('first run: defaults from the start data, nothing stored, and the drop-down with its three groups', async () => {
  const page = await openWithStored(null);
  assert.deepEqual(await preferenceClasses(page), ['font-family-1', 'font-size-2']);
  assert.equal(await storedText(page), null);

  const toolbar = await page.evaluate(() => {
    const dropdown = document.querySelector('.book-header .pull-right > .dropdown.font-settings');
    return {
      icon: dropdown.querySelector('.toggle-dropdown > i').className,
      label: dropdown.querySelector('.toggle-dropdown').getAttribute('aria-label'),
      groups: [...dropdown.querySelectorAll('.dropdown-menu .buttons')].map((group) =>
        [...group.querySelectorAll('button')].map((b) => `${b.textContent}|${[...b.classList].join(' ')}`)),
      order: [...document.querySelectorAll('.book-header .pull-right > .js-toolbar-action')].map((el) =>
        el.classList.contains('font-settings') ? 'font' : el.getAttribute('aria-label')),
    };
  });
  assert.deepEqual(toolbar, {
    icon: 'fa fa-font',
    label: 'Font Settings',
    groups: [
      ['小字|button size-2 font-reduce', '大字|button size-2 font-enlarge'],
      ['宋|button size-2', '黑|button size-2'],
      ['白|button size-3', '黄|button size-3', '夜|button size-3'],
    ],
    order: ['font', '语音播报', '繁/简切换', '显示/隐藏拼音', '查词'],
  });
  await page.close();
});

test('changes apply their classes and styles and store the whole state', async () => {
  const page = await openWithStored(null);
  const section = page.locator('.page-inner section');
  const cases = [
    { press: '大字', classes: ['font-family-1', 'font-size-3'], stored: { size: 3, family: 1, theme: 0 }, style: ['fontSize', '22px'] },
    { press: '小字', classes: ['font-family-1', 'font-size-2'], stored: { size: 2, family: 1, theme: 0 }, style: ['fontSize', '16px'] },
    { press: '宋', classes: ['font-family-0', 'font-size-2'], stored: { size: 2, family: 0, theme: 0 }, style: ['fontFamily', 'Georgia, "Noto Serif CJK SC", serif'] },
    { press: '黄', classes: ['color-theme-1', 'font-family-0', 'font-size-2'], stored: { size: 2, family: 0, theme: 1 }, style: ['backgroundColor', 'rgb(243, 234, 203)'] },
    { press: '夜', classes: ['color-theme-2', 'font-family-0', 'font-size-2'], stored: { size: 2, family: 0, theme: 2 }, style: ['backgroundColor', 'rgb(28, 31, 43)'] },
    { press: '黑', classes: ['color-theme-2', 'font-family-1', 'font-size-2'], stored: { size: 2, family: 1, theme: 2 }, style: ['color', 'rgb(189, 202, 219)'] },
  ];
  for (const c of cases) {
    await choose(page, c.press);
    assert.deepEqual(await preferenceClasses(page), c.classes, `after ${c.press}`);
    assert.deepEqual(JSON.parse(await storedText(page)), c.stored, `stored after ${c.press}`);
    const [property, value] = c.style;
    assert.equal(await section.evaluate((el, p) => getComputedStyle(el)[p], property), value, `${property} after ${c.press}`);
  }
  // The menu stays open while its buttons are used.
  assert.equal(await page.locator('.font-settings .dropdown-menu.open').count(), 1);
  await page.close();
});

test('from night to white the colour class goes and theme 0 is stored', async () => {
  const page = await openWithStored('{"size":2,"family":1,"theme":2}');
  assert.deepEqual(await preferenceClasses(page), ['color-theme-2', 'font-family-1', 'font-size-2']);
  await choose(page, '白');
  assert.deepEqual(await preferenceClasses(page), ['font-family-1', 'font-size-2']);
  assert.deepEqual(JSON.parse(await storedText(page)), { size: 2, family: 1, theme: 0 });
  assert.equal(await page.locator('.page-inner section').evaluate((el) => getComputedStyle(el).fontSize), '16px');
  await page.close();
});

test('the size bounds: a press past 0 or 4 changes and stores nothing; a size of 9 is kept as stored', async () => {
  // Stored texts with blanks show whether anything was written back.
  const cases = [
    { stored: '{"size": 4, "family": 1, "theme": 0}', press: '大字', classes: ['font-family-1', 'font-size-4'], after: null },
    { stored: '{"size": 0, "family": 0, "theme": 0}', press: '小字', classes: ['font-family-0', 'font-size-0'], after: null },
    { stored: '{"size": 9, "family": 1, "theme": 0}', press: '大字', classes: ['font-family-1', 'font-size-9'], after: null },
    { stored: '{"size": 9, "family": 1, "theme": 0}', press: '小字', classes: ['font-family-1', 'font-size-8'], after: { size: 8, family: 1, theme: 0 } },
  ];
  for (const c of cases) {
    const page = await openWithStored(c.stored);
    await choose(page, c.press);
    assert.deepEqual(await preferenceClasses(page), c.classes, `${c.stored} then ${c.press}`);
    const text = await storedText(page);
    if (c.after === null) assert.equal(text, c.stored, `nothing written for ${c.stored} then ${c.press}`);
    else assert.deepEqual(JSON.parse(text), c.after);
    await page.close();
  }
});

test('applying removes every other "font-" class from .book', async () => {
  const page = await openWithStored(null);
  await page.evaluate(() => document.querySelector('.book').classList.add('font-foo', 'fontish'));
  await choose(page, '大字');
  const classes = await page.evaluate(() => [...document.querySelector('.book').classList]);
  assert.ok(!classes.includes('font-foo'));
  assert.ok(classes.includes('fontish'));
  await page.close();
});

test('gitbook.fontsettings: unknown names mean 0, and replacing a list rebuilds the button', async () => {
  const page = await openWithStored('{"size":2,"family":1,"theme":1}');
  const seen = await page.evaluate(() => {
    const fs = window.gitbook.fontsettings;
    const out = {};
    fs.setTheme('purple');
    fs.setFamily('monospace');
    out.state = localStorage.getItem(':fontState');
    out.classes = [...document.querySelector('.book').classList].filter((c) => /^(font-|color-theme-)/.test(c)).sort();
    out.themes = fs.getThemes().map((t) => t.config);
    out.families = fs.getFamilies().map((f) => f.config);
    fs.setThemes([{ config: 'white', text: '白', id: 0 }, { config: 'night', text: '夜', id: 2 }]);
    out.themeButtons = [...document.querySelectorAll('.font-settings .buttons:last-child button')].map((b) => b.textContent);
    out.fontButtons = document.querySelectorAll('.book-header .font-settings').length;
    // A DOM event's default action is prevented; the drop-down's own events are not DOM events.
    const domEvent = new Event('click', { cancelable: true });
    fs.setTheme('night', domEvent);
    out.domPrevented = domEvent.defaultPrevented;
    out.afterNight = [...document.querySelector('.book').classList].filter((c) => c.startsWith('color-theme-'));
    return out;
  });
  assert.deepEqual(seen, {
    state: '{"size":2,"family":0,"theme":0}',
    classes: ['font-family-0', 'font-size-2'],
    themes: ['white', 'sepia', 'night'],
    families: ['serif', 'sans'],
    themeButtons: ['白', '夜'],
    fontButtons: 1,
    domPrevented: true,
    afterNight: ['color-theme-2'],
  });
  await page.close();
});

test('the choice holds on another page and after a restart', async () => {
  const page = await openWithStored(null);
  await choose(page, '夜');
  await choose(page, '宋');
  await choose(page, '大字');
  const expected = ['color-theme-2', 'font-family-0', 'font-size-3'];
  assert.deepEqual(await preferenceClasses(page), expected);
  await page.close();

  const other = await openPage(site.browser, OTHER_LESSON);
  assert.deepEqual(await preferenceClasses(other), expected);
  await other.close();

  site.browser = await site.browser.restart();
  const again = await openPage(site.browser, '/');
  assert.deepEqual(await preferenceClasses(again), expected);
  assert.equal(await again.locator('.book-body').evaluate((el) => getComputedStyle(el).backgroundColor), 'rgb(28, 31, 43)');
  await again.close();
});
