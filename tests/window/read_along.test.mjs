// Reading along with the voice in the real reader window, with the reader's own voice (the
// remote service behind a closed loopback port): 跟读 reads a sentence, then highlights it
// and waits about as long as the voice took before the next; Esc stops it; 接读 run to its
// end counts as one 朗读; and the page's read-aloud heard through a day's passage counts as
// one 朗读 of that day only.
//
// The voice plays in real time under Xvfb (a silent audio sink), so the waits follow the
// real lengths of the spoken sentences; the only bounds asserted are that a pause is not
// cut short, and generous time-outs.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { APP_ORIGIN, closedPort } from './driven.mjs';
import { click, openInReader, pressKey, waitInPage } from './reader-page.mjs';
import { useReaders } from './readers.mjs';

// Its first day's passage is two short sentences, and the whole of it falls in the
// read-aloud's first (short) group of the page.
const LESSON = `${APP_ORIGIN}/vellomiratheon/vellomiratheon-01/2729.html`;
// The first match in the page is the first day's.
const BAR = '.study-bar';
const FIRST_BAR = "document.querySelectorAll('.study-bar')[0]";
const SECOND_BAR = "document.querySelectorAll('.study-bar')[1]";
const SPEAKER = '.book-header a[aria-label="语音播报"]';

// Watches without changing anything: the audio element last played, each change of the
// first bar's phase with its time and the highlighted text, and each group the page's
// read-aloud highlights.
const WATCH = `window.__phases = [];
  window.__readAloud = [];
  /* On the prototype: a property set on the registry's wrapper object is lost when the
     engine collects and remakes that wrapper. */
  const registry = Object.getPrototypeOf(CSS.highlights);
  const realSet = registry.set;
  registry.set = function (name, highlight) {
    if (name === 'vellomira-reading') window.__readAloud.push([...highlight].map((r) => r.toString()).join(''));
    return realSet.call(this, name, highlight);
  };
  const realPlay = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function () {
    if (this.src.startsWith('blob:')) window.__audio = this;
    return realPlay.call(this);
  };
  const bar = ${FIRST_BAR};
  new MutationObserver(() => {
    const h = CSS.highlights.get('vellomira-along');
    window.__phases.push({ phase: bar.getAttribute('data-along-phase'), at: performance.now(),
      wait: Number(bar.getAttribute('data-along-wait')), duration: window.__audio ? window.__audio.duration : null,
      paused: window.__audio ? window.__audio.paused : null,
      status: bar.querySelector('.along-status').textContent,
      highlighted: h ? [...h].map((r) => r.toString()).join('') : '' });
  }).observe(bar, { attributes: true, attributeFilter: ['data-along-phase'] });
  return true`;

const readers = useReaders('vellomira-read-along-');
let port;

async function openLesson() {
  port = port || await closedPort();
  const reader = await readers.launch({ env: { VELLOMIRA_TEST_HTTPS_PROXY: `http://127.0.0.1:${port}` } });
  await reader.loaded(`${APP_ORIGIN}/`);
  await openInReader(reader, LESSON);
  await waitInPage(reader, `return !!${FIRST_BAR} && !!${FIRST_BAR}.querySelector('.along-start')`);
  return reader;
}

const readCount = (reader, bar) => reader.run(`return ${bar}.querySelector('.study-read').textContent`);

test('跟读: the voice reads a sentence, the sentence stays highlighted while the reader waits as long as it took, Esc stops', async () => {
  const reader = await openLesson();
  await reader.run(WATCH);
  await click(reader, `${BAR} .along-start[data-mode="follow"]`);
  // The stop button takes the focus, so the keyboard can stop it at once.
  await waitInPage(reader, `return document.activeElement === ${FIRST_BAR}.querySelector('.along-stop')`);

  // Sentence 1 heard, then the learner's turn at it, then sentence 2 from the voice.
  await waitInPage(reader, "return window.__phases.filter((p) => p.phase === 'listen').length >= 2", { timeoutMs: 120000 });
  const phases = await reader.run('return window.__phases');
  const turn = phases.findIndex((p) => p.phase === 'repeat');
  assert.ok(turn > 0, JSON.stringify(phases));
  const [listen, repeat, next] = [phases[turn - 1], phases[turn], phases[turn + 1]];
  assert.deepEqual([listen.phase, listen.highlighted, listen.status], ['listen', '席不正，不坐。', '听第 1 句']);
  assert.deepEqual([repeat.highlighted, repeat.status, repeat.paused], ['席不正，不坐。', '请跟读第 1 句：席不正，不坐。', true]);
  assert.ok(repeat.duration > 0.3, `the sentence was spoken: ${repeat.duration} s`);
  // The pause is the length of the sentence's audio, and it is not cut short.
  assert.ok(Math.abs(repeat.wait - repeat.duration * 1000) < 50, `${repeat.wait} ms planned for ${repeat.duration} s spoken`);
  assert.ok(next.at - repeat.at >= repeat.wait - 20, `waited ${next.at - repeat.at} ms of ${repeat.wait}`);
  assert.deepEqual([next.phase, next.highlighted, next.status], ['listen', '乡人饮酒，杖者出，斯出矣。', '听第 2 句']);

  // Esc stops: no phase, no highlight, the voice quiet, the start button back in focus.
  pressKey(reader, 'Escape');
  await waitInPage(reader, `return !${FIRST_BAR}.hasAttribute('data-along-phase')`);
  assert.deepEqual(await reader.run(`const bar = ${FIRST_BAR};
    return [bar.querySelector('.along-status').textContent, CSS.highlights.has('vellomira-along'), window.__audio.paused,
      document.activeElement === bar.querySelector('.along-start[data-mode="follow"]'), bar.querySelector('.along-stop').hidden]`),
  ['跟读已停止。', false, true, true, true]);
  // Stopped part-way: not a reading.
  assert.equal(await readCount(reader, FIRST_BAR), '朗读 0/3');
  assert.equal(await reader.quit(), 0);
});

test('接读 run to its end counts one 朗读; the page read aloud through a day\'s passage counts one for that day', async () => {
  const reader = await openLesson();
  // 接读: the voice reads line 1, the learner has line 2, highlighted, and then it ends.
  await reader.run(WATCH);
  await click(reader, `${BAR} .along-start[data-mode="turns"]`);
  await waitInPage(reader, `return ${FIRST_BAR}.getAttribute('data-along-phase') === 'repeat'`, { timeoutMs: 120000 });
  assert.deepEqual(await reader.run(`const h = CSS.highlights.get('vellomira-along');
    return [[...h].map((r) => r.toString()).join(''), ${FIRST_BAR}.querySelector('.along-status').textContent]`),
  ['乡人饮酒，杖者出，斯出矣。', '请接读第 2 行：乡人饮酒，杖者出，斯出矣。']);
  await waitInPage(reader, `return ${FIRST_BAR}.querySelector('.study-read').textContent === '朗读 1/3'`, { timeoutMs: 60000 });
  assert.equal(await reader.run(`return ${FIRST_BAR}.querySelector('.along-status').textContent`), '接读完成，记一次朗读。');

  // The page's read-aloud: once its first group (which holds day 1's passage) is heard, day 1
  // counts once more, and day 2, not yet read, does not.
  await click(reader, SPEAKER);
  await waitInPage(reader, `return ${FIRST_BAR}.querySelector('.study-read').textContent === '朗读 2/3'`, { timeoutMs: 120000 });
  assert.equal(await readCount(reader, SECOND_BAR), '朗读 0/3');
  await click(reader, SPEAKER);
  const record = await reader.run("return (await window.__VELLOMIRA__.core.invoke('study_record', {})).record");
  assert.deepEqual(Object.values(record.days).map((d) => d.reads), [2]);
  // The first group read aloud holds the passage, and not the bar's buttons.
  const [group] = await reader.run('return window.__readAloud');
  assert.ok(group.includes('乡人饮酒，杖者出，斯出矣。') && !/朗读|跟读/.test(group), group);
  assert.equal(await reader.quit(), 0);
});
