// Spreads a volume's passages over its days: long passages are split when there are
// fewer passages than days, neighbouring ones are grouped when there are more.

const PAUSE = /[。！？；]/g;
const size = (unit) => unit.lines.reduce((n, line) => n + [...line].length, 0);

// Splits one passage in two near the middle: between lines, else inside its one line
// at a sentence end.
function halve(unit) {
  if (unit.lines.length > 1) {
    const total = size(unit);
    let count = 0;
    let cut = 1;
    for (let i = 0; i < unit.lines.length - 1; i++) {
      count += [...unit.lines[i]].length;
      cut = i + 1;
      if (count >= total / 2) break;
    }
    return [
      { ...unit, lines: unit.lines.slice(0, cut) },
      { ...unit, lines: unit.lines.slice(cut) },
    ];
  }
  const line = unit.lines[0];
  const ends = [...line.matchAll(PAUSE)].map((m) => m.index + 1).filter((at) => at < line.length);
  if (ends.length === 0) return null;
  const middle = line.length / 2;
  const cut = ends.reduce((best, at) => (Math.abs(at - middle) < Math.abs(best - middle) ? at : best));
  return [
    { ...unit, lines: [line.slice(0, cut)] },
    { ...unit, lines: [line.slice(cut)] },
  ];
}

function splitUntil(units, wanted) {
  const list = units.map((unit, i) => ({ ...unit, origin: i }));
  while (list.length < wanted) {
    const order = list.map((unit, i) => [size(unit), i]).sort((a, b) => b[0] - a[0]);
    let done = false;
    for (const [, i] of order) {
      const halves = halve(list[i]);
      if (halves) {
        list.splice(i, 1, ...halves);
        done = true;
        break;
      }
    }
    if (!done) throw new Error(`cannot split ${units.length} passages into ${wanted} days`);
  }
  // Parts of one passage are numbered: 离骚（一）, 离骚（二）, ...
  const parts = new Map();
  for (const unit of list) parts.set(unit.origin, (parts.get(unit.origin) ?? 0) + 1);
  const seen = new Map();
  return list.map((unit) => {
    if (parts.get(unit.origin) === 1) return unit;
    const n = (seen.get(unit.origin) ?? 0) + 1;
    seen.set(unit.origin, n);
    return { ...unit, part: n };
  });
}

export function splitIntoDays(units, dayCount) {
  const list = units.length < dayCount ? splitUntil(units, dayCount) : units;
  const days = [];
  for (let d = 0; d < dayCount; d++) {
    const from = Math.floor((d * list.length) / dayCount);
    const to = Math.floor(((d + 1) * list.length) / dayCount);
    days.push(list.slice(from, to));
  }
  return days;
}
