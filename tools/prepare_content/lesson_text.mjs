// Writes one lesson in the course's hand-editable format (see site_builder/lesson_source.h):
// "key: value" header, "---", then one block per line: "## day heading", "{mark} paragraph"
// or a plain paragraph.

const DIGITS = ['零', '一', '二', '三', '四', '五', '六', '七', '八', '九'];
export function chineseNumber(n) {
  if (n < 10) return DIGITS[n];
  if (n < 20) return '十' + (n % 10 ? DIGITS[n % 10] : '');
  return DIGITS[Math.floor(n / 10)] + '十' + (n % 10 ? DIGITS[n % 10] : '');
}

const charCount = (lines) => lines.reduce((n, line) => n + [...line.replace(/[，。！？；：、“”‘’「」『』《》（）\s]/g, '')].length, 0);

// The first sentence of a passage, for summaries and questions.
function keySentence(line) {
  const end = line.search(/[。！？；]/);
  let sentence = end > 0 ? line.slice(0, end + 1) : line;
  if ([...sentence].length > 40) sentence = [...sentence].slice(0, 40).join('') + '……';
  // Close a quotation the cut left open.
  const open = (sentence.match(/“/g) ?? []).length - (sentence.match(/”/g) ?? []).length;
  return sentence + '”'.repeat(Math.max(0, open));
}

const label = (unit) => unit.title + (unit.part ? `（${chineseNumber(unit.part)}）` : '');

// The opening words of a passage, without the speaker: "子曰：“学而时习之，…" gives "学而时习之".
export function openingWords(unit) {
  const line = unit.lines[0].replace(/^[^，。：“”]{0,6}曰：/, '').replace(/^[“‘”’]+/, '');
  const clause = line.split(/[，。；：！？、“”‘’]/).find((part) => [...part].length >= 2);
  return [...(clause ?? line.replace(/[，。；：！？、“”‘’]/g, ''))].slice(0, 8).join('');
}

// Passages of one chapter share its title; the opening words tell them apart.
function topic(units, shared) {
  const labels = [...new Set(units.map(label))];
  const shown = labels.slice(0, 2).join('·') + (labels.length > 2 ? '等' : '');
  return labels.length === 1 && shared(labels[0]) ? `${shown}·${openingWords(units[0])}` : shown;
}

export function dayHeading(day, index, days) {
  const shared = (title) => days.filter((other) => other !== day && other.some((unit) => label(unit) === title)).length > 0;
  return `第${chineseNumber(index + 1)}天：${topic(day, shared)}`;
}

// `volumeDays` are the days of every lesson of the volume, to tell shared titles.
export function lessonTitle(lesson, days, volumeDays) {
  if (lesson.kind === 'intro') return `第${chineseNumber(lesson.indexInVolume)}课：课程导读`;
  if (lesson.kind === 'closing') return `第${chineseNumber(lesson.indexInVolume)}课：结业复习`;
  const first = days[0][0];
  const shared = (title) => volumeDays.some((day) => !days.includes(day) && day.some((unit) => label(unit) === title));
  return `第${chineseNumber(lesson.indexInVolume)}课：${topic([first], shared)}`;
}

const READING_TIPS = [
  '先出声朗读三遍，遇到生字查字典注音，再对照原文默读一遍。',
  '读时留意句读停顿，一句一停，不求快，只求读准读顺。',
  '读完后合上书，试着复述大意，再翻开对照原文。',
  '把最喜欢的一句抄在本子上，写下自己的理解。',
  '试着背诵第一句，明天复习时再背一遍。',
  '与家人同读，一人读上句，一人接下句。',
  '读后想一想：这段话放在今天的生活里，说的是什么道理？',
  '把本课所读从头通读一遍，标出仍不熟的句子。',
];

function dayBlocks(day, index, days) {
  const out = [`## ${dayHeading(day, index, days)}`];
  const sources = [...new Set(day.map((unit) => unit.source))];
  out.push(`{scripture} 诵读经文：${sources.join('、')}`);
  for (const unit of day) for (const line of unit.lines) out.push(`{scripture} ${line}`);
  const allLines = day.flatMap((unit) => unit.lines);
  const count = charCount(allLines);
  out.push(`今天的经文共${count}字。${READING_TIPS[index % READING_TIPS.length]}`);
  out.push('{summary} 今日小结：');
  out.push(`{summary} 今日诵读${[...new Set(day.map(label))].map((t) => `“${t}”`).join('、')}，共${count}字。`);
  out.push(`{summary} 记住这一句：${keySentence(allLines[0])}`);
  return out;
}

function studyLesson(days) {
  const out = days.flatMap(dayBlocks);
  const first = days[0].flatMap((unit) => unit.lines)[0];
  out.push('{discussion} 课后讨论：');
  out.push(`{discussion} 一、本课${chineseNumber(days.length)}天所读之中，哪一句最让你有所触动？为什么？`);
  out.push(`{discussion} 二、试用自己的话讲一讲这一句的意思：${keySentence(first)}`);
  out.push('{discussion} 三、把本课学到的一个道理用在这一周的生活中，下一课开始前与同学分享。');
  return out;
}

function introLesson(volumes) {
  return [
    '欢迎来到经典诵读课程。本课程共十五卷、二百六十九课，从《论语》读起，经《孟子》《大学》《中庸》《诗经》《楚辞》《古文观止》，到唐诗、宋词与蒙学经典。',
    '每一课分为七天，每天一段经文、一则读法提示和一则小结；每课最后有几道讨论题，供同学们交流。',
    '各卷内容如下：',
    ...volumes.map((volume) => volume.title),
    '{note} 提示：每天诵读约二十分钟即可，贵在坚持。遇到不认识的字，可以用页面上方的繁简转换与朗读功能帮助自己。',
    '{discussion} 课前讨论：',
    '{discussion} 一、你以前读过哪些经典？印象最深的是哪一句？',
    '{discussion} 二、为自己定下每天诵读的时间，并写在本子的第一页。',
  ];
}

function closingLesson() {
  return [
    '恭喜你读完了全部十五卷。从“学而时习之”到“人之初，性本善”，一路读来，想必已有不少句子能够脱口而出。',
    '复习时不必从头再读，可以按卷挑选当初标记为“仍不熟”的段落，每天复习一段。',
    '也可以与同学互相出题：一人说出上句，另一人接下句，并讲出出处。',
    '{note} 提示：复习时可以用左侧的搜索功能，按篇名或名句找回读过的课文。',
    '{discussion} 结业讨论：',
    '{discussion} 一、十五卷中你最喜欢哪一卷？请说出三条理由。',
    '{discussion} 二、选一段你已能背诵的经文，讲给家人听。',
    '{discussion} 三、为自己制定下一年的诵读计划。',
  ];
}

export function writeLessonFile(lesson, title, days, volumes) {
  const body =
    lesson.kind === 'intro' ? introLesson(volumes) : lesson.kind === 'closing' ? closingLesson() : studyLesson(days);
  return [`title: ${title}`, `updated: ${lesson.updated}`, '---', ...body, ''].join('\n');
}
