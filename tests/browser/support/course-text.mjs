// Reads the course text the site is built from, so tests name lessons, titles and
// day headings as the content has them instead of copying them.
import { readdirSync, readFileSync } from 'node:fs';

const CONTENT = new URL('../../../site/content/', import.meta.url);

// Every lesson: { path, title, days: [{ heading, text }] }, in reading order.
export function lessons() {
  const found = [];
  for (const volume of readdirSync(CONTENT).filter((name) => /^vellomiratheon-\d\d$/.test(name)).sort()) {
    const folder = new URL(`${volume}/`, CONTENT);
    for (const file of readdirSync(folder).filter((name) => /^\d+\.txt$/.test(name)).sort()) {
      const [head, body = ''] = readFileSync(new URL(file, folder), 'utf8').split(/^---$/m);
      const title = /^title:\s*(.*)$/m.exec(head)[1].trim();
      const days = [];
      for (const line of body.split('\n')) {
        if (line.startsWith('## ')) days.push({ heading: line.slice(3).trim(), text: '' });
        else if (days.length) days[days.length - 1].text += `${line}\n`;
      }
      found.push({ path: `/vellomiratheon/${volume}/${file.replace('.txt', '.html')}`, title, days });
    }
  }
  return found;
}

// The one lesson whose day sections hold `word`, with the heading of the first such section.
export function onlyLessonWith(word) {
  const hits = lessons().filter((lesson) => lesson.title.includes(word) || lesson.days.some((d) => d.text.includes(word)));
  if (hits.length !== 1) throw new Error(`"${word}" is in ${hits.length} lessons, the test needs exactly one`);
  const [lesson] = hits;
  return { ...lesson, heading: lesson.days.find((d) => d.text.includes(word)).heading };
}
