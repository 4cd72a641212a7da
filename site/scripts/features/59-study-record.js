// The study record's own page (#study-record, linked from the home page's today line): a
// calendar of study days over the last year (a heat map drawn as SVG in the page), days
// finished per volume, the current streak, the characters recited, and the reviews falling
// due over the next 30 days; with the record's export (JSON, the log as CSV, the passages as
// cloze notes, each through the host's save dialog) and import (merged by the host). A
// record found damaged at start is told once, on whichever page is shown first.
// "Today" is the page's clock (the schedule module's pageNow), so tests can move it.
(function () {
  'use strict';

  var RECORD_HASH = '#study-record';
  // The host reads no larger file; refused here first, before it crosses the bridge.
  var IMPORT_BYTES = 3 * 1024 * 1024;
  var WEEKS = 53;
  var CELL = 11;
  var GAP = 2;
  var FORECAST_DAYS = 30;
  var NUMERALS = ['', '一', '二', '三', '四', '五', '六', '七', '八', '九', '十'];

  var overlay = null;
  var noticeShown = false;
  var drawing = 0;  // counts redraws: an answer to an older one is dropped

  function bridge() {
    return window.__VELLOMIRA__ && window.__VELLOMIRA__.core;
  }

  function invoke(command, args) {
    return bridge().invoke(command, args || {});
  }

  // ---- the figures, from the record and the built days ----

  function pad(n) {
    return n < 10 ? '0' + n : String(n);
  }

  // The learner's local calendar day of `date`.
  function dayKey(date) {
    return date.getFullYear() + '-' + pad(date.getMonth() + 1) + '-' + pad(date.getDate());
  }

  function startOfDay(date, plus) {
    return new Date(date.getFullYear(), date.getMonth(), date.getDate() + (plus || 0));
  }

  function chineseNumber(n) {
    if (n <= 10) return NUMERALS[n];
    if (n < 20) return '十' + NUMERALS[n - 10];
    return NUMERALS[Math.floor(n / 10)] + '十' + NUMERALS[n % 10];
  }

  function dateWords(date) {
    return date.getFullYear() + '年' + (date.getMonth() + 1) + '月' + date.getDate() + '日';
  }

  // What was done on each local day: every review, a day's last read-aloud and its finish.
  function activityByDay(record) {
    var counts = {};
    function add(stamp) {
      if (typeof stamp !== 'string') return;
      var date = new Date(stamp);
      if (isNaN(date.getTime())) return;
      var key = dayKey(date);
      counts[key] = (counts[key] || 0) + 1;
    }
    (record.log || []).forEach(function (entry) { add(entry && entry.at); });
    Object.keys(record.days || {}).forEach(function (id) {
      add(record.days[id].read);
      add(record.days[id].done);
    });
    return counts;
  }

  // Days in a row with something done, up to today (or yesterday, while today is still open).
  function streakOf(counts, now) {
    var day = startOfDay(now);
    if (!counts[dayKey(day)]) day = startOfDay(day, -1);
    var streak = 0;
    while (counts[dayKey(day)]) {
      streak += 1;
      day = startOfDay(day, -1);
    }
    return streak;
  }

  function level(count) {
    if (!count) return 0;
    if (count < 2) return 1;
    if (count < 4) return 2;
    if (count < 7) return 3;
    return 4;
  }

  // Days finished and in all, per volume, in volume order.
  function volumesOf(days, record) {
    var byVolume = {};
    days.forEach(function (day) {
      var v = byVolume[day.volume] = byVolume[day.volume] || { volume: day.volume, done: 0, total: 0 };
      v.total += 1;
      if (record.days && record.days[day.id] && record.days[day.id].done) v.done += 1;
    });
    return Object.keys(byVolume).map(Number).sort(function (a, b) { return a - b; })
      .map(function (v) { return byVolume[v]; });
  }

  // The course's own character counts of every passage practised at least once.
  function charactersRecited(days, record) {
    var total = 0;
    days.forEach(function (day) {
      if (record.cards && record.cards['p:' + day.id]) total += day.chars || 0;
    });
    return total;
  }

  // Reviews due on each of the next days; what is overdue falls on today.
  function forecastOf(record, now) {
    var first = startOfDay(now);
    var buckets = [];
    for (var i = 0; i < FORECAST_DAYS; i++) buckets.push(0);
    Object.keys(record.cards || {}).forEach(function (id) {
      var state = record.cards[id] && record.cards[id].state;
      var due = state && new Date(state.due);
      if (!due || isNaN(due.getTime())) return;
      var offset = Math.round((startOfDay(due) - first) / 86400000);
      if (offset < FORECAST_DAYS) buckets[Math.max(0, offset)] += 1;
    });
    return buckets;
  }

  // ---- drawing ----

  function svgElement(name, attributes, parent) {
    var element = document.createElementNS('http://www.w3.org/2000/svg', name);
    Object.keys(attributes).forEach(function (key) { element.setAttribute(key, attributes[key]); });
    if (parent) parent.appendChild(element);
    return element;
  }

  function titled(element, text) {
    svgElement('title', {}, element).textContent = text;
    return element;
  }

  // One column a week, Monday on top, the last column this week; a cell a day up to today.
  function drawCalendar(counts, now) {
    var today = startOfDay(now);
    var monday = startOfDay(today, -((today.getDay() + 6) % 7));
    var first = startOfDay(monday, -7 * (WEEKS - 1));
    var left = 18;
    var top = 14;
    // Room on the right for a month's name over the last column (it starts at the column).
    var right = 24;
    var width = left + WEEKS * (CELL + GAP) + right;
    var svg = svgElement('svg', {
      class: 'study-calendar', role: 'img', 'aria-labelledby': 'study-calendar-summary',
      width: width, height: top + 7 * (CELL + GAP),
      viewBox: '0 0 ' + width + ' ' + (top + 7 * (CELL + GAP))
    });
    ['一', '三', '五'].forEach(function (name, i) {
      svgElement('text', { x: 0, y: top + (2 * i) * (CELL + GAP) + CELL - 1, class: 'study-calendar-label' }, svg)
        .textContent = name;
    });
    var studied = 0;
    var lastMonth = -1;
    for (var week = 0; week < WEEKS; week++) {
      for (var weekday = 0; weekday < 7; weekday++) {
        var date = startOfDay(first, week * 7 + weekday);
        if (date > today) break;
        if (weekday === 0 && date.getMonth() !== lastMonth) {
          if (lastMonth !== -1 || date.getDate() <= 7) {
            svgElement('text', { x: left + week * (CELL + GAP), y: top - 4, class: 'study-calendar-label' }, svg)
              .textContent = (date.getMonth() + 1) + '月';
          }
          lastMonth = date.getMonth();
        }
        var count = counts[dayKey(date)] || 0;
        if (count) studied += 1;
        titled(svgElement('rect', {
          x: left + week * (CELL + GAP), y: top + weekday * (CELL + GAP), width: CELL, height: CELL, rx: 2,
          class: 'study-cell level-' + level(count), 'data-date': dayKey(date), 'data-count': count
        }, svg), dateWords(date) + '：' + (count ? '学习 ' + count + ' 项' : '未学习'));
      }
    }
    return { svg: svg, studied: studied };
  }

  function drawForecast(buckets, now) {
    var width = 14;
    var height = 60;
    var most = Math.max.apply(null, buckets.concat([1]));
    var svg = svgElement('svg', {
      class: 'study-forecast', role: 'img', 'aria-labelledby': 'study-forecast-summary',
      width: buckets.length * width, height: height + 14, viewBox: '0 0 ' + buckets.length * width + ' ' + (height + 14)
    });
    buckets.forEach(function (count, i) {
      var date = startOfDay(now, i);
      var h = count ? Math.max(2, Math.round(height * count / most)) : 0;
      var bar = titled(svgElement('g', { class: 'study-forecast-day', 'data-count': count }, svg),
        (i === 0 ? '今天' : (date.getMonth() + 1) + '月' + date.getDate() + '日') + '：复习 ' + count + ' 次');
      // The whole column takes the pointer, so a day with nothing due still shows its title.
      svgElement('rect', { x: i * width, y: 0, width: width, height: height, class: 'study-forecast-hit' }, bar);
      svgElement('rect', { x: i * width + 2, y: height - h, width: width - 4, height: h, class: 'study-forecast-bar' }, bar);
      if (i % 7 === 0) {
        svgElement('text', { x: i * width + 1, y: height + 12, class: 'study-calendar-label' }, svg)
          .textContent = (date.getMonth() + 1) + '/' + date.getDate();
      }
    });
    return svg;
  }

  function section(title, parent) {
    var h3 = document.createElement('h3');
    h3.textContent = title;
    parent.appendChild(h3);
  }

  function paragraph(className, text, parent) {
    var p = document.createElement('p');
    p.className = className;
    p.textContent = text;
    parent.appendChild(p);
    return p;
  }

  function drawVolumes(volumes, parent) {
    var list = document.createElement('ul');
    list.className = 'study-volumes';
    volumes.forEach(function (v) {
      var li = document.createElement('li');
      li.className = 'study-volume';
      li.setAttribute('data-volume', v.volume);
      var name = document.createElement('span');
      name.className = 'study-volume-name';
      name.textContent = '第' + chineseNumber(v.volume) + '卷';
      var bar = document.createElement('span');
      bar.className = 'study-volume-bar';
      bar.setAttribute('aria-hidden', 'true');
      var fill = document.createElement('span');
      fill.style.width = (v.total ? 100 * v.done / v.total : 0).toFixed(1) + '%';
      bar.appendChild(fill);
      var count = document.createElement('span');
      count.className = 'study-volume-count';
      count.textContent = v.done + ' / ' + v.total + ' 天';
      li.appendChild(name);
      li.appendChild(bar);
      li.appendChild(count);
      list.appendChild(li);
    });
    parent.appendChild(list);
  }

  function draw(days, record, now) {
    var body = overlay.querySelector('.study-record-body');
    body.textContent = '';
    var counts = activityByDay(record);
    var streak = streakOf(counts, now);
    var figures = document.createElement('p');
    figures.className = 'study-figures';
    figures.innerHTML = '<span class="study-streak"></span><span class="study-chars"></span>';
    figures.querySelector('.study-streak').textContent = '连续学习 ' + streak + ' 天';
    figures.querySelector('.study-chars').textContent = '已背诵 ' + charactersRecited(days, record) + ' 字';
    body.appendChild(figures);

    section('学习日历', body);
    var calendar = drawCalendar(counts, now);
    var box = document.createElement('div');
    box.className = 'study-calendar-box';
    box.appendChild(calendar.svg);
    body.appendChild(box);
    var busiest = Object.keys(counts).sort(function (a, b) { return counts[b] - counts[a] || (a < b ? 1 : -1); })[0];
    paragraph('study-calendar-summary',
      '过去一年学习 ' + calendar.studied + ' 天' +
      (busiest ? '；最多的一天是 ' + dateWords(new Date(busiest + 'T00:00:00')) + '（' + counts[busiest] + ' 项）' : '') + '。',
      body).id = 'study-calendar-summary';

    section('各卷完成天数', body);
    drawVolumes(volumesOf(days, record), body);

    section('未来30天复习', body);
    var buckets = forecastOf(record, now);
    var total = buckets.reduce(function (a, b) { return a + b; }, 0);
    var forecast = document.createElement('div');
    forecast.className = 'study-calendar-box';
    forecast.appendChild(drawForecast(buckets, now));
    body.appendChild(forecast);
    paragraph('study-forecast-summary', '未来30天共复习 ' + total + ' 次，今天 ' + buckets[0] + ' 次。', body)
      .id = 'study-forecast-summary';
  }

  function redraw() {
    var study = window.vellomiraStudy;
    var mine = ++drawing;
    return Promise.all([study.days(), invoke('study_record'), study.schedule()]).then(function (loaded) {
      if (mine !== drawing || !overlay || overlay.hidden) return;
      draw(loaded[0], loaded[1].record, loaded[2].module.pageNow());
    }, function (error) {
      status('无法读取学习记录：' + (error && error.message ? error.message : error));
    });
  }

  // ---- export and import ----

  function status(text) {
    if (overlay) overlay.querySelector('.study-record-status').textContent = text;
  }

  function exportAs(format) {
    status('正在导出……');
    return invoke('study_export', { format: format }).then(function (outcome) {
      status(outcome.saved ? '已导出到 ' + outcome.path : '已取消导出。');
    }, function (error) {
      status('导出失败：' + error);
    });
  }

  function importFile(file) {
    if (file.size > IMPORT_BYTES) {
      status('导入失败：无法导入：文件过大（最多 3 MiB）。');
      return Promise.resolve();
    }
    status('正在导入……');
    return file.text().then(function (text) {
      return invoke('study_import', { text: text });
    }).then(function (count) {
      status('已导入：新增卡片 ' + count.cardsAdded + ' 张，更新 ' + count.cardsUpdated + ' 张，复习记录 ' +
        count.reviewsAdded + ' 条，学习日 ' + count.daysChanged + ' 个。');
      return redraw();
    }, function (error) {
      status('导入失败：' + error);
    });
  }

  // ---- the page over the page ----

  function build() {
    overlay = document.createElement('div');
    overlay.className = 'study-page study-record-page';
    overlay.hidden = true;
    overlay.setAttribute('role', 'dialog');
    overlay.setAttribute('aria-modal', 'true');
    overlay.setAttribute('aria-labelledby', 'study-record-title');
    overlay.innerHTML =
      '<div class="study-top"><h2 id="study-record-title" tabindex="-1">学习记录</h2>' +
      '<button type="button" class="study-close" aria-label="关闭">×</button></div>' +
      '<div class="study-record-body"></div>' +
      '<h3>导出与导入</h3><div class="study-record-tools">' +
      '<button type="button" data-export="json">导出学习记录（JSON）</button>' +
      '<button type="button" data-export="csv">导出复习记录（CSV）</button>' +
      '<button type="button" data-export="anki">导出经文（Anki）</button>' +
      '<button type="button" class="study-record-import">导入学习记录</button>' +
      '<input type="file" class="study-record-file" accept=".json,application/json" hidden></div>' +
      '<p class="study-record-status" aria-live="polite"></p>';
    overlay.querySelector('.study-close').addEventListener('click', close);
    Array.prototype.forEach.call(overlay.querySelectorAll('[data-export]'), function (button) {
      button.addEventListener('click', function () { exportAs(button.getAttribute('data-export')); });
    });
    var picker = overlay.querySelector('.study-record-file');
    overlay.querySelector('.study-record-import').addEventListener('click', function () { picker.click(); });
    picker.addEventListener('change', function () {
      if (picker.files && picker.files[0]) importFile(picker.files[0]);
      picker.value = '';
    });
    overlay.addEventListener('keydown', function (e) {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      e.stopPropagation();
      close();
    });
    document.body.appendChild(overlay);
  }

  function open() {
    if (!overlay) build();
    overlay.hidden = false;
    status('');
    document.documentElement.classList.add('study-open');
    overlay.querySelector('#study-record-title').focus();
    return redraw();
  }

  function close() {
    if (!overlay || overlay.hidden) return;
    overlay.hidden = true;
    document.documentElement.classList.remove('study-open');
    if (location.hash === RECORD_HASH) history.replaceState(null, '', location.pathname + location.search);
  }

  // A record file found damaged at start was kept aside; the host answers its notice once.
  function tellOfDamagedRecord() {
    whenPageIdle(function () {
      invoke('study_notice').then(function (answer) {
        if (!answer || !answer.notice || noticeShown) return;
        noticeShown = true;
        alert(answer.notice);
      }, function () {});
    });
  }

  window.vellomiraStudyRecord = { open: open, close: close };

  var queue = window.gitbook = window.gitbook || [];
  queue.push(function () {
    if (!bridge() || !window.vellomiraStudy) return;  // outside the reader there is no record
    // Caught on the way down, as the other overlays' links are: the page loader would take it.
    document.addEventListener('click', function (e) {
      var link = e.target && e.target.closest ? e.target.closest('a[href="' + RECORD_HASH + '"]') : null;
      if (!link || e.button !== 0) return;
      e.preventDefault();
      e.stopPropagation();
      open();
    }, true);
    tellOfDamagedRecord();
    if (location.hash === RECORD_HASH) whenPageIdle(open);
  });
})();
