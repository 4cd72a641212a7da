// Study by the day (the host keeps the record: page commands study_*). The home page says
// which day is today (the one after the last finished) and how many passages are due; each
// day section of a lesson gets a bar: 朗读 (counted to three), 背诵 (practice) and 完成.
// Practice shows the passage hidden clause by clause (first-character hints, or all hidden,
// a remembered choice); Space or a click reveals the next clause; grades 1–4 reschedule the
// passage through the schedule module (/study/schedule.js over the FSRS library). The review
// page (#study-review) lists what is due, longest overdue first, and runs the same practice.
// Everything starts once the page is idle, so that a page turn is never slowed by it.
(function () {
  'use strict';

  var REVIEW_HASH = '#study-review';
  var HIDE_ALL_KEY = 'vellomira.study.hideAll';
  var READS_TO_DO = 3;
  var FIRST_SCREEN = 40;   // review lines drawn before the first paint
  // A clause ends at one of these; the mark stays with its clause.
  var CLAUSE_END = /[^，。；：？！、,.;:?!]*[，。；：？！、,.;:?!]*[”’」』]?/g;
  var HAN = /\p{Script=Han}/u;

  var days = null;        // promise of the built days, in reading order
  var daysIndex = null;   // promise of each day's id and heading, in reading order
  var schedule = null;    // promise of { scheduler, module }
  var record = null;      // the host's record as last answered
  var overlay = null;
  var practice = null;    // { day, clauses, shown, graded, queue }

  function bridge() {
    return window.__VELLOMIRA__ && window.__VELLOMIRA__.core;
  }

  function invoke(command, args) {
    return bridge().invoke(command, args || {});
  }

  // The built site's list of days, full or its index.
  function fetchDays(url) {
    return fetch(url).then(function (r) {
      if (!r.ok) throw new Error('无法加载学习日程');
      return r.json();
    }).then(function (built) { return built.days; });
  }

  function loadDays() {
    if (!days) days = fetchDays('/study/days.json');
    return days;
  }

  // What the review page's list draws from: a few hundred kilobytes less to fetch and parse
  // than the days themselves, which only practice needs.
  function loadDaysIndex() {
    if (!daysIndex) {
      daysIndex = fetchDays('/study/days-index.json');
      daysIndex.catch(function () { daysIndex = null; });
    }
    return daysIndex;
  }

  function loadSchedule() {
    if (!schedule) {
      schedule = Promise.all([import('/study/schedule.js'), import('/static/themes/o/js/ts-fsrs.mjs')])
        .then(function (loaded) { return { module: loaded[0], scheduler: loaded[0].createScheduler(loaded[1]) }; });
    }
    return schedule;
  }

  // The record without its review log, which nothing here reads.
  function loadRecord() {
    return invoke('study_record', { log: false }).then(function (answer) {
      record = answer.record;
      return record;
    });
  }

  // The record fetched ahead for the review page asked for by address serves its first
  // drawing once; every later opening asks the host again.
  var recordAhead = null;
  function recordForReview() {
    var ahead = recordAhead;
    recordAhead = null;
    return ahead || loadRecord();
  }

  function dayMarks(id) {
    return (record && record.days && record.days[id]) || {};
  }

  function cardOf(day) {
    return 'p:' + day.id;
  }

  // The record's other deck is the word list's words ("w:<guid>").
  function isPassageCard(card) {
    return card.slice(0, 2) === 'p:';
  }

  // The day after the last one finished, in reading order (the first day when none is).
  function todayOf(all) {
    var last = -1;
    for (var i = 0; i < all.length; i++) if (dayMarks(all[i].id).done) last = i;
    return all[Math.min(last + 1, all.length - 1)];
  }

  function dayHref(day) {
    return '/' + day.url + '#' + day.anchor;
  }

  // ---- home: today and what is due ----

  function isHomePage() {
    return location.pathname === '/' || location.pathname === '/index.html';
  }

  function showToday() {
    var section = document.querySelector('.markdown-section');
    if (!isHomePage() || !section) return Promise.resolve();
    return Promise.all([loadDays(), recordForReview(), loadSchedule()]).then(function (loaded) {
      var today = todayOf(loaded[0]);
      var due = loaded[2].module.dueCards(record, loaded[2].module.pageNow())
        .filter(function (d) { return isPassageCard(d.card); }).length;
      var line = section.querySelector('.study-today') || document.createElement('p');
      line.className = 'study-today';
      line.setAttribute('data-pagefind-ignore', '');
      line.setAttribute('data-readaloud-skip', '');
      line.textContent = '今日学习：';
      var link = document.createElement('a');
      link.className = 'study-today-link';
      link.target = '_self';
      link.href = dayHref(today);
      link.textContent = today.heading;
      var review = document.createElement('a');
      review.className = 'study-due-link';
      review.href = REVIEW_HASH;
      review.textContent = '待复习 ' + due + ' 篇';
      line.appendChild(link);
      line.appendChild(document.createTextNode(' · '));
      line.appendChild(review);
      var progress = document.createElement('a');
      progress.className = 'study-record-link';
      progress.href = '#study-record';
      progress.textContent = '学习记录';
      line.appendChild(document.createTextNode(' · '));
      line.appendChild(progress);
      if (!line.parentNode) {
        var resume = section.querySelector('.resume-reading');
        var update = null;
        var ps = section.querySelectorAll(':scope > p');
        for (var i = 0; i < ps.length; i++) if (ps[i].querySelector('.sa-last-update-time')) update = ps[i];
        var heading = section.querySelector('h1');
        var after = update || heading;
        if (resume) section.insertBefore(line, resume);
        else if (after) section.insertBefore(line, after.nextSibling);
        else section.insertBefore(line, section.firstChild);
      }
    });
  }

  // ---- a lesson's day sections: the bar ----

  function readLabel(id) {
    return '朗读 ' + Math.min(dayMarks(id).reads || 0, READS_TO_DO) + '/' + READS_TO_DO;
  }

  function drawBar(bar, day) {
    var marks = dayMarks(day.id);
    bar.querySelector('.study-read').textContent = readLabel(day.id);
    var done = bar.querySelector('.study-done');
    done.textContent = marks.done ? '已完成' : '完成';
    done.setAttribute('aria-pressed', marks.done ? 'true' : 'false');
  }

  // A read-aloud counted (kind "read") or the day finished ("done"), shown in its bar.
  function markDay(day, kind) {
    return invoke('study_mark', { day: day.id, kind: kind }).then(function (stored) {
      if (record) record.days[day.id] = stored;
      var bar = document.querySelector('.study-bar[data-day="' + day.id + '"]');
      if (bar) drawBar(bar, day);
      return stored;
    });
  }

  function addBars() {
    var headings = document.querySelectorAll('.markdown-section h2[id]');
    if (!headings.length) return Promise.resolve();
    var path = location.pathname.replace(/^\//, '');
    return Promise.all([loadDays(), loadRecord()]).then(function (loaded) {
      var mine = loaded[0].filter(function (d) { return d.url === path; });
      Array.prototype.forEach.call(headings, function (h2) {
        var day = mine.filter(function (d) { return d.anchor === h2.id; })[0];
        if (!day || (h2.nextElementSibling && h2.nextElementSibling.classList.contains('study-bar'))) return;
        var bar = document.createElement('div');
        bar.className = 'study-bar';
        bar.setAttribute('role', 'group');
        bar.setAttribute('aria-label', '学习：' + day.heading);
        bar.setAttribute('data-pagefind-ignore', '');
        bar.setAttribute('data-readaloud-skip', '');
        bar.setAttribute('data-day', day.id);
        bar.innerHTML = '<button type="button" class="study-read"></button>' +
          '<button type="button" class="study-recite">背诵</button>' +
          '<button type="button" class="study-done"></button>';
        bar.querySelector('.study-read').addEventListener('click', function () {
          markDay(day, 'read').catch(reportError);
        });
        bar.querySelector('.study-done').addEventListener('click', function () {
          markDay(day, 'done').catch(reportError);
        });
        bar.querySelector('.study-recite').addEventListener('click', function () { startPractice([day]); });
        h2.parentNode.insertBefore(bar, h2.nextSibling);
        drawBar(bar, day);
        // The page's other study features (reading along) add their part to the bar.
        document.dispatchEvent(new CustomEvent('vellomira:study-bar', { detail: { bar: bar, heading: h2, day: day } }));
      });
    });
  }

  function messageOf(error) {
    return String(error && error.message ? error.message : error);
  }

  function reportError(error) {
    alert(messageOf(error));
  }

  // ---- practice ----

  function hideAll() {
    try {
      return window.localStorage.getItem(HIDE_ALL_KEY) === 'on';
    } catch (e) {
      return false;
    }
  }

  function storeHideAll(on) {
    try {
      window.localStorage.setItem(HIDE_ALL_KEY, on ? 'on' : 'off');
    } catch (e) {
      // storage refused: the choice holds for this page
    }
  }

  // The passage's clauses, each with the line it belongs to.
  function clausesOf(day) {
    var out = [];
    day.passage.forEach(function (line, lineIndex) {
      (line.match(CLAUSE_END) || []).forEach(function (text) {
        if (text) out.push({ text: text, line: lineIndex });
      });
    });
    return out;
  }

  // The clause as its first Han character and a blank for each further one (or all blanks);
  // punctuation stays, so the learner sees the clause's shape.
  function hint(text, all) {
    var first = !all;
    var out = '';
    for (var i = 0; i < text.length; i++) {
      var c = text[i];
      if (!HAN.test(c)) out += c;
      else if (first) { out += c; first = false; }
      else out += '＿';
    }
    return out;
  }

  function buildOverlay() {
    overlay = document.createElement('div');
    overlay.className = 'study-page';
    overlay.hidden = true;
    overlay.setAttribute('role', 'dialog');
    overlay.setAttribute('aria-modal', 'true');
    overlay.setAttribute('aria-labelledby', 'study-title');
    overlay.innerHTML =
      '<div class="study-top"><h2 id="study-title"></h2>' +
      '<button type="button" class="study-close" aria-label="关闭">×</button></div>' +
      '<div class="study-list"></div>' +
      '<div class="study-practice" hidden>' +
      '<p class="study-source"></p>' +
      '<label class="study-mode"><input type="checkbox" class="study-hide-all"> 全部隐藏</label>' +
      '<div class="study-passage"></div>' +
      '<p class="study-live" aria-live="polite"></p>' +
      '<button type="button" class="study-next">显示下一句（空格）</button>' +
      '<div class="study-grades" role="group" aria-label="评分">' +
      '<button type="button" data-grade="1">1 重来</button><button type="button" data-grade="2">2 困难</button>' +
      '<button type="button" data-grade="3">3 良好</button><button type="button" data-grade="4">4 轻松</button></div>' +
      '<p class="study-outcome" aria-live="polite"></p></div>';
    overlay.querySelector('.study-close').addEventListener('click', close);
    overlay.querySelector('.study-next').addEventListener('click', revealNext);
    overlay.querySelector('.study-passage').addEventListener('click', revealNext);
    overlay.querySelector('.study-hide-all').addEventListener('change', function (e) {
      storeHideAll(e.target.checked);
      drawPassage();
    });
    Array.prototype.forEach.call(overlay.querySelectorAll('[data-grade]'), function (button) {
      button.addEventListener('click', function () { grade(Number(button.getAttribute('data-grade'))); });
    });
    // On the document: a revealed passage disables the reveal button, and the focus it held
    // falls back to the page, yet the keys must still work.
    // Caught on the way down, so that the reader's own keys (page turns, scrolling) do not
    // act behind the practice.
    window.addEventListener('keydown', function (e) {
      if (!overlay.hidden) onKey(e);
    }, true);
    document.body.appendChild(overlay);
  }

  function onKey(e) {
    if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      close();
      return;
    }
    if (!practice || overlay.querySelector('.study-practice').hidden) return;
    var tag = e.target && e.target.tagName;
    // A focused button or box takes Space itself.
    if (e.key === ' ' && tag !== 'BUTTON' && tag !== 'INPUT') {
      e.preventDefault();
      e.stopPropagation();
      revealNext();
    } else if (/^[1-4]$/.test(e.key) && !e.ctrlKey && !e.altKey && !e.metaKey) {
      e.preventDefault();
      e.stopPropagation();
      grade(Number(e.key));
    }
  }

  function open(title) {
    if (!overlay) buildOverlay();
    overlay.querySelector('#study-title').textContent = title;
    overlay.hidden = false;
    document.documentElement.classList.add('study-open');
  }

  function close() {
    if (!overlay) return;
    overlay.hidden = true;
    practice = null;
    document.documentElement.classList.remove('study-open');
    if (location.hash === REVIEW_HASH) history.replaceState(null, '', location.pathname + location.search);
    if (isHomePage()) showToday();
  }

  function drawPassage() {
    var all = hideAll();
    overlay.querySelector('.study-hide-all').checked = all;
    var passage = overlay.querySelector('.study-passage');
    passage.textContent = '';
    var line = null;
    var lineIndex = -1;
    practice.clauses.forEach(function (clause, i) {
      if (clause.line !== lineIndex) {
        lineIndex = clause.line;
        line = document.createElement('p');
        passage.appendChild(line);
      }
      var span = document.createElement('span');
      var shown = i < practice.shown;
      span.className = shown ? 'study-clause shown' : 'study-clause';
      span.textContent = shown ? clause.text : hint(clause.text, all);
      if (!shown) span.setAttribute('aria-hidden', 'true');
      line.appendChild(span);
    });
    overlay.querySelector('.study-next').disabled = practice.shown >= practice.clauses.length;
  }

  function revealNext() {
    if (!practice || practice.shown >= practice.clauses.length) return;
    var clause = practice.clauses[practice.shown];
    practice.shown += 1;
    drawPassage();
    overlay.querySelector('.study-live').textContent = clause.text;
  }

  // The queue may hold the index's entries (the review list's); practice needs the passages.
  function fullDays(queue) {
    if (queue.every(function (d) { return d.passage; })) return Promise.resolve(queue);
    return loadDays().then(function (all) {
      var byId = {};
      all.forEach(function (d) { byId[d.id] = d; });
      return queue.map(function (d) { return byId[d.id]; }).filter(Boolean);
    });
  }

  function startPractice(queue, title) {
    open(title || '背诵');
    overlay.querySelector('.study-list').hidden = true;
    var own = practice = { queue: [], day: null };
    fullDays(queue).then(function (full) {
      if (practice !== own) return;  // closed meanwhile
      own.queue = full.slice();
      nextInQueue();
    }, reportError);
  }

  function nextInQueue() {
    var day = practice.queue.shift();
    if (!day) {
      overlay.querySelector('.study-practice').hidden = true;
      var list = overlay.querySelector('.study-list');
      list.hidden = false;
      list.textContent = '今天的复习已完成。';
      list.setAttribute('tabindex', '-1');
      list.focus();
      return;
    }
    practice.day = day;
    practice.clauses = clausesOf(day);
    practice.shown = 0;
    practice.graded = false;
    var box = overlay.querySelector('.study-practice');
    box.hidden = false;
    overlay.querySelector('.study-source').textContent = day.heading + (day.source ? '　' + day.source : '');
    overlay.querySelector('.study-live').textContent = '';
    overlay.querySelector('.study-outcome').textContent = '';
    drawPassage();
    overlay.querySelector('.study-next').focus();
  }

  function nextDueText(stored) {
    var due = new Date(stored.state.due);
    return '下次复习：' + due.getFullYear() + '-' + (due.getMonth() + 1) + '-' + due.getDate();
  }

  // A grading is confirmed only once the host has written it durably. With passages left, the
  // next one is shown at once, while the host writes (a durable write of a large record takes
  // tens of milliseconds), and the line under it tells when the graded one was kept; a failed
  // write is told there and its passage comes again at the end. The last passage waits for
  // the write, as nothing follows it.
  function grade(value) {
    if (!practice || !practice.day || practice.graded) return;
    practice.graded = true;
    var own = practice;
    var day = practice.day;
    var card = cardOf(day);
    loadSchedule().then(function (s) {
      var stored = record && record.cards && record.cards[card];
      var next = s.scheduler.grade(stored ? stored.state : null, value, s.module.pageNow());
      var written = invoke('study_grade', { card: card, grade: value, state: next.state, log: next.log });
      if (!own.queue.length) return written.then(function (kept) { confirmLast(own, card, kept); });
      if (practice === own) nextInQueue();
      return written.then(function (kept) {
        record.cards[card] = kept;
        if (practice === own && own.day !== day) {
          overlay.querySelector('.study-outcome').textContent = '上一篇已记录。' + nextDueText(kept);
        }
      }, function (error) {
        own.queue.push(day);
        if (practice === own) {
          overlay.querySelector('.study-outcome').textContent = '上一篇未能记录，稍后再评：' + messageOf(error);
        }
      });
    }).catch(function (error) {
      if (own.day === day) own.graded = false;
      reportError(error);
    });
  }

  function confirmLast(own, card, kept) {
    record.cards[card] = kept;
    if (practice !== own) return;
    own.shown = own.clauses.length;
    drawPassage();
    overlay.querySelector('.study-outcome').textContent = '已记录。' + nextDueText(kept);
    overlay.querySelector('.study-close').focus();
  }

  // ---- the review page ----

  // The other features' starts, held while the review page asked for by address is drawn.
  var releaseFeatures = null;
  function letFeaturesStart() {
    if (releaseFeatures) releaseFeatures();
    releaseFeatures = null;
  }

  // Marks the review page's bench reads: the list drawn, and the end of the frame showing it;
  // then the other features may start.
  function markShown() {
    performance.mark('study-review-drawn');
    requestAnimationFrame(function () {
      setTimeout(function () {
        performance.mark('study-review-painted');
        letFeaturesStart();
      }, 0);
    });
  }

  function openReview() {
    open('复习');
    overlay.querySelector('.study-practice').hidden = true;
    var list = overlay.querySelector('.study-list');
    list.hidden = false;
    list.textContent = '';
    return Promise.all([loadDaysIndex(), recordForReview(), loadSchedule()]).then(function (loaded) {
      var byCard = {};
      loaded[0].forEach(function (d) { byCard[cardOf(d)] = d; });
      var due = loaded[2].module.dueCards(record, loaded[2].module.pageNow())
        .map(function (d) { return byCard[d.card]; }).filter(Boolean);
      var lead = document.createElement('p');
      lead.className = 'study-due-count';
      lead.textContent = due.length ? '今天待复习 ' + due.length + ' 篇。' : '今天没有待复习的经文。';
      list.appendChild(lead);
      var ol = document.createElement('ol');
      ol.className = 'study-due';
      // A screenful first; the rest once that has been shown, as laying out two thousand
      // lines at once holds the first frame back for hundreds of milliseconds.
      function drawDue(from, to) {
        for (var i = from; i < Math.min(to, due.length); i++) {
          var li = document.createElement('li');
          li.textContent = due[i].heading;
          ol.appendChild(li);
        }
      }
      drawDue(0, FIRST_SCREEN);
      list.appendChild(ol);
      markShown();
      if (due.length > FIRST_SCREEN) {
        requestAnimationFrame(function () {
          setTimeout(function () { drawDue(FIRST_SCREEN, due.length); }, 0);
        });
      }
      var words = window.vellomiraWordDeck ? window.vellomiraWordDeck.addTo(list, record) : Promise.resolve(0);
      if (due.length) {
        var start = document.createElement('button');
        start.type = 'button';
        start.className = 'study-start';
        start.textContent = '开始复习';
        start.addEventListener('click', function () { startPractice(due, '复习'); });
        list.insertBefore(start, ol.nextSibling);
        start.focus();
        // The passages themselves, for the practice, once the list has been shown.
        whenPageIdle(function () { loadDays().catch(function () {}); });
      } else {
        overlay.querySelector('.study-close').focus();
        // With no passage due, the words' own start takes the focus when there are any.
        return words.then(function (count) {
          var wordStart = count && list.querySelector('.word-deck-start');
          if (wordStart && !overlay.hidden) wordStart.focus();
        });
      }
    }).catch(function (error) {
      letFeaturesStart();
      reportError(error);
    });
  }

  window.vellomiraStudy = { openReview: openReview, practise: startPractice, close: close, markDay: markDay,
    days: loadDays, schedule: loadSchedule };

  var queue = window.gitbook = window.gitbook || [];
  queue.push(function () {
    if (!bridge()) return;  // outside the reader there is no record to keep
    // The review page asked for by address is the page itself: what it lists is fetched while
    // the page loads, so that it can be drawn in the first frame the feature gets.
    if (location.hash === REVIEW_HASH) {
      releaseFeatures = holdFeatureStarts();
      recordAhead = loadRecord();
      Promise.all([loadDaysIndex(), recordAhead, loadSchedule()]).catch(function () {});
      // The review is this page's content, so it does not wait behind the other features.
      startStudy();
      return;
    }
    startAfterFirstPaint('study', startStudy);
  });

  function startStudy() {
    document.addEventListener('click', function (e) {
      var link = e.target && e.target.closest ? e.target.closest('a[href="' + REVIEW_HASH + '"]') : null;
      if (!link || e.button !== 0) return;
      e.preventDefault();
      e.stopPropagation();
      openReview();
    }, true);
    function start() {
      // The review page asked for by address is the page itself: shown at once.
      if (location.hash === REVIEW_HASH) openReview();
      whenPageIdle(function () {
        showToday().catch(function () {});
        addBars().catch(function () {});
      });
    }
    start();
    var gitbook = window.gitbook;
    if (gitbook && gitbook.events && typeof gitbook.events.bind === 'function') gitbook.events.bind('page.change', start);
  }
})();
