// The page's scheduling layer over the pinned FSRS library, at its edges: a first review,
// a lapse, a long gap, and what counts as due.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { CLOCK_OFFSET_KEY, GRADES, createScheduler, dueCards, isDue, pageNow } from '../../site/study/runtime/schedule.js';

const require = createRequire(join(process.env.VELLOMIRA_NODE_MODULES, 'noop.js'));
const library = require('ts-fsrs');
const scheduler = createScheduler(library);
const DAY = 86400000;
const at = (iso) => new Date(iso);
const daysBetween = (a, b) => (new Date(b) - new Date(a)) / DAY;

// Reviews a card through `steps` ([grade, days after the previous review]) from a start.
function history(steps, start = '2026-01-01T08:00:00.000Z') {
  let now = at(start);
  let state = null;
  const out = [];
  for (const [grade, after] of steps) {
    now = new Date(now.getTime() + after * DAY);
    const next = scheduler.grade(state, grade, now);
    out.push({ now, ...next });
    state = next.state;
  }
  return out;
}

test('first review: again and hard come back the same day, easy waits days, and the order holds', () => {
  const first = Object.fromEntries(GRADES.map(({ grade }) => [grade, history([[grade, 0]])[0]]));
  const start = '2026-01-01T08:00:00.000Z';
  assert.ok(daysBetween(start, first[1].state.due) < 1, 'again: within the day');
  assert.ok(daysBetween(start, first[4].state.due) >= 1, 'easy: a day or more');
  for (const g of [1, 2, 3]) assert.ok(first[g].state.due <= first[g + 1].state.due, `grade ${g} not later than ${g + 1}`);
  // What the host stores is plain JSON: dates as ISO text, and the log names the grade.
  for (const { state, log } of Object.values(first)) {
    assert.equal(typeof state.due, 'string');
    assert.deepEqual(JSON.parse(JSON.stringify(state)), state);
    assert.equal(typeof log.review, 'string');
  }
  assert.equal(first[3].log.rating, 3);
  assert.equal(first[1].state.lapses, 0);
  assert.equal(first[3].state.reps, 1);
});

test('a lapse: forgetting a learned card counts a lapse and brings it back sooner', () => {
  const learned = history([[3, 0], [3, 1], [3, 3], [3, 8]]);
  const before = learned.at(-1);
  const interval = daysBetween(before.now, before.state.due);
  assert.ok(interval > 5, `a learned card waits (${interval} days)`);
  const lapsed = scheduler.grade(before.state, 1, at(before.state.due));
  assert.equal(lapsed.state.lapses, 1);
  assert.ok(daysBetween(before.state.due, lapsed.state.due) < 1, 'relearnt within the day');
  assert.ok(lapsed.state.stability < before.state.stability, 'stability drops');
});

test('a long gap: a card reviewed a year late and remembered waits longer than on time', () => {
  const base = history([[3, 0], [3, 1], [3, 3]]);
  const last = base.at(-1);
  const onTime = scheduler.grade(last.state, 3, at(last.state.due));
  const late = scheduler.grade(last.state, 3, new Date(new Date(last.state.due).getTime() + 365 * DAY));
  assert.ok(daysBetween(late.log.review, late.state.due) > daysBetween(onTime.log.review, onTime.state.due));
  assert.ok(late.log.elapsed_days >= 365);
});

test('due cards: only those due, longest overdue first; the page clock follows its offset', () => {
  const now = at('2026-03-01T00:00:00.000Z');
  const record = { cards: {
    b: { state: { due: '2026-02-20T00:00:00.000Z' } },
    a: { state: { due: '2026-02-01T00:00:00.000Z' } },
    later: { state: { due: '2026-03-02T00:00:00.000Z' } },
    exact: { state: { due: '2026-03-01T00:00:00.000Z' } },
  } };
  assert.deepEqual(dueCards(record, now).map((d) => d.card), ['a', 'b', 'exact']);
  assert.deepEqual(dueCards({}, now), []);
  assert.equal(isDue(record.cards.later.state, new Date(now.getTime() + DAY)), true);
  assert.throws(() => scheduler.grade(null, 5, now), RangeError);

  const storage = new Map([[CLOCK_OFFSET_KEY, String(2 * DAY)]]);
  const moved = pageNow({ getItem: (k) => storage.get(k) ?? null });
  assert.ok(Math.abs(moved.getTime() - (Date.now() + 2 * DAY)) < 60000);
  const plain = pageNow({ getItem: () => null });
  assert.ok(Math.abs(plain.getTime() - Date.now()) < 60000);
});
