// What a screen reader finds in the real window through AT-SPI (the test runs on its own
// session bus, where the accessibility bus starts on demand): a lesson's headings,
// paragraphs and list items with their text, a name on every control, the dialogs by
// name, and pinyin ruby read once.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { APP_ORIGIN } from './driven.mjs';
import { useReaders } from './readers.mjs';
import { focusReader, openInReader, pressKey, waitInPage } from './reader-page.mjs';
import { accessibleTree } from './desktop/session.mjs';

const LESSON = `${APP_ORIGIN}/vellomiratheon/vellomiratheon-01/2696.html`;
// Roles a reader moves to and acts on: each needs a name to be announced by.
const CONTROL_ROLES = new Set(['push button', 'toggle button', 'link', 'entry', 'check box', 'radio button',
  'combo box', 'menu item', 'spin button', 'slider', 'page tab']);
const OBJECT = /\uFFFC/g; // the place-holder character for a child object in a text

const readers = useReaders('vellomira-a11y-');
let reader;

const flat = (text) => text.replace(OBJECT, '').replace(/\s+/g, '');
const dialogs = () => accessibleTree(reader).filter((n) => n.role === 'dialog').map((n) => n.name);

// Waits until the tree has a dialog of that name (the tree follows the page a little later).
async function waitForDialog(name, present = true) {
  const deadline = Date.now() + 20000;
  for (;;) {
    const names = dialogs();
    if (names.includes(name) === present) return names;
    if (Date.now() > deadline) throw new Error(`dialog "${name}" ${present ? 'never appeared' : 'never went'}: ${JSON.stringify(names)}`);
    await new Promise((r) => setTimeout(r, 200));
  }
}

test('a lesson: headings, paragraphs and list items with their text; every control named', async () => {
  reader = await readers.start();
  await openInReader(reader, LESSON);
  const page = await reader.run(`const text = (el) => el.textContent.replace(/\\s+/g, '');
    return { headings: [...document.querySelectorAll('.markdown-section h1, .markdown-section h2')].map(text),
             paragraphs: [...document.querySelectorAll('.markdown-section p')].map(text).filter(Boolean),
             items: [...document.querySelectorAll('.book-summary li.current-menu-item > a, .book-summary li:has(li.current-menu-item) > a')].map(text) }`);
  const tree = accessibleTree(reader);
  const texts = (role) => tree.filter((n) => n.role === role).map((n) => flat(n.text));
  // The application is announced by its name, not by its identifier.
  assert.deepEqual({ role: tree[0].role, name: tree[0].name }, { role: 'application', name: 'Vellomira' });

  const headings = texts('heading');
  for (const heading of page.headings) assert.ok(headings.includes(heading), `heading "${heading}" in ${JSON.stringify(headings)}`);
  // Long paragraphs come back trimmed: each starts the way the page's does.
  const paragraphs = texts('paragraph');
  const missing = page.paragraphs.filter((p) => !paragraphs.some((t) => t.length > 0 && p.startsWith(t.slice(0, 30))));
  assert.deepEqual(missing, [], `${page.paragraphs.length} paragraphs on the page, ${paragraphs.length} in the tree`);
  assert.ok(page.paragraphs.length > 20);
  const items = tree.filter((n) => n.role === 'list item');
  assert.ok(items.length > 15, 'the contents are a list');
  for (const item of page.items) assert.ok(tree.some((n) => n.role === 'link' && flat(n.name) === item), `contents entry "${item}"`);

  const regions = tree.filter((n) => n.role === 'landmark').map((n) => n.name);
  assert.deepEqual(regions.sort(), ['工具栏', '正文', '目录'].sort());
  const nameless = tree.filter((n) => CONTROL_ROLES.has(n.role) && !n.name.trim()).map((n) => `${n.role} "${n.text}"`);
  assert.deepEqual(nameless, []);
  const toolbar = tree.filter((n) => n.role === 'push button' || n.role === 'toggle button').map((n) => `${n.role}:${n.name}`);
  for (const button of ['push button:Font Settings', 'toggle button:语音播报', 'push button:繁/简切换', 'toggle button:显示/隐藏拼音', 'push button:目录']) {
    assert.ok(toolbar.includes(button), `${button} in ${JSON.stringify(toolbar)}`);
  }
});

test('the drop-down, the search overlay, the keyboard window and the reading pop-over are named dialogs', async () => {
  assert.deepEqual(dialogs(), []);
  await reader.run("document.querySelector('.font-settings .toggle-dropdown').click(); return true");
  await waitForDialog('Font Settings');
  pressKey(reader, 'Escape');
  await waitForDialog('Font Settings', false);

  pressKey(reader, 'slash');
  await waitForDialog('搜索');
  pressKey(reader, 'Escape');
  await waitForDialog('搜索', false);

  pressKey(reader, 'F1');
  await waitForDialog('键盘操作');
  pressKey(reader, 'Escape');
  await waitForDialog('键盘操作', false);

  // The reading of a selection, opened as a mouse selection opens it.
  await reader.run(`const p = document.querySelector('.markdown-section p.has-vivid-cyan-blue-color');
    const range = document.createRange(); range.setStart(p.firstChild, 0); range.setEnd(p.firstChild, 2);
    getSelection().removeAllRanges(); getSelection().addRange(range);
    document.dispatchEvent(new MouseEvent('mouseup', { bubbles: true })); return true`);
  await waitForDialog('拼音');
  pressKey(reader, 'Escape');
  await waitForDialog('拼音', false);
});

test('recitation practice by keyboard alone: a named dialog, each revealed clause announced, the grades named', async () => {
  await waitInPage(reader, "return document.querySelectorAll('.study-bar').length > 0");
  // Reached as a keyboard user reaches it: the day's 背诵 button focused, then Enter.
  await reader.run("document.querySelector('.study-bar .study-recite').focus(); return document.activeElement.textContent");
  focusReader(reader);
  pressKey(reader, 'Return');
  await waitForDialog('背诵');
  const named = (role) => accessibleTree(reader).filter((n) => n.role === role).map((n) => n.name);
  for (const grade of ['1 重来', '2 困难', '3 良好', '4 轻松']) {
    assert.ok(named('push button').includes(grade), `grade button "${grade}" in ${JSON.stringify(named('push button'))}`);
  }
  assert.ok(accessibleTree(reader).some((n) => n.name === '评分'), 'the grades are a named group');
  // Each Space reveals a clause; the live region, which a screen reader speaks, holds it.
  const live = () => reader.run("return document.querySelector('.study-live').textContent");
  for (let shown = 1; shown <= 2; shown += 1) {
    pressKey(reader, 'space');
    await waitInPage(reader, `return document.querySelectorAll('.study-clause.shown').length === ${shown}`);
    const clause = await live();
    assert.ok(clause.length > 0);
    const deadline = Date.now() + 20000;
    while (!accessibleTree(reader).some((n) => flat(n.text) === flat(clause))) {
      assert.ok(Date.now() < deadline, `the revealed clause "${clause}" is not in the accessible tree`);
      await new Promise((r) => setTimeout(r, 200));
    }
  }
  pressKey(reader, 'Escape');
  await waitForDialog('背诵', false);
});

test('pinyin ruby is read once: the characters by default, the readings when chosen', async () => {
  const passage = async () => {
    const tree = accessibleTree(reader);
    return tree.filter((n) => n.role === 'paragraph').map((n) => flat(n.text)).find((t) => t.includes('学而时习之') || t.includes('shíxízhī'));
  };
  await reader.run("document.querySelector('.pinyin-btn').click(); return true");
  await waitInPage(reader, "return document.querySelectorAll('.pinyin-ruby ruby').length > 100");
  const characters = await passage();
  assert.match(characters, /学而时习之/);
  assert.doesNotMatch(characters, /xué/);

  // The choice in the keyboard window.
  pressKey(reader, 'F1');
  await waitInPage(reader, "return !!document.querySelector('#keyboard-window input[value=\"reading\"]')");
  await reader.run("document.querySelector('#keyboard-window input[value=\"reading\"]').click(); return true");
  pressKey(reader, 'Escape');
  await waitInPage(reader, "return !document.getElementById('keyboard-window') && !!document.querySelector('.pinyin-ruby .ruby-base')");
  const readings = await passage();
  assert.match(readings, /xuéérshíxízhī/);
  assert.doesNotMatch(readings, /学而时习之/);
  // The page still shows both (a character's box is as wide as in the other mode), and
  // turning pinyin off gives back the plain text.
  assert.ok(await reader.run("return document.querySelector('.pinyin-ruby .ruby-base').getBoundingClientRect().width > 8"));
  await reader.run("document.querySelector('.pinyin-btn').click(); return true");
  await waitInPage(reader, "return document.querySelectorAll('.pinyin-ruby').length === 0 && document.querySelector('.markdown-section').textContent.includes('学而时习之')");
  focusReader(reader);
  assert.equal(await reader.quit(), 0);
});
