// The shape of the course: volumes, their lesson numbers in reading order, and how many
// day sections each lesson has.

export const VOLUME_PLAN = [
  { number: 1, title: '01·论语（上）', source: 'lunyuUpper', book: '论语' },
  { number: 2, title: '02·论语（下）', source: 'lunyuLower', book: '论语' },
  { number: 3, title: '03·孟子（上）', source: 'mengziUpper', book: '孟子' },
  { number: 4, title: '04·孟子（下）', source: 'mengziLower', book: '孟子' },
  { number: 5, title: '05·大学·中庸', source: 'daxueZhongyong', book: '大学》《中庸' },
  { number: 6, title: '06·诗经·国风', source: 'guofeng', book: '诗经' },
  { number: 7, title: '07·诗经·雅颂', source: 'yasong', book: '诗经' },
  { number: 8, title: '08·楚辞', source: 'chuci', book: '楚辞' },
  { number: 9, title: '09·古文观止（一）', source: 'guwen1', book: '古文观止' },
  { number: 10, title: '10·古文观止（二）', source: 'guwen2', book: '古文观止' },
  { number: 11, title: '11·古文观止（三）', source: 'guwen3', book: '古文观止' },
  { number: 12, title: '12·唐诗三百首', source: 'tangshi', book: '唐诗三百首' },
  { number: 13, title: '13·千家诗', source: 'qianjiashi', book: '千家诗' },
  { number: 14, title: '14·宋词选读', source: 'songci', book: '宋词三百首' },
  { number: 15, title: '15·蒙学经典', source: 'mengxue', book: '三字经》《千字文》《弟子规' },
];

const steps = (from, to, step = 2) => Array.from({ length: (to - from) / step + 1 }, (_, i) => from + i * step);

// Lesson numbers by volume, in reading order.
export const LESSON_NUMBERS = [
  [2657, 2696, 2698, 2701, ...steps(2703, 2729)],
  [...steps(2731, 2751), ...steps(2754, 2766)],
  steps(2768, 2802),
  steps(2804, 2838),
  steps(2840, 2874),
  steps(2876, 2910),
  steps(2913, 2947),
  steps(2949, 2983),
  steps(2985, 3019),
  [...steps(3021, 3029), ...steps(3033, 3055)],
  steps(3057, 3091),
  steps(3093, 3127),
  steps(3129, 3163),
  steps(3165, 3199),
  steps(3201, 3235),
];

// The course opens with a guide and closes with a review: neither has day sections.
export const INTRO_LESSON = 2657;
export const CLOSING_LESSON = 3235;
// Lesson 3029 stands before the gap where 3031 would be and carries one extra day.
export const EIGHT_DAY_LESSON = 3029;
const DAYS_PER_LESSON = 7;

// Update times: spread over the months the course was written, ending on 2025-10-23.
function updatedAt(index, count) {
  const first = Date.UTC(2025, 4, 12, 8, 0, 0);
  const last = Date.UTC(2025, 9, 23, 21, 7, 9);
  const at = new Date(first + Math.round(((last - first) * index) / (count - 1) / 1000) * 1000);
  const two = (n) => String(n).padStart(2, '0');
  return `${at.getUTCFullYear()}-${two(at.getUTCMonth() + 1)}-${two(at.getUTCDate())} ${two(at.getUTCHours())}:${two(at.getUTCMinutes())}:${two(at.getUTCSeconds())}`;
}

export function planLessons() {
  const all = LESSON_NUMBERS.flat();
  return LESSON_NUMBERS.flatMap((numbers, v) =>
    numbers.map((number, i) => ({
      number,
      volume: v + 1,
      indexInVolume: i + 1,
      kind: number === INTRO_LESSON ? 'intro' : number === CLOSING_LESSON ? 'closing' : 'study',
      days: number === INTRO_LESSON || number === CLOSING_LESSON ? 0 : number === EIGHT_DAY_LESSON ? 8 : DAYS_PER_LESSON,
      updated: updatedAt(all.indexOf(number), all.length),
    })),
  );
}
