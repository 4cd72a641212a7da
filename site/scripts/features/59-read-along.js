// Reading a day's passage along with the voice, from the day's study bar:
//   跟读: the voice reads a sentence, then the sentence stays highlighted for about as long
//         as the voice took, while the learner repeats it; then the next sentence.
//   接读: the voice and the learner take turns line by line, the voice first; the learner's
//         line is highlighted for as long as the voice would take to read it.
// The voice is the read-aloud's (window.vellomiraVoice: the remote service, else the
// reader's own). A session finished counts as one 朗读 of the day, and so does the page's
// read-aloud heard through to the end of a day's passage. 停止 or Esc stops a session.
(function () {
  'use strict';

  var HIGHLIGHT = 'vellomira-along';
  // A sentence ends at one of these, with the closing quotes after it.
  var SENTENCE = /[^。！？；!?;]*[。！？；!?;]+[”’」』]*|[^。！？；!?;]+$/g;
  var MODES = {
    follow: { label: '跟读', listen: '听第 {n} 句', turn: '请跟读第 {n} 句：' },
    turns: { label: '接读', listen: '听第 {n} 行', turn: '请接读第 {n} 行：' }
  };

  var days = [];          // [{ day, bar, heading }] of this page
  var session = null;     // { mode, entry, units, index, stopped, timer, wake }

  function voice() {
    return window.vellomiraVoice;
  }

  function study() {
    return window.vellomiraStudy;
  }

  // The day's passage paragraphs in the page: after its heading (and its source line),
  // one per passage line, whatever script the page is shown in.
  function passageBlocks(entry) {
    var blocks = [];
    for (var node = entry.heading.nextElementSibling; node && node.tagName !== 'H2'; node = node.nextElementSibling) {
      if (node.tagName === 'P') blocks.push(node);
    }
    var skip = entry.day.source ? 1 : 0;
    return blocks.slice(skip, skip + entry.day.passage.length);
  }

  // The text nodes that are read in a block: not its ruby readings.
  function readNodes(block) {
    var out = [];
    var walker = document.createTreeWalker(block, NodeFilter.SHOW_TEXT, {
      acceptNode: function (node) {
        return node.parentNode.closest('rt') ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT;
      }
    });
    for (var node = walker.nextNode(); node; node = walker.nextNode()) out.push(node);
    return out;
  }

  function blockText(block) {
    return readNodes(block).map(function (node) { return node.nodeValue; }).join('');
  }

  // Ranges over characters `start` to `end` of a block's read text.
  function rangesIn(block, start, end) {
    var ranges = [];
    var at = 0;
    readNodes(block).forEach(function (node) {
      var value = node.nodeValue;
      var from = Math.max(0, start - at);
      var to = Math.min(value.length, end - at);
      if (to > from) {
        var range = document.createRange();
        range.setStart(node, from);
        range.setEnd(node, to);
        ranges.push(range);
      }
      at += value.length;
    });
    return ranges;
  }

  function pieces(text) {
    var out = [];
    var at = 0;
    (text.match(SENTENCE) || []).forEach(function (piece) {
      var start = text.indexOf(piece, at);
      at = start + piece.length;
      if (piece.trim()) out.push({ text: piece, start: start, end: at });
    });
    return out;
  }

  // What is read in turn: the passage's sentences (跟读) or lines (接读), each with what the
  // voice is sent (the built passage, in the course's own script) and where it stands in the
  // page (sentence by sentence: the page may show the passage in another script).
  function unitsOf(entry, mode) {
    var blocks = passageBlocks(entry);
    var units = [];
    entry.day.passage.forEach(function (line, i) {
      var block = blocks[i];
      var shown = block ? blockText(block) : '';
      if (mode === 'turns') {
        units.push({ text: line, block: block, start: 0, end: shown.length });
        return;
      }
      var spoken = pieces(line);
      var placed = pieces(shown);
      spoken.forEach(function (piece, k) {
        var place = placed.length === spoken.length ? placed[k] : { start: 0, end: shown.length };
        units.push({ text: piece.text, block: block, start: place.start, end: place.end });
      });
    });
    return units;
  }

  function highlight(unit) {
    clearHighlight();
    if (!unit || !unit.block) return;
    var ranges = rangesIn(unit.block, unit.start, unit.end);
    if (window.CSS && CSS.highlights && typeof window.Highlight === 'function') {
      var marked = new window.Highlight();
      ranges.forEach(function (range) { marked.add(range); });
      CSS.highlights.set(HIGHLIGHT, marked);
    } else {
      unit.block.classList.add('along-current');
    }
    var rect = ranges.length ? ranges[0].getBoundingClientRect() : null;
    if (rect && (rect.top < 0 || rect.bottom > window.innerHeight)) unit.block.scrollIntoView({ block: 'center' });
  }

  function clearHighlight() {
    if (window.CSS && CSS.highlights) CSS.highlights.delete(HIGHLIGHT);
    Array.prototype.forEach.call(document.querySelectorAll('.along-current'), function (block) {
      block.classList.remove('along-current');
    });
  }

  function say(entry, text) {
    var status = entry.bar.querySelector('.along-status');
    if (status.textContent !== text) status.textContent = text;
  }

  function phase(entry, name) {
    if (name) entry.bar.setAttribute('data-along-phase', name);
    else entry.bar.removeAttribute('data-along-phase');
  }

  // The bar while a session runs: its two buttons give way to 停止, which takes the focus.
  function showRunning(entry, running) {
    entry.bar.querySelector('.along-stop').hidden = !running;
    Array.prototype.forEach.call(entry.bar.querySelectorAll('.along-start'), function (button) {
      button.hidden = running;
    });
  }

  function start(entry, mode) {
    if (!voice()) return;
    stop();
    voice().prepare();
    var units = unitsOf(entry, mode);
    session = { mode: mode, entry: entry, units: units, index: 0, stopped: false, timer: null, wake: null };
    showRunning(entry, true);
    entry.bar.querySelector('.along-stop').focus();
    step(session);
  }

  // Asks for the audio of the voice's next unit while the current one plays or waits.
  function audioOf(own, index) {
    var unit = own.units[index];
    if (unit && !unit.audio) {
      unit.audio = voice().audio(unit.text);
      unit.audio.catch(function () {});
    }
    return unit && unit.audio;
  }

  function voiceReads(own, index) {
    return own.mode === 'follow' || index % 2 === 0;
  }

  function wait(own, ms) {
    return new Promise(function (resolve) {
      own.wake = resolve;
      own.timer = setTimeout(resolve, ms);
    });
  }

  function step(own) {
    if (own.stopped) return;
    var entry = own.entry;
    var index = own.index;
    var unit = own.units[index];
    if (!unit) {
      finish(own);
      return;
    }
    var words = MODES[own.mode];
    var number = String(index + 1);
    highlight(unit);
    if (voiceReads(own, index)) {
      phase(entry, 'listen');
      say(entry, words.listen.replace('{n}', number));
      audioOf(own, index).then(function (url) {
        if (own.stopped) return null;
        // The next unit the voice reads is asked for meanwhile.
        audioOf(own, own.mode === 'follow' ? index + 1 : index + 2);
        return voice().play(url);
      }).then(function (played) {
        if (own.stopped || !played) return null;
        own.lastPace = played.seconds / Math.max(1, unit.text.length);
        if (own.mode === 'turns') {
          own.index += 1;
          return step(own);
        }
        // 跟读: the learner's turn at the same sentence, about as long as the voice took.
        return turn(own, unit, words.turn.replace('{n}', number), played.seconds * 1000);
      }).catch(function (error) {
        if (own.stopped) return;
        stop();
        // Stopped from elsewhere (the page's read-aloud took the voice): nothing went wrong.
        if (error && error.message === 'stopped') return;
        say(entry, '语音暂时不可用：' + (error && error.message ? error.message : error));
      });
    } else {
      // 接读: the learner's line, for as long as the voice would take to read it.
      turn(own, unit, words.turn.replace('{n}', number), (own.lastPace || 0.3) * unit.text.length * 1000);
    }
  }

  function turn(own, unit, prompt, ms) {
    var entry = own.entry;
    phase(entry, 'repeat');
    entry.bar.setAttribute('data-along-wait', String(Math.round(ms)));
    say(entry, prompt + unit.text);
    return wait(own, ms).then(function () {
      if (own.stopped) return;
      own.index += 1;
      step(own);
    });
  }

  function end(own, text) {
    own.stopped = true;
    clearTimeout(own.timer);
    if (own.wake) own.wake();
    if (session === own) session = null;
    clearHighlight();
    phase(own.entry, null);
    showRunning(own.entry, false);
    say(own.entry, text);
  }

  function finish(own) {
    var entry = own.entry;
    end(own, MODES[own.mode].label + '完成，记一次朗读。');
    entry.bar.querySelector('.along-start[data-mode="' + own.mode + '"]').focus();
    if (study()) study().markDay(entry.day, 'read').catch(function () {});
  }

  function stop() {
    if (!session) return;
    var own = session;
    var focused = own.entry.bar.contains(document.activeElement);
    voice().stop();
    end(own, MODES[own.mode].label + '已停止。');
    if (focused) own.entry.bar.querySelector('.along-start[data-mode="' + own.mode + '"]').focus();
  }

  function addTo(entry) {
    var bar = entry.bar;
    var group = document.createElement('span');
    group.className = 'along';
    group.innerHTML =
      '<button type="button" class="along-start" data-mode="follow">跟读</button>' +
      '<button type="button" class="along-start" data-mode="turns">接读</button>' +
      '<button type="button" class="along-stop" hidden>停止</button>' +
      '<span class="along-status" role="status"></span>';
    Array.prototype.forEach.call(group.querySelectorAll('.along-start'), function (button) {
      var mode = button.getAttribute('data-mode');
      button.title = mode === 'follow'
        ? '语音读一句，停下来等你跟读一句（Esc 停止）'
        : '语音读一行，你接读下一行，轮流读完（Esc 停止）';
      button.addEventListener('click', function () { start(entry, mode); });
    });
    group.querySelector('.along-stop').addEventListener('click', stop);
    bar.appendChild(group);
  }

  document.addEventListener('vellomira:study-bar', function (e) {
    var entry = { bar: e.detail.bar, heading: e.detail.heading, day: e.detail.day };
    days = days.filter(function (known) { return document.documentElement.contains(known.bar); });
    days.push(entry);
    addTo(entry);
  });

  document.addEventListener('keydown', function (e) {
    if (session && e.key === 'Escape') {
      e.preventDefault();
      stop();
    }
  });

  // A new page: a session on the old one ends with it.
  var queue = window.gitbook = window.gitbook || [];
  queue.push(function () {
    var gitbook = window.gitbook;
    if (gitbook && gitbook.events && typeof gitbook.events.bind === 'function') {
      gitbook.events.bind('page.change', function () {
        if (session && !document.documentElement.contains(session.entry.bar)) stop();
      });
    }
  });

  // ---- the page's read-aloud counts as one 朗读 of each day it reads through ----
  var counted = {};   // day id -> the read-aloud run it was counted in

  // The place of the passage's last character in the page.
  function passageEnd(entry) {
    var blocks = passageBlocks(entry);
    var last = blocks[blocks.length - 1];
    if (!last) return null;
    var nodes = readNodes(last);
    for (var i = nodes.length - 1; i >= 0; i--) {
      var value = nodes[i].nodeValue;
      var trimmed = value.replace(/[\s”’」』]+$/, '');
      if (trimmed.length) return { node: nodes[i], offset: trimmed.length - 1 };
    }
    return null;
  }

  document.addEventListener('vellomira:read-aloud-heard', function (e) {
    var run = e.detail.run;
    var ranges = e.detail.ranges || [];
    days.forEach(function (entry) {
      if (!document.documentElement.contains(entry.bar) || counted[entry.day.id] === run) return;
      var point = passageEnd(entry);
      if (!point) return;
      var heard = ranges.some(function (range) {
        try {
          return range.isPointInRange(point.node, point.offset);
        } catch (error) {
          return false;  // a range of a page no longer shown
        }
      });
      if (!heard) return;
      counted[entry.day.id] = run;
      if (study()) study().markDay(entry.day, 'read').catch(function () {});
    });
  });
})();
