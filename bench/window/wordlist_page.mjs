// The word list page in the real reader with 1,000 entries: from opening the list to the
// frame that shows it (the host's answer, the page's drawing, one paint), and one save
// through the bridge, as the page sees them. Not a test.
//   xvfb-run -a node bench/window/wordlist_page.mjs build/vellomira-driven [rounds]
import { rmSync } from 'node:fs';

import { APP_ORIGIN, launchReader, makeHome } from '../../tests/window/driven.mjs';

const [executable, roundsText = '10'] = process.argv.slice(2);
const rounds = Math.max(1, Number(roundsText));
const home = makeHome('vellomira-wordlist-bench-');
const reader = await launchReader({ home, executable });
await reader.loaded(`${APP_ORIGIN}/`);

const saves = await reader.run(`
  const times = [];
  for (let i = 0; i < 1000; i += 1) {
    const word = '词' + i;
    const t0 = performance.now();
    await window.__VELLOMIRA__.core.invoke('wordlist_save', { word, reading: 'cí', senses: ['第一义', '第二义'],
      before: '孰能与之？对曰：天下莫不与也。王知夫苗乎？七八月之间旱，则', marked: word, after: '槁矣。',
      lesson: '第二课：梁惠王上·孰能一之', address: '/vellomiratheon/vellomiratheon-03/2770.html#vm-sentence=' + i });
    times.push(performance.now() - t0);
  }
  return times;`);

// The list is drawn a screenful first and the rest in slices: "painted" is the end of the
// frame that shows the first screenful (the task after its animation frame), "complete" the
// moment all 1,000 entries are in the page. The frame floor is the same wait with nothing to
// draw: the virtual display's frame interval, which no page work can go below.
const NEXT_PAINT = 'new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)))';
const opened = [];
const complete = [];
const floor = [];
for (let r = 0; r < rounds; r += 1) {
  floor.push(await reader.run(`await ${NEXT_PAINT}; const t0 = performance.now(); await ${NEXT_PAINT}; return performance.now() - t0;`));
  const [painted, all] = await reader.run(`
    const t0 = performance.now();
    const list = document.querySelector('.wordlist-entries');
    const drawn = new Promise((resolve) => {
      if (list && list.querySelector('.wordlist-entry')) return resolve();
      const watch = new MutationObserver(() => {
        if (!document.querySelector('.wordlist-entries .wordlist-entry')) return;
        watch.disconnect();
        resolve();
      });
      watch.observe(document.body, { childList: true, subtree: true });
    });
    window.vellomiraWordList.open();
    await drawn;
    await ${NEXT_PAINT};
    const painted = performance.now() - t0;
    const first = document.querySelector('.wordlist-entry');
    if (!first || first.getBoundingClientRect().top > innerHeight) throw new Error('nothing on screen');
    while (document.querySelectorAll('.wordlist-entry').length !== 1000) await new Promise((resolve) => setTimeout(resolve, 5));
    const all = performance.now() - t0;
    window.vellomiraWordList.close();
    return [painted, all];`);
  opened.push(painted);
  complete.push(all);
}
// The host's part: the answer for 1,000 entries as the page receives it, nothing drawn.
const answers = await reader.run(`
  const times = [];
  for (let i = 0; i < 10; i += 1) {
    const t0 = performance.now();
    await window.__VELLOMIRA__.core.invoke('wordlist_entries');
    times.push(performance.now() - t0);
  }
  return times;`);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const worst = (xs) => Math.max(...xs);
console.log(`save through the bridge (list of up to 1000)  median ${median(saves).toFixed(2)} ms  worst ${worst(saves).toFixed(2)} ms`);
console.log(`open list of 1000 to painted                 median ${median(opened).toFixed(2)} ms  worst ${worst(opened).toFixed(2)} ms  target <= 100 ms`);
console.log(`answer for 1000 entries, nothing drawn       median ${median(answers).toFixed(2)} ms  worst ${worst(answers).toFixed(2)} ms`);
console.log(`frame floor (one frame, nothing drawn)        median ${median(floor).toFixed(2)} ms`);
console.log(`open list of 1000 to every entry in the page  median ${median(complete).toFixed(2)} ms  worst ${worst(complete).toFixed(2)} ms`);
await reader.quit();
rmSync(home, { recursive: true, force: true });
