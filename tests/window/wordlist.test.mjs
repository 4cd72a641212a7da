// The word list in the real reader window: a word saved from the selection's pop-over with
// a real click survives a SIGKILL, the list opens from the toolbar and the home page, the
// export goes through the native save dialog (driven with xdotool), an exported file
// imports back by GUID, a damaged file is kept aside, and only `main` on the app origin
// may call the list's commands.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { APP_ORIGIN } from './driven.mjs';
import { RUNTIME_STARTED, click, clickAt, dialogMessage, focusDialog, openInReader, waitInPage } from './reader-page.mjs';
import { oneReaderAtATime, useOutsidePage, useReaders } from './readers.mjs';

const LESSON = `${APP_ORIGIN}/vellomiratheon/vellomiratheon-03/2770.html`;
const LESSON_TITLE = '第二课：梁惠王上·孰能一之';
const IDENTIFIER = JSON.parse(readFileSync(new URL('../../config/app.json', import.meta.url), 'utf8')).identifier;
const COMMANDS = ['wordlist_entries', 'wordlist_notice', 'wordlist_save', 'wordlist_remove', 'wordlist_clear', 'wordlist_export', 'wordlist_import'];
const notAllowed = (key) => `Command ${key} not allowed by ACL`;
const xdotool = (...args) => execFileSync('xdotool', args, { encoding: 'utf8' }).trim();

const readers = useReaders('vellomira-wordlist-');
// One reader at a time holds the list: a test that failed leaves its reader running, so the
// next test ends it first.
const one = oneReaderAtATime(readers);
const startReader = () => one.start();
const listFile = (home) => path.join(home, '.local', 'share', IDENTIFIER, 'wordlist.json');

const invoke = (reader, command, args = {}, label = 'main') => reader.run(`try {
    return ['ok', await window.__VELLOMIRA__.core.invoke(${JSON.stringify(command)}, ${JSON.stringify(args)})];
  } catch (e) { return ['err', e]; }`, label);

async function entries(reader) {
  const [kind, value] = await invoke(reader, 'wordlist_entries');
  assert.equal(kind, 'ok', JSON.stringify(value));
  return value;
}

// Selects `text` inside the first passage paragraph holding `paragraph`, as a drag would,
// and waits for the reading pop-over to offer the save button.
async function selectInPassage(reader, paragraph, text) {
  await reader.run(`window.getSelection().removeAllRanges();
    document.dispatchEvent(new MouseEvent('mousedown', { bubbles: true })); return true`);
  await reader.run(`const p = [...document.querySelectorAll('.markdown-section p')].find((e) => e.textContent.includes(${JSON.stringify(paragraph)}));
    const node = p.firstChild, at = node.nodeValue.indexOf(${JSON.stringify(text)});
    const range = document.createRange();
    range.setStart(node, at); range.setEnd(node, at + ${text.length});
    const selection = window.getSelection(); selection.removeAllRanges(); selection.addRange(range);
    p.dispatchEvent(new MouseEvent('mouseup', { bubbles: true })); return true`);
  await waitInPage(reader, `const b = document.querySelector('.pinyin-popover .wordlist-save');
    return !!b && b.textContent === '加入生词本'`);
}

async function saveWithClick(reader) {
  await click(reader, '.pinyin-popover .wordlist-save');
  await waitInPage(reader, "const b = document.querySelector('.pinyin-popover .wordlist-save'); return !!b && b.textContent === '已加入生词本'");
}

// A real click on `selector` once the page under it has stopped moving: the element is what
// the page has at its centre, at the same place over three looks (the home page may still
// scroll back to its remembered place, or the sidebar slide in, after it reports ready).
async function clickSteady(reader, selector) {
  const look = () => reader.run(`const e = document.querySelector(${JSON.stringify(selector)});
    if (!e) return null;
    const r = e.getBoundingClientRect(), x = Math.round(r.left + r.width / 2), y = Math.round(r.top + r.height / 2);
    const hit = document.elementFromPoint(x, y);
    return { x, y, hit: !!hit && e.contains(hit) }`);
  await clickAt(reader, async () => {
    const deadline = Date.now() + 15000;
    const seen = [];
    for (;;) {
      seen.push(await look());
      const last = seen.slice(-3);
      if (last.length === 3 && last.every((s) => s && s.hit && s.x === last[0].x && s.y === last[0].y)) return last[0];
      if (Date.now() > deadline) throw new Error(`${selector} never held still: ${JSON.stringify(last)}`);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  });
}

// Waits until the list page shows `count` entries; a timeout says what it showed.
async function listShows(reader, count) {
  try {
    await waitInPage(reader, `return document.querySelectorAll('.wordlist-page:not([hidden]) .wordlist-entry').length === ${count}`);
  } catch (e) {
    const seen = await reader.run(`const o = document.querySelector('.wordlist-page');
      return { page: location.href, open: !!o && !o.hidden, words: [...document.querySelectorAll('.wordlist-word')].map((w) => w.textContent),
               status: o && o.querySelector('.wordlist-status').textContent }`);
    throw new Error(`${e.message}; the page showed ${JSON.stringify(seen)}`);
  }
}

const statusIs = (pattern) => `const s = document.querySelector('.wordlist-status'); return !!s && ${pattern}.test(s.textContent)`;

test('a word saved from the pop-over survives a SIGKILL, and saving it again adds the sentence', async () => {
  let reader = await startReader();
  await openInReader(reader, LESSON);
  await selectInPassage(reader, '‘孰能一之？’对曰', '孰能');
  await saveWithClick(reader);
  // Acknowledged means on disk: the reader is killed at once.
  reader.kill();
  await reader.exited;
  const stored = JSON.parse(readFileSync(listFile(readers.home), 'utf8'));
  assert.deepEqual(stored.entries.map((e) => e.word), ['孰能']);

  reader = await startReader();
  let list = await entries(reader);
  assert.equal(list.problem, null);
  assert.equal(list.entries.length, 1);
  const [first] = list.entries;
  assert.equal(first.word, '孰能');
  assert.match(first.reading, /^shú néng$/);
  assert.deepEqual(first.sentences.map(({ before, marked, after, lesson }) => ({ before, marked, after, lesson })),
    [{ before: '‘', marked: '孰能', after: '一之？’', lesson: LESSON_TITLE }]);
  assert.match(first.sentences[0].address, /^\/vellomiratheon\/vellomiratheon-03\/2770\.html#vm-sentence=/);

  await openInReader(reader, LESSON);
  await selectInPassage(reader, '‘孰能与之？’对曰', '孰能');
  await saveWithClick(reader);
  list = await entries(reader);
  assert.equal(list.entries.length, 1, 'the same word is one entry');
  assert.deepEqual(list.entries[0].sentences.map((s) => s.after), ['一之？’', '与之？’']);
  assert.equal(await reader.quit(), 0);
});

test('the list from the toolbar and the home page: newest first, search, the way back, remove one, remove all', async () => {
  const reader = await startReader();
  const save = (word, before) => invoke(reader, 'wordlist_save', {
    word, reading: 'x', senses: ['一义'], before, marked: word, after: '。', lesson: LESSON_TITLE, address: '/vellomiratheon/vellomiratheon-03/2770.html',
  });
  assert.equal((await save('天下', '<b>不</b>“'))[0], 'ok');
  assert.equal((await save('苗槁', '则'))[0], 'ok');

  // From the home page's link, once the page has settled (runtime started, fonts in).
  await waitInPage(reader, `return ${RUNTIME_STARTED} && document.fonts.status === 'loaded'`);
  await clickSteady(reader, '.wordlist-home-link a');
  await listShows(reader, 3);
  assert.deepEqual(await reader.run("return [...document.querySelectorAll('.wordlist-word')].map((e) => e.textContent)"), ['苗槁', '天下', '孰能']);
  // Saved text is shown as text, never as markup.
  assert.equal(await reader.run("return document.querySelector('.wordlist-entry:nth-child(2) .wordlist-text').textContent"), '<b>不</b>“天下。');
  assert.equal(await reader.run("return document.querySelector('.wordlist-entry:nth-child(2) .wordlist-text mark').textContent"), '天下');

  await reader.run(`const input = document.querySelector('.wordlist-search'); input.value = '与之';
    input.dispatchEvent(new Event('input', { bubbles: true })); return true`);
  await waitInPage(reader, "return [...document.querySelectorAll('.wordlist-word')].map((e) => e.textContent).join() === '孰能'");

  // The way back: the lesson opens at the saved sentence.
  const mark = reader.lines.length;
  await click(reader, '.wordlist-sentence:first-child .wordlist-place-link');
  await reader.loaded(undefined, { after: mark });
  await waitInPage(reader, `const p = document.querySelector('.wordlist-place');
    return !!p && p.textContent.includes('‘孰能与之？’') && location.pathname === '/vellomiratheon/vellomiratheon-03/2770.html'`);
  assert.ok(await reader.run(`const r = document.querySelector('.wordlist-place').getBoundingClientRect();
    return r.top >= 0 && r.bottom <= innerHeight`), 'the sentence is in view');

  // From the toolbar of the lesson.
  await click(reader, '.book-header .wordlist-btn');
  await listShows(reader, 3);
  await click(reader, '.wordlist-entry:first-child .wordlist-remove');
  await waitInPage(reader, "return [...document.querySelectorAll('.wordlist-word')].map((e) => e.textContent).join() === '天下,孰能'");

  const dialogs = reader.lines.length;
  await click(reader, '.wordlist-clear');
  const asked = await reader.waitForLine((l) => l.startsWith('dialog main confirm '), undefined, dialogs);
  assert.equal(dialogMessage(asked), '删除生词本中的全部 2 个词？');
  await waitInPage(reader, "return document.querySelectorAll('.wordlist-entry').length === 0 && !!document.querySelector('.wordlist-empty')");
  assert.deepEqual((await entries(reader)).entries, []);
  assert.equal(await reader.quit(), 0);
});

test('export through the native save dialog into Documents, cancel, and import back by GUID', async () => {
  const documents = path.join(readers.home, 'Documents');
  mkdirSync(documents, { recursive: true });
  mkdirSync(path.join(readers.home, '.config'), { recursive: true });
  writeFileSync(path.join(readers.home, '.config', 'user-dirs.dirs'), 'XDG_DOCUMENTS_DIR="$HOME/Documents"\n');
  const reader = await startReader();
  assert.equal((await invoke(reader, 'wordlist_clear'))[0], 'ok');
  for (const [word, after] of [['天下', '莫不与也。'], ['民', '归之，']]) {
    const [kind] = await invoke(reader, 'wordlist_save', {
      word, reading: 'r', senses: ['a "quoted"\tsense'], before: '', marked: word, after, lesson: LESSON_TITLE, address: '/x.html',
    });
    assert.equal(kind, 'ok');
  }
  await reader.run('window.vellomiraWordList.open(); return true');
  await listShows(reader, 2);

  await click(reader, '.wordlist-export-anki');
  await focusDialog(reader, '导出生词本');
  xdotool('key', '--clearmodifiers', 'Return');
  await waitInPage(reader, statusIs('/^已导出到 /'));
  const written = (await reader.run("return document.querySelector('.wordlist-status').textContent")).slice('已导出到 '.length);
  assert.equal(path.dirname(written), documents, 'the dialog starts in Documents');
  assert.match(path.basename(written), /^生词本-\d{4}-\d{2}-\d{2}\.txt$/);
  const text = readFileSync(written, 'utf8');
  const lines = text.split('\n');
  assert.deepEqual(lines.slice(0, 7), ['#separator:tab', '#html:true', '#notetype:Basic', '#deck:生词本',
    '#columns:GUID\tFront\tBack\tTags', '#guid column:1', '#tags column:4']);
  assert.deepEqual(lines.slice(7, 9).map((l) => l.split('\t')[1]), ['民', '天下']);
  for (const line of lines.slice(7, 9)) assert.equal(line.split('\t').length, 4);
  assert.match(lines[7], /<li>a &quot;quoted&quot;&#9;sense<\/li>/);
  assert.equal(lines[9], '');

  // Cancelled: nothing written, and the page is told.
  await click(reader, '.wordlist-export-csv');
  await focusDialog(reader, '导出生词本');
  xdotool('key', '--clearmodifiers', 'Escape');
  await waitInPage(reader, statusIs('/^已取消导出。$/'));
  assert.deepEqual(readdirSync(documents), [path.basename(written)]);

  // Import into an emptied list restores it; importing again changes nothing.
  assert.equal((await invoke(reader, 'wordlist_clear'))[0], 'ok');
  assert.deepEqual(await invoke(reader, 'wordlist_import', { text }), ['ok', { added: 2, updated: 0 }]);
  assert.deepEqual(await invoke(reader, 'wordlist_import', { text }), ['ok', { added: 0, updated: 0 }]);
  assert.deepEqual((await entries(reader)).entries.map((e) => e.word), ['民', '天下']);
  const [refused, why] = await invoke(reader, 'wordlist_import', { text: 'word,reading\n' });
  assert.equal(refused, 'err');
  assert.match(why, /^无法导入: /);
  assert.equal(await reader.quit(), 0);
});

test('a damaged list file is kept aside, not emptied, and reported once on the first page shown', async () => {
  const file = listFile(readers.home);
  mkdirSync(path.dirname(file), { recursive: true });
  writeFileSync(file, '{"format": "vellomira-wordlist", "version": 1, "entries": [{"guid": "a", "wor');
  await one.stop();
  // The learner goes straight to a lesson: the home page is left before it has loaded.
  const reader = await one.launch();
  await reader.queueScript(`location.replace(${JSON.stringify(LESSON)})`);
  const notice = dialogMessage(await reader.waitForLine((l) => l.startsWith('dialog main alert ')));
  assert.match(notice, /^生词本文件已损坏.*wordlist\.json\.damaged-/);
  assert.equal(await reader.run('return location.href'), LESSON);
  // Told once: a later page is not told again.
  await openInReader(reader, `${APP_ORIGIN}/vellomiratheon/vellomiratheon-03/2772.html`);
  assert.deepEqual(await invoke(reader, 'wordlist_notice'), ['ok', { notice: null }]);

  const list = await entries(reader);
  assert.deepEqual(list.entries, []);
  assert.equal(list.problem, notice);
  const aside = readdirSync(path.dirname(file)).find((name) => name.startsWith('wordlist.json.damaged-'));
  assert.ok(aside);
  assert.equal(readFileSync(path.join(path.dirname(file), aside), 'utf8').endsWith('"wor'), true);
  assert.ok(!existsSync(file));
  // The list's own page says so too when it opens.
  const mark = reader.lines.length;
  await reader.run('window.vellomiraWordList.open(); return true');
  assert.equal(dialogMessage(await reader.waitForLine((l) => l.startsWith('dialog main alert '), undefined, mark)), list.problem);
  assert.equal(await reader.quit(), 0);
});

test('an intact list brings no notice, and saves beyond the bounds are refused with the reason', async () => {
  const reader = await startReader();
  assert.deepEqual(await invoke(reader, 'wordlist_notice'), ['ok', { notice: null }]);
  const save = (fields) => invoke(reader, 'wordlist_save', { word: '天', reading: 'tiān', senses: ['sky'], before: '',
    marked: '天', after: '', lesson: 'L', address: '/x.html', ...fields });
  // A megabyte is turned away before its text is read; within a message's size, each field has its own bound.
  assert.deepEqual(await save({ word: '天'.repeat(1 << 20) }), ['err', 'bridge message refused: wordlist_save takes at most 64 KiB']);
  assert.deepEqual(await save({ word: '天'.repeat(33) }), ['err', '词语太长（最多 32 个字符）']);
  assert.deepEqual(await save({ senses: ['x'.repeat(2001)] }), ['err', '释义太长（最多 2000 个字符）']);
  assert.deepEqual(await save({ after: '。'.repeat(4001) }), ['err', '例句太长（最多 4000 个字符）']);
  assert.equal((await save({}))[0], 'ok');
  assert.equal(await reader.quit(), 0);
});

test('a long list is drawn whole in slices, and a search typed while it draws shows only its matches', async () => {
  const reader = await startReader();
  assert.equal((await invoke(reader, 'wordlist_clear'))[0], 'ok');
  const saved = await reader.run(`for (let i = 0; i < 450; i += 1) {
      await window.__VELLOMIRA__.core.invoke('wordlist_save', { word: '词' + i, reading: 'cí', senses: [i % 7 === 0 ? '七' : '义'],
        before: '', marked: '词' + i, after: '。', lesson: 'L', address: '/x.html' });
    }
    return (await window.__VELLOMIRA__.core.invoke('wordlist_entries')).entries.length;`);
  assert.equal(saved, 450);
  // The newest few alone, for a first screenful, with the size of the whole list.
  const [kind, newest] = await invoke(reader, 'wordlist_entries', { limit: 3 });
  assert.equal(kind, 'ok');
  assert.deepEqual([newest.entries.map((e) => e.word), newest.total], [['词449', '词448', '词447'], 450]);
  for (const limit of [-1, 1.5, '3', true]) {
    const [wrongKind, message] = await invoke(reader, 'wordlist_entries', { limit });
    assert.deepEqual([wrongKind, typeof message], ['err', 'string'], `limit ${JSON.stringify(limit)}`);
  }
  await reader.run('window.vellomiraWordList.open(); return true');
  await listShows(reader, 450);
  const words = await reader.run("return [...document.querySelectorAll('.wordlist-word')].map((e) => e.textContent)");
  assert.deepEqual(words, Array.from({ length: 450 }, (_, i) => `词${449 - i}`), 'newest first, each once');

  // Reopened and searched at once, before the list has arrived: slices of the whole list
  // still due must not land, nor the newest screenful drawn unsearched.
  await reader.run(`window.vellomiraWordList.close(); window.vellomiraWordList.open();
    const input = document.querySelector('.wordlist-search'); input.value = '七';
    input.dispatchEvent(new Event('input', { bubbles: true })); return true`);
  await listShows(reader, 65);
  // Slices go in one a frame: after a few more frames the list must be the same.
  assert.equal(await reader.run(`for (let i = 0; i < 5; i += 1) await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    return document.querySelectorAll('.wordlist-entry').length`), 65);
  assert.equal(await reader.run("return document.querySelector('.wordlist-count').textContent"), '65 / 450 个词');
  assert.equal(await reader.quit(), 0);
});

const outside = useOutsidePage();

test('only main on the app origin may call the list; arguments are checked by type', async () => {
  const reader = await startReader();
  assert.equal((await invoke(reader, 'wordlist_entries'))[0], 'ok');
  const rejected = [
    ['wordlist_save', {}, 'invalid args `word` for command `wordlist_save`: command wordlist_save missing required key word'],
    ['wordlist_save', { word: '天', reading: '', before: '', marked: '', after: '', lesson: '', address: '', senses: '一义' },
      'invalid args `senses` for command `wordlist_save`: invalid type: string, expected a list of strings'],
    ['wordlist_save', { word: '天', reading: '', before: '', marked: '', after: '', lesson: '', address: '', senses: ['一', 2] },
      'invalid args `senses` for command `wordlist_save`: invalid type: number in the list, expected a string'],
    ['wordlist_save', { word: 7 }, 'invalid args `word` for command `wordlist_save`: invalid type: number, expected a string'],
    ['wordlist_remove', { guid: null }, 'invalid args `guid` for command `wordlist_remove`: command wordlist_remove missing required key guid'],
    ['wordlist_export', { format: 'pdf' }, 'invalid args `format` for command `wordlist_export`: expected "anki" or "csv"'],
    ['wordlist_import', { text: ['a'] }, 'invalid args `text` for command `wordlist_import`: invalid type: array, expected a string'],
  ];
  for (const [command, args, message] of rejected) assert.deepEqual(await invoke(reader, command, args), ['err', message]);

  await reader.openExternal(`${outside.url}/external`);
  await reader.waitForLine((l) => l.startsWith('window-load-finished external '));
  for (const command of COMMANDS) {
    assert.deepEqual(await invoke(reader, command, {}, 'external'), ['err', notAllowed(command)], `external: ${command}`);
  }
  await reader.close('external');

  const mark = reader.lines.length;
  await reader.run(`location.href = ${JSON.stringify(`${outside.url}/other`)}; return true`);
  await reader.loaded(`${outside.url}/other`, { after: mark });
  for (const command of COMMANDS) {
    assert.deepEqual(await invoke(reader, command), ['err', notAllowed(command)], `other origin: ${command}`);
  }
  assert.equal(await reader.quit(), 0);
});
