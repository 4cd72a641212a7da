// The word deck: every word of the word list (word → reading and sense) is a card of its
// own in the study record ("w:<the word's guid>"), scheduled by the same FSRS module as the
// passages. The review page (58-study.js) gives this its section after the passages: the
// words due (scheduled ones, longest overdue first, then words never reviewed, oldest saved
// first), and a practice: the word shown, Space or a click reveals reading and sense, keys
// 1–4 grade it and the next word follows. A word taken off the list keeps its card, unseen.
(function () {
  'use strict';

  var GRADE_NAMES = ['重来', '困难', '良好', '轻松'];
  var schedule = null;
  var session = null;   // { section, words, index, revealed, graded, cards }

  function invoke(command, args) {
    return window.__VELLOMIRA__.core.invoke(command, args || {});
  }

  function loadSchedule() {
    if (!schedule) {
      schedule = Promise.all([import('/study/schedule.js'), import('/static/themes/o/js/ts-fsrs.mjs')])
        .then(function (loaded) { return { module: loaded[0], scheduler: loaded[0].createScheduler(loaded[1]) }; });
      schedule.catch(function () { schedule = null; });
    }
    return schedule;
  }

  function cardOf(entry) {
    return 'w:' + entry.guid;
  }

  function savedAt(entry) {
    var dates = (entry.sentences || []).map(function (s) { return s.date || ''; }).sort();
    return dates[0] || '';
  }

  // The words due at `now`: scheduled ones longest overdue first, then new ones oldest first.
  function dueWords(entries, cards, now, module) {
    var scheduled = [];
    var fresh = [];
    entries.forEach(function (entry) {
      var card = cards[cardOf(entry)];
      if (!card) fresh.push(entry);
      else if (module.isDue(card.state, now)) scheduled.push({ entry: entry, due: new Date(card.state.due).getTime() });
    });
    scheduled.sort(function (a, b) { return a.due - b.due; });
    fresh.sort(function (a, b) { return savedAt(a) < savedAt(b) ? -1 : savedAt(a) > savedAt(b) ? 1 : 0; });
    return scheduled.map(function (s) { return s.entry; }).concat(fresh);
  }

  function sense(entry) {
    return (entry.senses || []).join('；');
  }

  // Adds the words' section to the review page's list, from the record it was drawn from;
  // resolves with how many words are due.
  function addTo(list, record) {
    var section = document.createElement('section');
    section.className = 'word-deck';
    section.setAttribute('aria-labelledby', 'word-deck-title');
    section.innerHTML = '<h3 id="word-deck-title">生词</h3><p class="word-deck-count"></p>';
    list.appendChild(section);
    return Promise.all([invoke('wordlist_entries'), loadSchedule()]).then(function (loaded) {
      var module = loaded[1].module;
      var cards = (record && record.cards) || {};
      var words = dueWords(loaded[0].entries, cards, module.pageNow(), module);
      section.querySelector('.word-deck-count').textContent =
        words.length ? '今天待复习生词 ' + words.length + ' 个。' : '今天没有待复习的生词。';
      if (!words.length) return 0;
      var ol = document.createElement('ol');
      ol.className = 'word-deck-due';
      words.forEach(function (entry) {
        var li = document.createElement('li');
        li.textContent = entry.word;
        ol.appendChild(li);
      });
      section.appendChild(ol);
      var start = document.createElement('button');
      start.type = 'button';
      start.className = 'word-deck-start';
      start.textContent = '复习生词';
      start.addEventListener('click', function () { practise(list, words, cards); });
      section.appendChild(start);
      return words.length;
    }, function (error) {
      section.querySelector('.word-deck-count').textContent = '无法读取生词：' + (error && error.message ? error.message : error);
      return 0;
    });
  }

  function practise(list, words, cards) {
    list.textContent = '';
    var box = document.createElement('div');
    box.className = 'word-deck-practice';
    box.innerHTML =
      '<p class="word-deck-place"></p>' +
      '<p class="word-deck-word" lang="zh-Hans"></p>' +
      '<div class="word-deck-answer" tabindex="-1" aria-live="polite"></div>' +
      '<button type="button" class="word-deck-reveal">显示读音与释义（空格）</button>' +
      '<div class="word-deck-grades" role="group" aria-label="评分">' +
      GRADE_NAMES.map(function (name, i) { return '<button type="button" data-grade="' + (i + 1) + '">' + (i + 1) + ' ' + name + '</button>'; }).join('') +
      '</div><p class="word-deck-outcome" aria-live="polite"></p>';
    list.appendChild(box);
    box.querySelector('.word-deck-reveal').addEventListener('click', reveal);
    box.querySelector('.word-deck-word').addEventListener('click', reveal);
    Array.prototype.forEach.call(box.querySelectorAll('[data-grade]'), function (button) {
      button.addEventListener('click', function () { grade(Number(button.getAttribute('data-grade'))); });
    });
    session = { list: list, box: box, words: words, cards: cards, index: -1 };
    next();
  }

  function next() {
    var own = session;
    own.index += 1;
    var entry = own.words[own.index];
    if (!entry) {
      session = null;
      own.list.textContent = '生词复习已完成。';
      own.list.setAttribute('tabindex', '-1');
      own.list.focus();
      return;
    }
    own.revealed = false;
    own.graded = false;
    own.box.querySelector('.word-deck-place').textContent = '第 ' + (own.index + 1) + ' 个，共 ' + own.words.length + ' 个';
    own.box.querySelector('.word-deck-word').textContent = entry.word;
    own.box.querySelector('.word-deck-answer').textContent = '';
    own.box.querySelector('.word-deck-outcome').textContent = '';
    own.box.querySelector('.word-deck-reveal').disabled = false;
    own.box.querySelector('.word-deck-reveal').focus();
  }

  function reveal() {
    var own = session;
    if (!own || own.revealed) return;
    own.revealed = true;
    var entry = own.words[own.index];
    var answer = own.box.querySelector('.word-deck-answer');
    answer.textContent = '';
    var reading = document.createElement('p');
    reading.className = 'word-deck-reading';
    reading.textContent = entry.reading;
    var meaning = document.createElement('p');
    meaning.className = 'word-deck-sense';
    meaning.textContent = sense(entry);
    answer.appendChild(reading);
    answer.appendChild(meaning);
    own.box.querySelector('.word-deck-reveal').disabled = true;
    // The answer takes the focus (and is read out); the keys 1–4 grade from there.
    answer.focus();
  }

  function grade(value) {
    var own = session;
    if (!own || own.graded) return;
    own.graded = true;
    var entry = own.words[own.index];
    var card = cardOf(entry);
    loadSchedule().then(function (s) {
      var stored = own.cards[card];
      var step = s.scheduler.grade(stored ? stored.state : null, value, s.module.pageNow());
      return invoke('study_grade', { card: card, grade: value, state: step.state, log: step.log });
    }).then(function (stored) {
      own.cards[card] = stored;
      if (session === own) next();
    }, function (error) {
      own.graded = false;
      own.box.querySelector('.word-deck-outcome').textContent = '无法记录：' + (error && error.message ? error.message : error);
    });
  }

  // Keys while a word is practised on the (open) review page; caught on the way down, as the
  // passages' practice does, so the reader's own keys do not act behind it.
  window.addEventListener('keydown', function (e) {
    if (!session || !document.documentElement.contains(session.box) || session.box.closest('[hidden]')) return;
    var tag = e.target && e.target.tagName;
    if (e.key === ' ' && tag !== 'BUTTON' && tag !== 'INPUT') {
      e.preventDefault();
      e.stopPropagation();
      reveal();
    } else if (/^[1-4]$/.test(e.key) && !e.ctrlKey && !e.altKey && !e.metaKey) {
      e.preventDefault();
      e.stopPropagation();
      grade(Number(e.key));
    }
  }, true);

  window.vellomiraWordDeck = { addTo: addTo };
})();
