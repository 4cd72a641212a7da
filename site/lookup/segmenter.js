// Word boundaries for the course's text: longest match over the dictionary, where a word
// of the course's own list wins over any dictionary word starting at the same place. In a
// classical passage a character is its own word unless the course's lists or the names of
// the dictionary hold the longer word: 交通 in 阡陌交通 is two words there, though a
// modern dictionary word.
// One file for the site build (coverage report), the unit test and the page, which loads
// it with the index on the first lookup.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory();
  else root.vellomiraSegmenter = factory();
})(this, function () {
  'use strict';

  // The word set: `words` and `courseWords` are arrays of Simplified words, `names` the
  // dictionary's proper names among `words`; `maxLength` bounds the search at each place.
  function makeLexicon(words, courseWords, names) {
    var all = Object.create(null);
    var course = Object.create(null);
    var classical = Object.create(null);
    var maxLength = 1;
    function add(word, set) {
      set[word] = true;
      var length = Array.from(word).length;
      if (length > maxLength) maxLength = length;
    }
    for (var i = 0; i < words.length; i++) add(words[i], all);
    for (var j = 0; j < (courseWords || []).length; j++) {
      add(courseWords[j], all);
      add(courseWords[j], course);
      classical[courseWords[j]] = true;
    }
    for (var k = 0; k < (names || []).length; k++) classical[names[k]] = true;
    return {
      has: function (w) { return all[w] === true; },
      isCourse: function (w) { return course[w] === true; },
      isClassical: function (w) { return classical[w] === true; },
      maxLength: maxLength
    };
  }

  // Splits `text` (Simplified) into [{ start, end, text }], indexes counting code points.
  // Characters outside every word stand alone. `classical`: the text is a passage.
  function segment(lexicon, text, classical) {
    var chars = Array.from(text);
    var out = [];
    var i = 0;
    while (i < chars.length) {
      var best = 1;
      var bestCourse = 0;
      var limit = Math.min(lexicon.maxLength, chars.length - i);
      for (var n = limit; n >= 2; n--) {
        var candidate = chars.slice(i, i + n).join('');
        if (!bestCourse && lexicon.isCourse(candidate)) bestCourse = n;
        if (best === 1 && (classical ? lexicon.isClassical(candidate) : lexicon.has(candidate))) best = n;
      }
      var length = bestCourse || best;
      out.push({ start: i, end: i + length, text: chars.slice(i, i + length).join('') });
      i += length;
    }
    return out;
  }

  // Every word of the lexicon that covers the character at `index`, shortest first (the
  // character itself is always the first), as { start, end, text }.
  function wordsCovering(lexicon, text, index) {
    var chars = Array.from(text);
    var out = [{ start: index, end: index + 1, text: chars[index] }];
    for (var n = 2; n <= lexicon.maxLength; n++) {
      for (var start = Math.max(0, index - n + 1); start <= index && start + n <= chars.length; start++) {
        var candidate = chars.slice(start, start + n).join('');
        if (lexicon.has(candidate)) out.push({ start: start, end: start + n, text: candidate });
      }
    }
    return out;
  }

  return { makeLexicon: makeLexicon, segment: segment, wordsCovering: wordsCovering };
});
