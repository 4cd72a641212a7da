// The study record's page and files in the real reader window: the 学习记录 page drawn from a
// fixture record at a fixed page clock (calendar, streak, characters, volumes, forecast); the
// record exported through the native save dialog and read back, the passages as cloze notes,
// an exported record merged back through the page's import, damaged and oversized files
// refused; and a damaged record told once, on a lesson page opened first.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { APP_ORIGIN } from './driven.mjs';
import { RUNTIME_STARTED, click, dialogMessage, focusDialog, openInReader, pressKey, waitInPage } from './reader-page.mjs';
import { oneReaderAtATime, useReaders } from './readers.mjs';

const LESSON = `${APP_ORIGIN}/vellomiratheon/vellomiratheon-01/2696.html`;
const IDENTIFIER = JSON.parse(readFileSync(new URL('../../config/app.json', import.meta.url), 'utf8')).identifier;
const DAYS = JSON.parse(readFileSync(process.env.VELLOMIRA_DAYS, 'utf8')).days;
const xdotool = (...args) => execFileSync('xdotool', args, { encoding: 'utf8' }).trim();

const readers = useReaders('vellomira-study-record-');
const one = oneReaderAtATime(readers);
const recordFile = () => path.join(readers.home, '.local', 'share', IDENTIFIER, 'study.json');

const invoke = (reader, command, args = {}) => reader.run(`try {
    return ['ok', await window.__VELLOMIRA__.core.invoke(${JSON.stringify(command)}, ${JSON.stringify(args)})];
  } catch (e) { return ['err', String(e)]; }`);

// The page's "today": noon of Wednesday 17 June 2026 on the learner's clock, far from midnight.
const at = (month, day, hour = 10) => new Date(2026, month - 1, day, hour).toISOString();
const TODAY = new Date(2026, 5, 17, 12);

// Volume 1's first three days finished on 15, 16 and 17 June (so a three-day streak, with
// nothing on the 14th) and all three practised; a day of volume 3 finished in January.
const v1 = DAYS.filter((d) => d.volume === 1);
const v3 = DAYS.filter((d) => d.volume === 3);
const state = (due) => ({ due, stability: 3, difficulty: 5, elapsed_days: 0, scheduled_days: 3, learning_steps: 0,
  reps: 1, lapses: 0, state: 2, last_review: at(6, 13) });
const review = (card, grade, when) => ({ rating: grade, state: 2, due: when, card, grade, at: when });
function fixture() {
  return {
    format: 'vellomira-study', version: 1,
    days: {
      [v1[0].id]: { reads: 3, read: at(6, 15), done: at(6, 15) },
      [v1[1].id]: { done: at(6, 16) },
      [v1[2].id]: { done: at(6, 17, 9) },
      [v3[0].id]: { done: at(1, 5) },
    },
    cards: {
      [`p:${v1[0].id}`]: { state: state(at(6, 16)), updated: at(6, 13) },       // overdue: today
      [`p:${v1[1].id}`]: { state: state(at(6, 20)), updated: at(6, 17) },       // in three days
      [`p:${v1[2].id}`]: { state: state(at(7, 30)), updated: at(6, 17) },       // beyond 30 days
    },
    log: [
      review(`p:${v1[0].id}`, 3, at(6, 10)),
      ...[1, 2, 3, 4, 5, 6, 7].map((minute) => review(`p:${v1[0].id}`, 1, at(6, 13).replace(':00:00.', `:0${minute}:00.`))),
      review(`p:${v1[1].id}`, 3, at(6, 17)),
      review(`p:${v1[2].id}`, 4, at(6, 17, 11)),
    ],
  };
}

// A reader on the fixture record, its page clock at TODAY, on the home page.
async function readerOnFixture() {
  await one.stop();
  mkdirSync(path.dirname(recordFile()), { recursive: true });
  writeFileSync(recordFile(), JSON.stringify(fixture()));
  const reader = await one.start();
  await reader.run(`localStorage.setItem('vellomira.study.clockOffset', String(${TODAY.getTime()} - Date.now()));
    location.reload(); return true`);
  await waitInPage(reader, `return ${RUNTIME_STARTED} && !!document.querySelector('.study-record-link')`);
  return reader;
}

test('a month that begins in this week has its name drawn whole over the last column', async () => {
  const reader = await readerOnFixture();
  // Wednesday 3 June: this week's Monday is the 1st, so the last column carries "6月".
  await reader.run(`localStorage.setItem('vellomira.study.clockOffset', String(${new Date(2026, 5, 3, 12).getTime()} - Date.now()));
    window.__beforeReload = true; location.reload(); return true`);
  await waitInPage(reader, `return !window.__beforeReload && ${RUNTIME_STARTED} && !!document.querySelector('.study-record-link')`);
  await click(reader, '.study-record-link');
  await waitInPage(reader, "const p = document.querySelector('.study-record-page'); return !!p && !p.hidden && !!p.querySelector('.study-calendar')");
  const labels = await reader.run(`const svg = document.querySelector('.study-calendar'), box = svg.getBoundingClientRect();
    return [...svg.querySelectorAll('text')].map((t) => { const r = t.getBoundingClientRect();
      return [t.textContent, r.left >= box.left - 0.5 && r.right <= box.right + 0.5]; })`);
  const last = labels.filter(([name]) => name.endsWith('月')).at(-1);
  assert.deepEqual(last, ['6月', true], JSON.stringify(labels));
  assert.deepEqual(labels.filter(([, inside]) => !inside), []);
});

const statusIs = (pattern) => `const s = document.querySelector('.study-record-status'); return !!s && ${pattern}.test(s.textContent)`;
const statusText = (reader) => reader.run("return document.querySelector('.study-record-status').textContent");

test('the 学习记录 page draws the year, the streak, the characters, the volumes and the forecast from the record', async () => {
  const reader = await readerOnFixture();
  await click(reader, '.study-record-link');
  await waitInPage(reader, "const p = document.querySelector('.study-record-page'); return !!p && !p.hidden && !!p.querySelector('.study-calendar')");
  assert.equal(await reader.run('return location.hash'), '', 'the page opens over the home page');

  // One cell a day from the Monday 52 weeks before this week's up to today, Monday on top.
  const cells = await reader.run(`return [...document.querySelectorAll('.study-cell')].map((c) =>
    [c.getAttribute('data-date'), Number(c.getAttribute('data-count')), c.getAttribute('class'), c.querySelector('title').textContent])`);
  assert.equal(cells.length, 52 * 7 + 3, 'today is a Wednesday: three cells in its week');
  assert.equal(cells[0][0], '2025-06-16');
  assert.equal(cells.at(-1)[0], '2026-06-17');
  const byDate = Object.fromEntries(cells.map(([date, ...rest]) => [date, rest]));
  assert.deepEqual(byDate['2026-06-17'], [3, 'study-cell level-2', '2026年6月17日：学习 3 项']);
  assert.deepEqual(byDate['2026-06-16'], [1, 'study-cell level-1', '2026年6月16日：学习 1 项']);
  assert.deepEqual(byDate['2026-06-15'], [2, 'study-cell level-2', '2026年6月15日：学习 2 项']);
  assert.deepEqual(byDate['2026-06-14'], [0, 'study-cell level-0', '2026年6月14日：未学习']);
  assert.deepEqual(byDate['2026-06-13'], [7, 'study-cell level-4', '2026年6月13日：学习 7 项']);
  assert.deepEqual(byDate['2026-01-05'], [1, 'study-cell level-1', '2026年1月5日：学习 1 项']);
  assert.equal(cells.filter(([, count]) => count > 0).length, 6);
  // Darker for more done.
  const fills = await reader.run(`return [0, 1, 2, 3, 4].map((n) => {
    const r = document.createElementNS('http://www.w3.org/2000/svg', 'rect'); r.setAttribute('class', 'study-cell level-' + n);
    document.querySelector('.study-calendar').appendChild(r);
    const c = getComputedStyle(r).fill.match(/\\d+/g).slice(0, 3).map(Number); r.remove();
    return c[0] + c[1] + c[2]; })`);
  for (let i = 1; i < fills.length; i++) assert.ok(fills[i] < fills[i - 1], `level ${i} is darker: ${fills}`);

  const text = (selector) => reader.run(`return document.querySelector(${JSON.stringify(selector)}).textContent`);
  assert.equal(await text('.study-calendar-summary'), '过去一年学习 6 天；最多的一天是 2026年6月13日（7 项）。');
  assert.equal(await reader.run("return document.querySelector('.study-calendar').getAttribute('aria-labelledby')"), 'study-calendar-summary');
  assert.equal(await text('.study-streak'), '连续学习 3 天');
  assert.equal(await text('.study-chars'), `已背诵 ${v1[0].chars + v1[1].chars + v1[2].chars} 字`);

  const volumes = await reader.run(`return [...document.querySelectorAll('.study-volume')].map((v) =>
    [v.querySelector('.study-volume-name').textContent, v.querySelector('.study-volume-count').textContent, v.querySelector('.study-volume-bar > span').style.width])`);
  const volumeCount = new Set(DAYS.map((d) => d.volume)).size;
  assert.equal(volumes.length, volumeCount);
  assert.deepEqual(volumes[0], ['第一卷', `3 / ${v1.length} 天`, `${(300 / v1.length).toFixed(1)}%`]);
  assert.deepEqual(volumes[2], ['第三卷', `1 / ${v3.length} 天`, `${(100 / v3.length).toFixed(1)}%`]);
  assert.equal(volumes[1][1], `0 / ${DAYS.filter((d) => d.volume === 2).length} 天`);

  const forecast = await reader.run(`return [...document.querySelectorAll('.study-forecast-day')].map((g) =>
    [Number(g.getAttribute('data-count')), g.querySelector('title').textContent])`);
  assert.equal(forecast.length, 30);
  assert.deepEqual(forecast[0], [1, '今天：复习 1 次']);
  assert.deepEqual(forecast[3], [1, '6月20日：复习 1 次']);
  assert.equal(forecast.reduce((n, [count]) => n + count, 0), 2);
  assert.equal(await text('.study-forecast-summary'), '未来30天共复习 2 次，今天 1 次。');

  // Escape closes it; the hash opens it again after a reload.
  pressKey(reader, 'Escape');
  await waitInPage(reader, "return document.querySelector('.study-record-page').hidden");
  await reader.run("location.hash = '#study-record'; location.reload(); return true");
  await waitInPage(reader, "const p = document.querySelector('.study-record-page'); return !!p && !p.hidden && document.querySelectorAll('.study-cell').length > 0");
  assert.equal(await reader.quit(), 0);
});

test('the record exported through the save dialog reads back, and an exported record merges back by import', async () => {
  const documents = path.join(readers.home, 'Documents');
  rmSync(documents, { recursive: true, force: true });
  mkdirSync(documents, { recursive: true });
  mkdirSync(path.join(readers.home, '.config'), { recursive: true });
  writeFileSync(path.join(readers.home, '.config', 'user-dirs.dirs'), 'XDG_DOCUMENTS_DIR="$HOME/Documents"\n');
  const reader = await readerOnFixture();
  await reader.run('window.vellomiraStudyRecord.open(); return true');
  await waitInPage(reader, 'return document.querySelectorAll(".study-cell").length > 0');

  async function exportWith(format) {
    await reader.run(`document.querySelector('[data-export="${format}"]').scrollIntoView({ block: 'center' }); return true`);
    await click(reader, `.study-record-tools [data-export="${format}"]`);
    await focusDialog(reader, '导出学习记录');
    xdotool('key', '--clearmodifiers', 'Return');
    await waitInPage(reader, statusIs('/^已导出到 /'));
    const written = (await statusText(reader)).slice('已导出到 '.length);
    assert.equal(path.dirname(written), documents);
    return written;
  }

  // The JSON is the record as kept: every state and the whole log.
  const jsonFile = await exportWith('json');
  assert.match(path.basename(jsonFile), /^学习记录-\d{4}-\d{2}-\d{2}\.json$/);
  const exported = JSON.parse(readFileSync(jsonFile, 'utf8'));
  assert.deepEqual(exported, fixture());

  const csvFile = await exportWith('csv');
  const csv = readFileSync(csvFile, 'utf8');
  assert.ok(csv.startsWith('\uFEFFcard,passage,grade,grade_name,reviewed_at\r\n'));
  const rows = csv.slice(1).split('\r\n').filter(Boolean);
  assert.equal(rows.length, 1 + fixture().log.length);
  assert.equal(rows.at(-1), `p:${v1[2].id},${v1[2].heading},4,轻松,${at(6, 17, 11)}`);

  const notesFile = await exportWith('anki');
  const notes = readFileSync(notesFile, 'utf8').split('\n').filter(Boolean);
  assert.deepEqual(notes.slice(0, 3), ['#separator:tab', '#html:true', '#notetype:Cloze']);
  const bodies = notes.filter((l) => !l.startsWith('#'));
  assert.deepEqual(bodies.map((l) => l.split('\t')[0]), [...v1.slice(0, 3), v3[0]].map((d) => `vellomira-study-${d.id}`));
  assert.match(bodies[0].split('\t')[1], /^\{\{c1::[^}]+\}\}[，。；：？！、]*“?\{\{c2::/);

  // Import through the page's picker: the exported record with a newer state of one card,
  // a review from elsewhere, and a day finished elsewhere.
  const other = structuredClone(exported);
  other.cards[`p:${v1[0].id}`] = { state: state(at(8, 1)), updated: at(6, 17, 11) };
  other.log.push(review(`p:${v1[0].id}`, 4, at(6, 17, 11)));
  other.days[v1[3].id] = { done: at(6, 17, 11) };
  const pick = (name, text) => reader.run(`const t = new DataTransfer();
    t.items.add(new File([${JSON.stringify(text)}], ${JSON.stringify(name)}, { type: 'application/json' }));
    const input = document.querySelector('.study-record-file'); input.files = t.files;
    input.dispatchEvent(new Event('change')); return true`);
  await pick('other.json', JSON.stringify(other));
  await waitInPage(reader, statusIs('/^已导入/'));
  assert.equal(await statusText(reader), '已导入：新增卡片 0 张，更新 1 张，复习记录 1 条，学习日 1 个。');
  const merged = JSON.parse(readFileSync(recordFile(), 'utf8'));
  assert.equal(merged.cards[`p:${v1[0].id}`].state.due, at(8, 1));
  assert.equal(merged.log.length, fixture().log.length + 1);
  assert.equal(merged.days[v1[3].id].done, at(6, 17, 11));
  await waitInPage(reader, `return document.querySelector('.study-volume .study-volume-count').textContent === '4 / ${v1.length} 天'`);
  // The same file again changes nothing.
  await pick('other.json', JSON.stringify(other));
  await waitInPage(reader, statusIs('/^已导入：新增卡片 0 张，更新 0 张，复习记录 0 条，学习日 0 个。$/'));

  // Damaged, another file, and oversized: refused, the record untouched.
  await pick('cut.json', JSON.stringify(other).slice(0, 200));
  await waitInPage(reader, statusIs('/^导入失败：无法导入：这不是阅读器导出的学习记录，或文件已损坏。$/'));
  await pick('list.txt', '#separator:tab\n');
  await waitInPage(reader, statusIs('/^导入失败：无法导入：这不是阅读器导出的学习记录，或文件已损坏。$/'));
  await reader.run(`const t = new DataTransfer(); t.items.add(new File([new Uint8Array(3 * 1024 * 1024 + 1)], 'big.json'));
    const input = document.querySelector('.study-record-file'); input.files = t.files;
    input.dispatchEvent(new Event('change')); return true`);
  await waitInPage(reader, statusIs('/^导入失败：无法导入：文件过大（最多 3 MiB）。$/'));
  assert.deepEqual(await invoke(reader, 'study_import', { text: ' '.repeat(3 * 1024 * 1024 + 1) }),
    ['err', '无法导入：文件过大（最多 3 MiB）。']);
  assert.deepEqual(JSON.parse(readFileSync(recordFile(), 'utf8')), merged);
  assert.equal(await reader.quit(), 0);
});

test('a damaged record is kept aside and told once, on a lesson page opened first', async () => {
  await one.stop();
  const file = recordFile();
  mkdirSync(path.dirname(file), { recursive: true });
  writeFileSync(file, '{"format":"vellomira-study","version":1,\n"days":{"x":{"do');
  // The learner goes straight to a lesson: the home page is left before it has loaded.
  const reader = await one.launch();
  await reader.queueScript(`location.replace(${JSON.stringify(LESSON)})`);
  const notice = dialogMessage(await reader.waitForLine((l) => l.startsWith('dialog main alert ')));
  assert.match(notice, /^学习记录文件已损坏（.*），原文件已保存为 study\.json\.damaged-[^；]+；学习记录从空白开始。$/);
  assert.equal(await reader.run('return location.href'), LESSON);
  const aside = readdirSync(path.dirname(file)).find((name) => name.startsWith('study.json.damaged-'));
  assert.ok(aside && notice.includes(aside));
  assert.ok(readFileSync(path.join(path.dirname(file), aside), 'utf8').endsWith('"do'));
  assert.ok(!existsSync(file));
  // Told once: the next page is not told again.
  const mark = reader.lines.length;
  await openInReader(reader, `${APP_ORIGIN}/vellomiratheon/vellomiratheon-01/2698.html`);
  assert.deepEqual(await invoke(reader, 'study_notice'), ['ok', { notice: null }]);
  assert.ok(!reader.lines.slice(mark).some((l) => l.startsWith('dialog main alert ')));
  assert.equal(await reader.quit(), 0);
});
