// Word lookup: a plain click on a Han character of the lesson text opens a pop-over for
// the word under it (the word as shown, its reading from the page's reading engine, its
// senses, and each character). "[" and "]" step to the previous and next word while it
// is open; Escape, a click elsewhere or the same click again close it. The toolbar button
// "查词" turns clicking on and off, remembered like the reading preferences. The dictionary
// (words, then the entries in shards by first character) loads on the first click.
//
// Other features add buttons to the pop-over through
//   window.vellomiraLookup.onActions(function (actions, word) { ... })
// called each time a pop-over is built: `actions` is its (empty) actions row element,
// `word` is { text (as shown), simplified, pinyin, senses: [text], range (the word in the
// text, a DOM Range) }. It returns a function that removes the callback.
(function () {
  'use strict';

  var STORAGE_KEY = 'vellomira-lookup';
  var BUTTON_LABEL = '查词';
  var BUTTON_TITLE = '查词：点击课文中的汉字看词义；打开时按 [ 和 ] 键看上一个、下一个词，Esc 关闭';
  var PREVIOUS_KEY = '[';
  var NEXT_KEY = ']';
  var BLOCKS = '.markdown-section h1, .markdown-section h2, .markdown-section p';
  // Links keep working; readings over the text and the pop-overs are not text.
  var SKIPPED = { SCRIPT: true, STYLE: true, RT: true, A: true, BUTTON: true };
  var HAN = /\p{Script=Han}/u;
  var SHARDS = 32;
  var DATA = '/lookup/';
  // The course's passages (诵读经文) are split as classical text.
  var PASSAGE_CLASS = 'has-vivid-cyan-blue-color';

  var enabled = true;
  var popover = null;   // the open pop-over element
  var marks = [];       // the highlight boxes over the shown word
  var current = null;   // { block, slots, simplified, segments, start, end, index }
  var actionHandlers = [];
  // Counts opens and closes: a lookup still loading when the reader has moved on is dropped.
  var generation = 0;

  // ---- preferences ----

  var choice = storedSwitch(STORAGE_KEY, true);

  // ---- data, loaded on first use ----

  var base = null;
  var shards = {};

  function fetchJson(url) {
    return fetch(url).then(function (response) {
      if (!response.ok) throw new Error(url + ': ' + response.status);
      return response.json();
    });
  }

  // { lexicon, readings }: the word splitter over the course's words and the reading engine.
  function loadBase() {
    if (!base) {
      var splitter = window.vellomiraSegmenter ? Promise.resolve() : loadPageScript(DATA + 'segmenter.js');
      base = Promise.all([splitter, fetchJson(DATA + 'words.json'), window.vellomiraReadings.load()]).then(function (loaded) {
        var words = loaded[1];
        return { lexicon: window.vellomiraSegmenter.makeLexicon(words.words, words.course, words.names), readings: loaded[2] };
      });
      base.catch(function (err) {
        console.error(err);
        base = null;
      });
    }
    return base;
  }

  // The same shard as the site build gives a word: by its first code point.
  function shardOf(word) {
    return word.codePointAt(0) % SHARDS;
  }

  function loadShard(n) {
    if (!shards[n]) {
      var name = 'entries-' + (n < 10 ? '0' : '') + n + '.json';
      shards[n] = fetchJson(DATA + name);
      shards[n].catch(function (err) {
        console.error(err);
        delete shards[n];
      });
    }
    return shards[n];
  }

  // What the pop-over shows for a Simplified word: { entries, chars } from its shards.
  function lookUp(word) {
    var chars = Array.from(word);
    var wanted = [shardOf(word)].concat(chars.map(shardOf));
    return Promise.all(wanted.map(loadShard)).then(function (loaded) {
      var entries = loaded[0].entries[word] || [];
      var info = chars.map(function (ch, i) { return loaded[i + 1].chars[ch] || null; });
      var single = chars.map(function (ch, i) {
        var own = loaded[i + 1].entries[ch];
        return own && own.length ? own : null;
      });
      return { entries: entries, chars: info, singles: single };
    });
  }

  // ---- the text ----

  function isLookupBlock(el) {
    return el && el.matches && el.matches(BLOCKS) && !el.querySelector('.sa-last-update-time');
  }

  // Every character of a block as { node, offset, ch }, offset in UTF-16 units.
  function slotsOf(block) {
    var slots = [];
    (function walk(node) {
      if (SKIPPED[node.nodeName]) return;
      if (node.nodeType === 3) {
        var value = node.nodeValue;
        for (var i = 0; i < value.length;) {
          var ch = String.fromCodePoint(value.codePointAt(i));
          slots.push({ node: node, offset: i, ch: ch });
          i += ch.length;
        }
        return;
      }
      for (var j = 0; j < node.childNodes.length; j++) walk(node.childNodes[j]);
    })(block);
    return slots;
  }

  function rangeOf(slots, start, end) {
    var range = document.createRange();
    var last = slots[end - 1];
    range.setStart(slots[start].node, slots[start].offset);
    range.setEnd(last.node, last.offset + last.ch.length);
    return range;
  }

  function contains(rect, x, y) {
    return x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
  }

  // The character under the pointer as { block, slots, index }, or null.
  function characterAt(x, y) {
    var caret = document.caretRangeFromPoint ? document.caretRangeFromPoint(x, y) : null;
    if (!caret || caret.startContainer.nodeType !== 3) return null;
    var node = caret.startContainer;
    var block = node.parentElement && node.parentElement.closest(BLOCKS);
    if (!isLookupBlock(block) || (node.parentElement.closest('a, rt'))) return null;
    var slots = slotsOf(block);
    // The caret falls before or after the character hit: take the one whose box holds the point.
    for (var i = 0; i < slots.length; i++) {
      if (slots[i].node !== node) continue;
      var o = slots[i].offset;
      if (o !== caret.startOffset && o + slots[i].ch.length !== caret.startOffset) continue;
      if (!HAN.test(slots[i].ch)) continue;
      var rects = rangeOf(slots, i, i + 1).getClientRects();
      for (var r = 0; r < rects.length; r++) {
        if (contains(rects[r], x, y)) return { block: block, slots: slots, index: i };
      }
    }
    return null;
  }

  function textOfSlots(slots, start, end) {
    var out = '';
    for (var i = start; i < end; i++) out += slots[i].ch;
    return out;
  }

  // A text's words and readings, kept by the text: the readings of a whole paragraph take
  // longer than a click may, so the page's visible paragraphs are read ahead when idle.
  var analyses = new Map();
  var MAX_ANALYSES = 400;

  function isPassage(block) {
    return !!(block.classList && block.classList.contains(PASSAGE_CLASS));
  }

  function analysed(shown, loaded, passage) {
    var key = (passage ? 'p' : 't') + shown;
    var known = analyses.get(key);
    if (known) return known;
    var simplified = Array.from(simplifiedPageText(shown));
    known = {
      simplified: simplified,
      segments: window.vellomiraSegmenter.segment(loaded.lexicon, simplified.join(''), passage),
      readings: loaded.readings.readingsOf(shown)
    };
    if (analyses.size >= MAX_ANALYSES) analyses.clear();
    analyses.set(key, known);
    return known;
  }

  // The block's text split into words, and the readings of the whole block (so a reading
  // that depends on its phrase applies).
  function describeBlock(block, slots, loaded) {
    var words = analysed(textOfSlots(slots, 0, slots.length), loaded, isPassage(block));
    return { block: block, slots: slots, simplified: words.simplified, segments: words.segments, readings: words.readings,
      lexicon: loaded.lexicon };
  }

  // ---- reading ahead, when the page is idle ----

  function onScreen(block) {
    var r = block.getBoundingClientRect();
    return r.bottom > 0 && r.top < window.innerHeight && r.width > 0;
  }

  // After the page is shown: the splitter and readings, then the visible paragraphs' words
  // and the dictionary shards their characters need, one piece per idle moment, so that
  // the first click finds them ready and nothing holds the page back.
  var warming = 0;
  function warmUp() {
    var mine = ++warming;
    if (!enabled) return;
    whenIdle(function () {
      if (mine !== warming) return;
      loadBase().then(function (loaded) {
        var blocks = lookupBlocks().filter(onScreen);
        var first = blocks[0];
        var wanted = {};
        (function next() {
          if (mine !== warming) return;
          var block = blocks.shift();
          if (!block) {
            // Fetched together: each answer is parsed as it comes, a small piece of work.
            var loads = Object.keys(wanted).map(function (n) { return loadShard(Number(n)); });
            Promise.all(loads).then(function () {
              whenIdle(function () {
                if (mine === warming && first) rehearse(first, loaded);
              });
            }, function () {});
            return;
          }
          whenIdle(function () {
            if (mine !== warming) return;
            var slots = slotsOf(block);
            // A word's entries sit in its first character's shard, so the characters' shards
            // hold every word of the paragraph too.
            analysed(textOfSlots(slots, 0, slots.length), loaded, isPassage(block)).simplified.forEach(function (ch) {
              if (HAN.test(ch)) wanted[shardOf(ch)] = true;
            });
            next();
          });
        })();
      }, function () {});
    });
  }

  // One pop-over built and laid out unseen, then dropped, so that the first real click of
  // the page finds the code, the styles and the fonts it needs warm (without it that click
  // took twice as long as the later ones).
  function rehearse(block, loaded) {
    if (popover || !enabled) return;
    var view = describeBlock(block, slotsOf(block), loaded);
    var segment = view.segments.filter(function (s) { return hasHan(view, s); })[0];
    if (!segment) return;
    lookUp(view.simplified.slice(segment.start, segment.end).join('')).then(function (found) {
      if (popover) return;
      var box = buildPopover(view, segment.start, segment.end, segment.start, found);
      box.style.visibility = 'hidden';
      box.setAttribute('aria-hidden', 'true');
      document.body.appendChild(box);
      try {
        void box.offsetWidth;
        rangeOf(view.slots, segment.start, segment.end).getClientRects();
      } finally {
        document.body.removeChild(box);
      }
    }, function () {});
  }

  function segmentAt(segments, index) {
    for (var i = 0; i < segments.length; i++) {
      if (segments[i].start <= index && index < segments[i].end) return segments[i];
    }
    return null;
  }

  function hasHan(view, segment) {
    return HAN.test(view.simplified.slice(segment.start, segment.end).join(''));
  }

  // ---- the pop-over ----

  function el(tag, className, text) {
    var node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined) node.textContent = text;
    return node;
  }

  function plain(reading) {
    return (reading || '').toLowerCase().replace(/\s+/g, '');
  }

  // A general dictionary entry that only names, abbreviates or points elsewhere: a surname,
  // "abbr. for Israel", "old variant of 以". Never shown before a real sense.
  var NOISE = /^(surname |abbr\. for |(old |archaic |ancient )?variant of |see |used in |\(old\) variant of )/i;

  function isNoise(e, word) {
    if (e[3]) return false;
    var senses = e[2].split(' / ');
    return senses.every(function (x) { return NOISE.test(x); }) || (Array.from(word).length === 1 && /^\p{Lu}/u.test(e[1]));
  }

  // Whether a course sense given for a context (e[5]: what stands before and after the word,
  // as the readings rules write it) is meant at code unit `at` of `text`.
  function meantHere(e, text, at) {
    var pattern = new RegExp('(' + e[5][0] + ')' + e[0] + '(?=' + e[5][1] + ')', 'gu');
    for (var m = pattern.exec(text); m; m = pattern.exec(text)) {
      var found = m.index + m[1].length;
      if (found === at) return true;
      if (found > at) return false;
      pattern.lastIndex = found + (text.codePointAt(found) > 0xffff ? 2 : 1);
    }
    return false;
  }

  // The course's sense meant at this place first; then entries whose reading is the one the
  // text has here, the course's own before the general dictionary's among equals (the list
  // keeps that order) and a sense given for other contexts after those; names and pointers
  // last.
  function ordered(entries, reading, word, text, at) {
    var want = plain(reading);
    var here = [];
    var first = [];
    var elsewhere = [];
    var rest = [];
    var noise = [];
    entries.forEach(function (e) {
      if (e[3] && e[5]) {
        if (meantHere(e, text, at)) here.push(e);
        else (plain(e[1]) === want ? elsewhere : rest).push(e);
      } else if (isNoise(e, word)) noise.push(e);
      else (plain(e[1]) === want ? first : rest).push(e);
    });
    var list = here.concat(first, elsewhere, rest, noise);
    list.here = here.length > 0;
    return list;
  }

  function closeLookup() {
    generation++;
    if (popover && popover.parentNode) popover.parentNode.removeChild(popover);
    popover = null;
    clearMarks();
    current = null;
  }

  function clearMarks() {
    marks.forEach(function (m) { if (m.parentNode) m.parentNode.removeChild(m); });
    marks = [];
  }

  function drawMarks() {
    clearMarks();
    if (!current) return;
    var rects = rangeOf(current.slots, current.start, current.end).getClientRects();
    for (var i = 0; i < rects.length; i++) {
      var mark = el('div', 'lookup-mark');
      mark.style.left = rects[i].left + 'px';
      mark.style.top = rects[i].top + 'px';
      mark.style.width = rects[i].width + 'px';
      mark.style.height = rects[i].height + 'px';
      document.body.appendChild(mark);
      marks.push(mark);
    }
  }

  // Below the word when it fits, else above; when neither side holds it whole, on the
  // roomier side, shortened to fit (it scrolls). Never over the word, always inside the
  // window (the style also caps its width to the window's).
  function place() {
    if (!popover || !current) return;
    // Readings shown or hidden, or the script switched: the text under the word is new.
    if (!document.body.contains(current.slots[current.start].node)) {
      closeLookup();
      return;
    }
    var word = rangeOf(current.slots, current.start, current.end).getBoundingClientRect();
    var margin = 8;
    var viewWidth = document.documentElement.clientWidth;
    var viewHeight = document.documentElement.clientHeight;
    popover.style.maxHeight = '';
    var width = popover.offsetWidth;
    var height = popover.offsetHeight;
    var below = viewHeight - word.bottom - 2 * margin;
    var above = word.top - 2 * margin;
    var top;
    if (height <= below) {
      top = word.bottom + margin;
    } else if (height <= above) {
      top = word.top - margin - height;
    } else if (Math.max(below, above) >= 120) {
      var room = Math.max(below, above);
      popover.style.maxHeight = room + 'px';
      height = popover.offsetHeight;
      top = below >= above ? word.bottom + margin : word.top - margin - height;
    } else {
      // A window too low for either side: over the text, inside the window.
      top = Math.max(margin, viewHeight - margin - height);
    }
    var left = word.left + word.width / 2 - width / 2;
    left = Math.max(margin, Math.min(left, viewWidth - margin - width));
    popover.style.left = left + 'px';
    popover.style.top = top + 'px';
    drawMarks();
  }

  // Builds the pop-over for the word [start, end) of `view`. Sections, top to bottom:
  // heading (word and reading), the words around the character to step between, the
  // senses, the characters, the actions row (for other features), the key hint.
  function buildPopover(view, start, end, index, found) {
    var shown = textOfSlots(view.slots, start, end);
    var simplified = view.simplified.slice(start, end).join('');
    var reading = view.readings.slice(start, end).map(function (r) { return r.reading; }).filter(Boolean).join(' ');
    var entries = ordered(found.entries, reading, simplified, view.simplified.join(''), view.simplified.slice(0, start).join('').length);

    var box = el('div', 'lookup-popover');
    box.setAttribute('role', 'dialog');
    box.setAttribute('aria-label', '查词：' + shown);
    box.tabIndex = -1;

    var head = el('div', 'lookup-head');
    head.appendChild(el('span', 'lookup-word', shown));
    head.appendChild(el('span', 'lookup-reading', reading || (entries[0] ? entries[0][1] : '')));
    box.appendChild(head);

    var lexicon = view.lexicon;
    var choices = window.vellomiraSegmenter.wordsCovering(lexicon, view.simplified.join(''), index);
    if (choices.length > 1) {
      var row = el('div', 'lookup-choices');
      row.setAttribute('role', 'group');
      row.setAttribute('aria-label', '含这个字的词');
      choices.forEach(function (c) {
        var button = el('button', 'lookup-choice', textOfSlots(view.slots, c.start, c.end));
        button.type = 'button';
        var chosen = c.start === start && c.end === end;
        button.setAttribute('aria-pressed', chosen ? 'true' : 'false');
        if (chosen) button.classList.add('active');
        button.addEventListener('click', function (e) {
          e.preventDefault();
          e.stopPropagation();
          show(view, c.start, c.end, index);
        });
        row.appendChild(button);
      });
      box.appendChild(row);
    }

    var senses = [];
    if (entries.length) {
      var list = el('ol', 'lookup-senses');
      var hasCourse = entries.some(function (e) { return e[3]; });
      var want = plain(reading);
      entries.forEach(function (e, n) {
        var item = el('li', e[3] ? 'lookup-sense lookup-course' : 'lookup-sense');
        // The course's sense for the reading decided here is the sense of this place.
        if (n === 0 && e[3] && (entries.here || plain(e[1]) === want)) {
          item.classList.add('lookup-here');
          item.appendChild(el('span', 'lookup-badge lookup-badge-here', '此处'));
        }
        if (e[3]) item.appendChild(el('span', 'lookup-badge', '古'));
        else if (hasCourse) item.appendChild(el('span', 'lookup-badge lookup-badge-modern', '今'));
        if (e[0] !== simplified) item.appendChild(el('span', 'lookup-variant', e[0]));
        item.appendChild(el('span', 'lookup-sense-reading', e[1]));
        item.appendChild(el('span', 'lookup-sense-text', e[2]));
        // Where the course's own sense comes from, so a learner can weigh it.
        if (e[4]) item.appendChild(el('span', 'lookup-source', e[4]));
        list.appendChild(item);
        senses.push(e[2]);
      });
      box.appendChild(list);
    } else {
      box.appendChild(el('p', 'lookup-none', '词典中没有这个词，下面是各字的意思。'));
    }

    var chars = el('div', 'lookup-chars');
    Array.from(simplified).forEach(function (ch, i) {
      if (!HAN.test(ch)) return;
      var line = el('div', 'lookup-char');
      var info = found.chars[i];
      var here = view.readings[start + i] && view.readings[start + i].reading;
      var readings = info ? info[0].split(' ').filter(Boolean) : [];
      if (here && readings.indexOf(here) !== 0) readings = [here].concat(readings.filter(function (r) { return r !== here; }));
      var meaning = info && info[1] ? info[1] : (found.singles[i] ? found.singles[i][0][2] : '');
      line.appendChild(el('span', 'lookup-char-text', view.slots[start + i].ch));
      if (info && info[2] && info[2] !== view.slots[start + i].ch) line.appendChild(el('span', 'lookup-char-variant', info[2]));
      line.appendChild(el('span', 'lookup-char-readings', readings.join(' · ')));
      line.appendChild(el('span', 'lookup-char-meaning', meaning));
      chars.appendChild(line);
    });
    box.appendChild(chars);

    var actions = el('div', 'lookup-actions');
    var word = { text: shown, simplified: simplified, pinyin: reading, senses: senses,
      range: rangeOf(view.slots, start, end) };
    actionHandlers.slice().forEach(function (fn) {
      try {
        fn(actions, word);
      } catch (err) {
        console.error(err);
      }
    });
    box.appendChild(actions);

    box.appendChild(el('div', 'lookup-hint', '[ 上一个词　] 下一个词　Esc 关闭'));
    return box;
  }

  // Shows the word [start, end) of `view`; `index` is the character it was reached from.
  function show(view, start, end, index) {
    var simplified = view.simplified.slice(start, end).join('');
    var mine = ++generation;
    return lookUp(simplified).then(function (found) {
      if (mine !== generation) return;
      var box = buildPopover(view, start, end, index, found);
      if (popover && popover.parentNode) popover.parentNode.removeChild(popover);
      popover = box;
      current = { view: view, slots: view.slots, start: start, end: end, index: index };
      document.body.appendChild(box);
      place();
      box.focus({ preventScroll: true });
    });
  }

  function openAt(target) {
    var mine = ++generation;
    return loadBase().then(function (loaded) {
      if (mine !== generation) return;
      var view = describeBlock(target.block, target.slots, loaded);
      var segment = segmentAt(view.segments, target.index);
      return show(view, segment.start, segment.end, target.index);
    });
  }

  // ---- stepping through the text ----

  function lookupBlocks() {
    return Array.prototype.filter.call(document.querySelectorAll(BLOCKS), function (b) {
      return isLookupBlock(b) && HAN.test(b.textContent);
    });
  }

  function step(direction) {
    if (!current) return;
    var view = current.view;
    var segments = view.segments;
    var i;
    if (direction > 0) {
      for (i = 0; i < segments.length; i++) {
        if (segments[i].start >= current.end && hasHan(view, segments[i])) return show(view, segments[i].start, segments[i].end, segments[i].start);
      }
    } else {
      for (i = segments.length - 1; i >= 0; i--) {
        if (segments[i].end <= current.start && hasHan(view, segments[i])) return show(view, segments[i].start, segments[i].end, segments[i].start);
      }
    }
    // On into the next (or previous) block that has Han text.
    var blocks = lookupBlocks();
    var at = blocks.indexOf(view.block);
    var next = blocks[at + direction];
    if (!next) return;
    var mine = ++generation;
    loadBase().then(function (loaded) {
      if (mine !== generation) return;
      var nextView = describeBlock(next, slotsOf(next), loaded);
      var list = nextView.segments.filter(function (s) { return hasHan(nextView, s); });
      var s = direction > 0 ? list[0] : list[list.length - 1];
      if (s) show(nextView, s.start, s.end, s.start);
    });
  }

  // ---- events ----

  function onClick(e) {
    if (popover && popover.contains(e.target)) return;
    // A double click selects a word for the selection pop-over.
    if (!enabled || e.detail > 1 || e.button !== 0 || e.shiftKey || e.ctrlKey || e.altKey || e.metaKey) {
      closeLookup();
      return;
    }
    // A drag selected text: that is the selection pop-over's business.
    var selection = window.getSelection();
    if (selection && !selection.isCollapsed) {
      closeLookup();
      return;
    }
    if (e.target.closest && e.target.closest('a')) {
      closeLookup();
      return;
    }
    var target = characterAt(e.clientX, e.clientY);
    if (!target) {
      closeLookup();
      return;
    }
    // The same word clicked again closes it.
    if (current && current.view.block === target.block && current.start <= target.index && target.index < current.end) {
      closeLookup();
      return;
    }
    openAt(target).catch(function (err) {
      console.error(err);
    });
  }

  function typing(target) {
    if (!target || !target.tagName) return false;
    return /^(INPUT|SELECT|TEXTAREA)$/.test(target.tagName) || target.isContentEditable;
  }

  function onKeyDown(e) {
    if (!popover) return;
    if (e.key === 'Escape') {
      closeLookup();
      return;
    }
    if (e.ctrlKey || e.altKey || e.metaKey || typing(e.target)) return;
    if (e.key === PREVIOUS_KEY || e.key === NEXT_KEY) {
      e.preventDefault();
      step(e.key === NEXT_KEY ? 1 : -1);
    }
  }

  function markButton() {
    var buttons = document.querySelectorAll('.lookup-btn');
    for (var i = 0; i < buttons.length; i++) {
      buttons[i].classList.toggle('active', enabled);
      buttons[i].setAttribute('aria-pressed', enabled ? 'true' : 'false');
      buttons[i].setAttribute('title', BUTTON_TITLE);
    }
    var section = document.querySelector('.markdown-section');
    if (section) section.classList.toggle('lookup-on', enabled);
  }

  function handleToggle(e) {
    if (e && typeof e.preventDefault === 'function') e.preventDefault();
    enabled = !enabled;
    choice.store(enabled);
    if (!enabled) closeLookup();
    else warmUp();
    markButton();
  }

  window.vellomiraLookup = {
    onActions: function (fn) {
      actionHandlers.push(fn);
      return function () {
        var at = actionHandlers.indexOf(fn);
        if (at >= 0) actionHandlers.splice(at, 1);
      };
    }
  };

  var queue = window.gitbook = window.gitbook || [];
  queue.push(function () {
    var gitbook = window.gitbook;
    enabled = choice.read();
    // The button is drawn with the page's toolbar; the rest starts after the first paint.
    var start = startAfterFirstPaint('lookup', function () {
      document.addEventListener('click', onClick);
      document.addEventListener('keydown', onKeyDown);
      window.addEventListener('resize', place);
      // The text scrolls inside the book's body; the pop-over follows its word.
      document.addEventListener('scroll', place, true);
      if (gitbook && gitbook.events && typeof gitbook.events.bind === 'function') {
        gitbook.events.bind('page.change', function () {
          closeLookup();
          markButton();
          warmUp();
        });
      }
      whenPageIdle(warmUp);
    });
    if (gitbook && gitbook.toolbar && typeof gitbook.toolbar.createButton === 'function') {
      gitbook.toolbar.createButton({
        label: BUTTON_LABEL,
        text: BUTTON_LABEL,
        className: 'lookup-btn',
        position: 'left',
        onClick: function (e) {
          start();
          handleToggle(e);
        }
      });
    }
    markButton();
  });
})();
