// The search widget's view of one found lesson, shared by the phrase and pinyin layers:
// the fields the widget reads from a word-index result, with one sub-result per day
// section that holds the match.

// days: [{ day, count, excerpt }] in the order the widget should show them.
export function lessonResultData(lesson, { count, excerpt, days = [] }) {
  return {
    url: lesson.url,
    raw_url: lesson.url,
    content: '',
    word_count: 0,
    filters: {},
    meta: { title: lesson.title },
    anchors: [],
    weighted_locations: [],
    locations: new Array(count).fill(0),
    excerpt,
    sub_results: days.map((d) => {
      const day = lesson.days[d.day];
      return {
        title: day.heading,
        url: `${lesson.url}#${day.id}`,
        anchor: { element: 'h2', id: day.id, text: day.heading, location: 0 },
        weighted_locations: [],
        locations: new Array(d.count).fill(0),
        excerpt: d.excerpt,
      };
    }),
  };
}
