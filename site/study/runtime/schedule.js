// The schedule of the learner's cards (a day's passage, a word): a thin layer over the FSRS
// library, which the page loads and hands in, so that Node tests can load this file as it is.
// The host only stores what this computes: a card's state and each review's log entry, both
// as plain JSON (dates as ISO text).

// 重来 / 困难 / 良好 / 轻松, keys 1–4: the library's ratings Again, Hard, Good, Easy.
export const GRADES = [
  { grade: 1, name: '重来' },
  { grade: 2, name: '困难' },
  { grade: 3, name: '良好' },
  { grade: 4, name: '轻松' },
];

// The test seam for "now": a clock offset in milliseconds kept in the page's storage, so a
// test can move the learner's clock forward without touching the host or the system clock.
export const CLOCK_OFFSET_KEY = 'vellomira.study.clockOffset';

export function pageNow(storage = globalThis.localStorage) {
  let offset = 0;
  try {
    offset = Number(storage?.getItem(CLOCK_OFFSET_KEY)) || 0;
  } catch {
    // storage refused (a sandboxed frame): the real clock
  }
  return new Date(Date.now() + offset);
}

const DATE_FIELDS = ['due', 'last_review', 'review'];

function toJson(object) {
  const out = {};
  for (const [key, value] of Object.entries(object)) out[key] = value instanceof Date ? value.toISOString() : value;
  return out;
}

function fromJson(object) {
  const out = { ...object };
  for (const key of DATE_FIELDS) if (typeof out[key] === 'string') out[key] = new Date(out[key]);
  return out;
}

export function createScheduler(library) {
  // Without fuzz the same history gives the same schedule, which the learner can trust
  // and the tests can state.
  const scheduler = library.fsrs(library.generatorParameters({ enable_fuzz: false }));
  return {
    // The state of a card never reviewed, due at once.
    newCard(now) {
      return toJson(library.createEmptyCard(now));
    },
    // The card's next state and the review's log entry after `grade` (1–4) at `now`;
    // `state` null for a first review.
    grade(state, grade, now) {
      if (!GRADES.some((g) => g.grade === grade)) throw new RangeError(`grade ${grade} is not 1–4`);
      const card = state ? fromJson(state) : library.createEmptyCard(now);
      const { card: next, log } = scheduler.next(card, now, grade);
      return { state: toJson(next), log: toJson(log) };
    },
  };
}

// Whether a stored state is due at `now`.
export function isDue(state, now) {
  return new Date(state.due).getTime() <= now.getTime();
}

// The cards of a record due at `now`, the longest overdue first: [{ card, due }].
// Each due date is read once: parsing it in the sort's comparisons cost tens of milliseconds
// for a record of two thousand cards.
export function dueCards(record, now) {
  const limit = now.getTime();
  const due = [];
  for (const [card, { state }] of Object.entries(record?.cards ?? {})) {
    if (!state) continue;
    const at = new Date(state.due).getTime();
    if (at <= limit) due.push({ card, due: state.due, at });
  }
  due.sort((a, b) => a.at - b.at || (a.card < b.card ? -1 : 1));
  return due.map(({ card, due: when }) => ({ card, due: when }));
}
