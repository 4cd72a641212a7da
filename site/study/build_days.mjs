// Writes study/days.json into the built site: every day section of every lesson, the unit a
// learner studies, read from the content source; study/days-index.json beside it, each day's
// id and heading only, which is all the review page's list needs (the full file is two
// megabytes, mostly passages, and fetching and parsing it held the list back); and copies the
// study's page modules (runtime/) beside them.
// Usage: node build_days.mjs <content dir> <site dir>
//
// days.json is { days: [{ id, volume, lesson, day, url, anchor, heading, source, passage,
// practice, remember, chars }] } in reading order. `id` is "<lesson>-<day>-<hash>", the hash
// taken over the passage's Han characters only, so an edit of the punctuation, the hint or
// the heading keeps the learner's record of that day; a changed passage is a new day to learn.
// `anchor` is the day heading's id in the built lesson page. `chars` is the course's own count
// ("今天的经文共80字"), else the passage's Han characters.
import { createHash } from 'node:crypto';
import { readFileSync, readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { writeIfChanged } from '../build_tools/write_if_changed.mjs';

const HAN = /\p{Script=Han}/gu;
const NUMERALS = { 一: 1, 二: 2, 三: 3, 四: 4, 五: 5, 六: 6, 七: 7, 八: 8, 九: 9, 十: 10 };
const SOURCE_PREFIX = '诵读经文：';
const REMEMBER_PREFIX = '记住这一句：';

// "第三天…" -> 3; numerals up to 十九 (no lesson has more than eight days).
export function dayNumber(heading) {
  const m = /^第([一二三四五六七八九十]+)天/.exec(heading);
  if (!m) return null;
  const [a, b] = [...m[1]];
  if (a === '十') return 10 + (b ? NUMERALS[b] : 0);
  return NUMERALS[a];
}

export function dayId(lesson, day, passage) {
  const han = passage.join('').match(HAN)?.join('') ?? '';
  return `${lesson}-${day}-${createHash('sha256').update(han).digest('hex').slice(0, 8)}`;
}

// The day sections of one lesson file: per "## " heading, its marked and plain lines.
export function readDays(text) {
  const body = text.split('\n---\n').slice(1).join('\n---\n');
  const days = [];
  for (const raw of body.split('\n')) {
    const line = raw.trim();
    if (!line) continue;
    if (line.startsWith('## ')) {
      days.push({ heading: line.slice(3).trim(), source: '', passage: [], practice: '', remember: '' });
      continue;
    }
    const day = days[days.length - 1];
    if (!day) continue;
    const m = /^\{(\w+)\}\s*(.*)$/.exec(line);
    const [mark, content] = m ? [m[1], m[2]] : ['', line];
    if (mark === 'scripture') {
      if (content.startsWith(SOURCE_PREFIX)) day.source = content.slice(SOURCE_PREFIX.length);
      else day.passage.push(content);
    } else if (mark === 'summary' && content.startsWith(REMEMBER_PREFIX)) {
      day.remember = content.slice(REMEMBER_PREFIX.length);
    } else if (mark === '' && !day.practice) {
      day.practice = content;
    }
  }
  return days;
}

export function buildDays(contentDir, siteDir) {
  const out = [];
  const volumes = readdirSync(contentDir).filter((d) => /^vellomiratheon-\d\d$/.test(d)).sort();
  for (const folder of volumes) {
    const volume = Number(folder.slice(-2));
    const lessons = readdirSync(join(contentDir, folder))
      .filter((f) => /^\d+\.txt$/.test(f)).map((f) => Number(f.slice(0, -4))).sort((a, b) => a - b);
    for (const lesson of lessons) {
      const days = readDays(readFileSync(join(contentDir, folder, `${lesson}.txt`), 'utf8'));
      if (!days.length) continue;
      const url = `vellomiratheon/${folder}/${lesson}.html`;
      const html = readFileSync(join(siteDir, url), 'utf8');
      const anchors = [...html.matchAll(/<h2 id="([^"]*)"/g)].map((m) => m[1]);
      if (anchors.length !== days.length) {
        throw new Error(`${url}: ${anchors.length} day headings in the page, ${days.length} in the source`);
      }
      days.forEach((d, i) => {
        const day = dayNumber(d.heading);
        if (day === null) throw new Error(`${url}: a day heading without its day: ${d.heading}`);
        if (!d.passage.length) throw new Error(`${url}: ${d.heading} has no passage`);
        const counted = /共(\d+)字/.exec(d.practice);
        out.push({
          id: dayId(lesson, day, d.passage), volume, lesson, day, url, anchor: anchors[i],
          heading: d.heading, source: d.source, passage: d.passage, practice: d.practice,
          remember: d.remember,
          chars: counted ? Number(counted[1]) : (d.passage.join('').match(HAN) ?? []).length,
        });
      });
    }
  }
  const ids = new Set(out.map((d) => d.id));
  if (ids.size !== out.length) throw new Error('two day sections share an identifier');
  return out;
}

// Each day's id and heading, in reading order.
export function daysIndex(days) {
  return { days: days.map((d) => ({ id: d.id, heading: d.heading })) };
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [contentDir, siteDir] = process.argv.slice(2);
  if (!contentDir || !siteDir) {
    console.error('usage: node build_days.mjs <content dir> <site dir>');
    process.exit(2);
  }
  const days = buildDays(contentDir, siteDir);
  writeIfChanged(join(siteDir, 'study', 'days.json'), JSON.stringify({ days }));
  writeIfChanged(join(siteDir, 'study', 'days-index.json'), JSON.stringify(daysIndex(days)));
  // The page modules of study (the schedule), as they are.
  const runtime = join(dirname(fileURLToPath(import.meta.url)), 'runtime');
  for (const file of readdirSync(runtime).filter((f) => f.endsWith('.js'))) {
    writeIfChanged(join(siteDir, 'study', file), readFileSync(join(runtime, file), 'utf8'));
  }
  console.log(`study days: ${days.length}`);
}
