// The reader's word list (生词本). The list is kept by the host (page commands wordlist_*);
// this script saves a word from a pop-over with its sentence, and shows the list over the
// page: newest first, search, remove, export through the host's save dialog, import.
//
// Any pop-over can offer saving: window.vellomiraWordList.attachSaveButton(popover, word)
// adds the "加入生词本" button, `word` being { text, reading, senses, range } (range: the
// selection's DOM Range in the passage). Today the selection's reading pop-over gets it.
(function () {
  'use strict';

  var PLACE_PREFIX = 'vm-sentence=';
  var LIST_HASH = '#wordlist';
  // Punctuation that ends a sentence; the saved sentence runs between two of these.
  var SENTENCE_END = /[。！？；!?;]/;
  var BLOCKS = 'p, h1, h2, h3, h4, li, blockquote';

  var overlay = null;
  var entries = [];
  var total = 0;          // entries in the whole list; `entries` may hold only the newest
  var loads = 0;          // counts reloads: an answer to an older one is dropped
  var problemShown = false;

  // A list file found damaged at start was kept aside; the learner hears of it once, on
  // whichever page is shown first, not only on the list's page. The host answers it once.
  function tellOfDamagedList() {
    if (!bridge()) return;
    whenPageIdle(function () {
      invoke('wordlist_notice').then(function (answer) {
        if (!answer || !answer.notice || problemShown) return;
        problemShown = true;
        alert(answer.notice);
      }, function () {});
    });
  }

  function bridge() {
    return window.__VELLOMIRA__ && window.__VELLOMIRA__.core;
  }

  function invoke(command, args) {
    var core = bridge();
    if (!core) return Promise.reject('生词本只在阅读器中可用');
    return core.invoke(command, args || {});
  }

  function escapeHtml(text) {
    return String(text).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
  }

  // ---- the sentence a selection stands in ----

  // The text of `node`'s contents up to `range`'s edge, without ruby readings.
  function plainText(fragment) {
    var rts = fragment.querySelectorAll ? fragment.querySelectorAll('rt') : [];
    for (var i = 0; i < rts.length; i++) rts[i].parentNode.removeChild(rts[i]);
    return fragment.textContent;
  }

  function blockOf(node) {
    var element = node.nodeType === 1 ? node : node.parentNode;
    return element && element.closest ? element.closest(BLOCKS) : null;
  }

  function lessonTitle() {
    var heading = document.querySelector('.markdown-section h1');
    if (heading) return heading.textContent.trim();
    return document.title.split(' - ')[0];
  }

  // { before, marked, after, lesson, address } for the selection `range`.
  function sentenceAround(range) {
    var block = blockOf(range.startContainer) || blockOf(range.commonAncestorContainer);
    var marked = plainText(range.cloneContents());
    var before = '';
    var after = '';
    if (block && block.contains(range.endContainer)) {
      var head = document.createRange();
      head.setStart(block, 0);
      head.setEnd(range.startContainer, range.startOffset);
      var tail = document.createRange();
      tail.setStart(range.endContainer, range.endOffset);
      tail.setEnd(block, block.childNodes.length);
      before = plainText(head.cloneContents());
      after = plainText(tail.cloneContents());
      // Only the sentence: back to the end of the previous one, on to the end of this one.
      var chars = Array.from(before);
      var from = chars.length;
      while (from > 0 && !SENTENCE_END.test(chars[from - 1])) from--;
      before = chars.slice(from).join('').replace(/^\s+/, '');
      var rest = Array.from(after);
      var to = 0;
      while (to < rest.length && !SENTENCE_END.test(rest[to])) to++;
      // Closing quotes after the full stop belong to the sentence.
      if (to < rest.length) to++;
      while (to < rest.length && /[’”』」)）]/.test(rest[to])) to++;
      after = rest.slice(0, to).join('').replace(/\s+$/, '');
    }
    var sentence = before + marked + after;
    return {
      before: before,
      marked: marked,
      after: after,
      lesson: lessonTitle(),
      address: location.pathname + '#' + PLACE_PREFIX + encodeURIComponent(sentence)
    };
  }

  // ---- saving from a pop-over ----

  function saveWord(word) {
    var place = sentenceAround(word.range);
    return invoke('wordlist_save', {
      word: word.text,
      reading: word.reading || '',
      senses: word.senses || [],
      before: place.before,
      marked: place.marked,
      after: place.after,
      lesson: place.lesson,
      address: place.address
    });
  }

  function attachSaveButton(popover, word) {
    if (!popover || !bridge() || popover.querySelector('.wordlist-save')) return null;
    var button = document.createElement('button');
    button.type = 'button';
    button.className = 'wordlist-save';
    button.textContent = '加入生词本';
    // Keep the selection: a press on the button must not clear it or close the pop-over.
    button.addEventListener('mousedown', function (e) {
      e.preventDefault();
      e.stopPropagation();
    });
    button.addEventListener('mouseup', function (e) {
      e.stopPropagation();
    });
    button.addEventListener('click', function (e) {
      e.preventDefault();
      e.stopPropagation();
      button.disabled = true;
      saveWord(word).then(function () {
        button.textContent = '已加入生词本';
        button.classList.add('saved');
      }, function (err) {
        button.disabled = false;
        alert('无法加入生词本：' + err);
      });
    });
    popover.appendChild(button);
    return button;
  }

  // The selection's reading pop-over: when it appears, it gets the button for the selected text.
  function watchReadingPopover() {
    if (!window.MutationObserver || !document.body) return;
    new MutationObserver(function (changes) {
      for (var i = 0; i < changes.length; i++) {
        var added = changes[i].addedNodes;
        for (var j = 0; j < added.length; j++) {
          var node = added[j];
          if (node.nodeType !== 1 || !node.classList.contains('pinyin-popover')) continue;
          var selection = window.getSelection();
          var range = node.selectedRange || (selection && selection.rangeCount ? selection.getRangeAt(0).cloneRange() : null);
          if (!range) continue;
          var text = plainText(range.cloneContents()).trim();
          if (!text) continue;
          attachSaveButton(node, { text: text, reading: node.textContent.trim(), senses: [], range: range });
        }
      }
    }).observe(document.body, { childList: true });
  }

  // ---- the place a saved sentence came from ----

  function showSavedPlace() {
    var hash = location.hash.slice(1);
    if (hash.indexOf(PLACE_PREFIX) !== 0) return;
    var sentence;
    try {
      sentence = decodeURIComponent(hash.slice(PLACE_PREFIX.length));
    } catch (e) {
      return;
    }
    var blocks = document.querySelectorAll('.markdown-section ' + BLOCKS.split(', ').join(', .markdown-section '));
    for (var i = 0; i < blocks.length; i++) {
      var text = plainText(blocks[i].cloneNode(true));
      if (sentence && text.indexOf(sentence) >= 0) {
        blocks[i].scrollIntoView({ block: 'center' });
        blocks[i].classList.add('wordlist-place');
        return;
      }
    }
  }

  // ---- the list over the page ----

  function entryMatches(entry, query) {
    if (!query) return true;
    if (entry.word.indexOf(query) >= 0 || entry.reading.indexOf(query) >= 0) return true;
    for (var i = 0; i < entry.sentences.length; i++) {
      var s = entry.sentences[i];
      if ((s.before + s.marked + s.after).indexOf(query) >= 0 || s.lesson.indexOf(query) >= 0) return true;
    }
    return entry.senses.join(' ').indexOf(query) >= 0;
  }

  function entryHtml(entry) {
    var html = '<li class="wordlist-entry" data-guid="' + escapeHtml(entry.guid) + '">' +
      '<div class="wordlist-head"><span class="wordlist-word">' + escapeHtml(entry.word) + '</span>' +
      '<span class="wordlist-reading">' + escapeHtml(entry.reading) + '</span>' +
      '<button type="button" class="wordlist-remove" title="删除这个词">删除</button></div>';
    if (entry.senses.length) html += '<div class="wordlist-senses">' + escapeHtml(entry.senses.join('；')) + '</div>';
    html += '<ul class="wordlist-sentences">';
    // Newest sentence first, like the entries.
    for (var i = entry.sentences.length - 1; i >= 0; i--) {
      var s = entry.sentences[i];
      html += '<li class="wordlist-sentence"><span class="wordlist-text">' + escapeHtml(s.before) + '<mark>' +
        escapeHtml(s.marked) + '</mark>' + escapeHtml(s.after) + '</span> <a class="wordlist-place-link" href="' +
        escapeHtml(s.address) + '">' + escapeHtml(s.lesson || '原文') + '</a>' +
        '<span class="wordlist-date">' + escapeHtml(s.date.slice(0, 10)) + '</span></li>';
    }
    return html + '</ul></li>';
  }

  // A long list is drawn a screenful first, the rest in slices after that screenful has
  // been painted: building a thousand entries at once holds the first frame back by a second.
  var FIRST_SLICE = 16;    // more than a tall window shows
  var LATER_SLICE = 100;
  var drawing = 0;  // counts draws: slices of a list drawn before are dropped

  // The next slice goes in after the following frame has been painted (the first one, two
  // frames on, so the first screenful is on screen before any slice is built).
  function drawRest(list, shown, from, mine, frames) {
    if (from >= shown.length) return;
    requestAnimationFrame(function () {
      if (frames > 1) return drawRest(list, shown, from, mine, frames - 1);
      setTimeout(function () {
        if (mine !== drawing) return;
        list.insertAdjacentHTML('beforeend', shown.slice(from, from + LATER_SLICE).map(entryHtml).join(''));
        drawRest(list, shown, from + LATER_SLICE, mine, 1);
      }, 0);
    });
  }

  function draw() {
    if (!overlay) return;
    var query = overlay.querySelector('.wordlist-search').value.trim();
    // A search needs the whole list; the rest of it is on its way.
    if (query && entries.length < total) return;
    var mine = ++drawing;
    var shown = entries.filter(function (e) { return entryMatches(e, query); });
    overlay.querySelector('.wordlist-count').textContent = query ? shown.length + ' / ' + total + ' 个词' : total + ' 个词';
    var list = overlay.querySelector('.wordlist-entries');
    list.innerHTML = shown.length ? shown.slice(0, FIRST_SLICE).map(entryHtml).join('')
      : '<li class="wordlist-empty">' + (total ? '没有符合的词。' : '生词本是空的。选中课文中的词语，点“加入生词本”。') + '</li>';
    drawRest(list, shown, FIRST_SLICE, mine, 2);
  }

  function status(text) {
    if (overlay) overlay.querySelector('.wordlist-status').textContent = text;
  }

  // The newest screenful is asked first and drawn at once, then the whole list: a long
  // list takes a while to cross from the host.
  function reload() {
    var mine = ++loads;
    var failed = function (err) {
      if (mine === loads) status('无法读取生词本：' + err);
    };
    return invoke('wordlist_entries', { limit: FIRST_SLICE }).then(function (newest) {
      if (mine !== loads) return null;
      accept(newest);
      if (newest.entries.length >= newest.total) return null;
      return invoke('wordlist_entries').then(function (whole) {
        if (mine !== loads) return;
        var searching = overlay && overlay.querySelector('.wordlist-search').value.trim();
        if (searching || !sameGuids(newest.entries, whole.entries)) return accept(whole);
        // The screenful already drawn stays as it is (and keeps any focus in it).
        entries = whole.entries;
        total = whole.total;
        drawRest(overlay.querySelector('.wordlist-entries'), entries, FIRST_SLICE, drawing, 1);
      });
    }).catch(failed);
  }

  function sameGuids(head, list) {
    for (var i = 0; i < head.length; i++) {
      if (!list[i] || list[i].guid !== head[i].guid) return false;
    }
    return true;
  }

  function accept(answer) {
    entries = answer.entries;
    total = answer.total;
    var notice = overlay && overlay.querySelector('.wordlist-problem');
    if (notice) {
      notice.textContent = answer.problem || '';
      notice.hidden = !answer.problem;
    }
    if (answer.problem && !problemShown) {
      problemShown = true;
      alert(answer.problem);
    }
    draw();
  }

  function exportAs(format) {
    status('正在导出……');
    return invoke('wordlist_export', { format: format }).then(function (outcome) {
      status(outcome.saved ? '已导出到 ' + outcome.path : '已取消导出。');
    }, function (err) {
      status('导出失败：' + err);
    });
  }

  function importFile(file) {
    return file.text().then(function (text) {
      return invoke('wordlist_import', { text: text });
    }).then(function (count) {
      status('已导入：新增 ' + count.added + ' 个，更新 ' + count.updated + ' 个。');
      return reload();
    }, function (err) {
      status('导入失败：' + err);
    });
  }

  function onListClick(e) {
    var target = e.target;
    if (target.classList.contains('wordlist-remove')) {
      var item = target.closest('.wordlist-entry');
      invoke('wordlist_remove', { guid: item.getAttribute('data-guid') }).then(reload, function (err) {
        status('无法删除：' + err);
      });
    } else if (target.classList.contains('wordlist-place-link')) {
      // A full load of the lesson, so the place is found in its own page.
      e.preventDefault();
      e.stopPropagation();
      close();
      location.href = target.getAttribute('href');
    }
  }

  function build() {
    overlay = document.createElement('div');
    overlay.className = 'wordlist-page';
    overlay.setAttribute('role', 'dialog');
    overlay.setAttribute('aria-label', '生词本');
    overlay.innerHTML =
      '<div class="wordlist-bar"><h2>生词本</h2><span class="wordlist-count"></span>' +
      '<button type="button" class="wordlist-close" title="关闭">×</button></div>' +
      '<div class="wordlist-tools"><input type="search" class="wordlist-search" placeholder="在生词本中搜索">' +
      '<button type="button" class="wordlist-export-anki">导出 Anki</button>' +
      '<button type="button" class="wordlist-export-csv">导出 CSV</button>' +
      '<button type="button" class="wordlist-import">导入</button>' +
      '<input type="file" class="wordlist-import-file" accept=".txt,.tsv,text/plain" hidden>' +
      '<button type="button" class="wordlist-clear">全部删除</button></div>' +
      '<p class="wordlist-problem" hidden></p><p class="wordlist-status" aria-live="polite"></p>' +
      '<ul class="wordlist-entries"></ul>';
    overlay.querySelector('.wordlist-close').addEventListener('click', close);
    overlay.querySelector('.wordlist-search').addEventListener('input', draw);
    overlay.querySelector('.wordlist-export-anki').addEventListener('click', function () { exportAs('anki'); });
    overlay.querySelector('.wordlist-export-csv').addEventListener('click', function () { exportAs('csv'); });
    var picker = overlay.querySelector('.wordlist-import-file');
    overlay.querySelector('.wordlist-import').addEventListener('click', function () { picker.click(); });
    picker.addEventListener('change', function () {
      if (picker.files && picker.files[0]) importFile(picker.files[0]);
      picker.value = '';
    });
    overlay.querySelector('.wordlist-clear').addEventListener('click', function () {
      if (!total || !confirm('删除生词本中的全部 ' + total + ' 个词？')) return;
      invoke('wordlist_clear').then(reload, function (err) { status('无法删除：' + err); });
    });
    overlay.querySelector('.wordlist-entries').addEventListener('click', onListClick);
    overlay.addEventListener('keydown', function (e) {
      if (e.key === 'Escape') close();
      e.stopPropagation();  // typing in the search box is not a page shortcut
    });
    document.body.appendChild(overlay);
  }

  function open() {
    if (!overlay) build();
    overlay.hidden = false;
    document.documentElement.classList.add('wordlist-open');
    overlay.querySelector('.wordlist-search').focus();
    return reload();
  }

  function close() {
    if (!overlay) return;
    overlay.hidden = true;
    // Emptied, so that opening it again lays out only what the next answer brings.
    drawing += 1;
    overlay.querySelector('.wordlist-entries').textContent = '';
    document.documentElement.classList.remove('wordlist-open');
    if (location.hash === LIST_HASH) history.replaceState(null, '', location.pathname + location.search);
  }

  function isHomePage() {
    return location.pathname === '/' || location.pathname === '/index.html';
  }

  function addHomeLink() {
    var section = document.querySelector('.markdown-section');
    if (!isHomePage() || !section || section.querySelector('.wordlist-home-link')) return;
    var p = document.createElement('p');
    p.className = 'wordlist-home-link';
    p.innerHTML = '<a href="' + LIST_HASH + '">生词本</a>';
    var heading = section.querySelector('h1');
    section.insertBefore(p, heading ? heading.nextSibling : section.firstChild);
  }

  window.vellomiraWordList = { attachSaveButton: attachSaveButton, open: open, close: close };

  var queue = window.gitbook = window.gitbook || [];
  queue.push(function () {
    if (!bridge()) return;  // outside the reader there is no list to keep
    var gitbook = window.gitbook;
    // The button is drawn with the page's toolbar; the rest starts after the first paint.
    var start = startAfterFirstPaint('wordlist', startWordList);
    if (gitbook && gitbook.toolbar && typeof gitbook.toolbar.createButton === 'function') {
      gitbook.toolbar.createButton({
        label: '生词本',
        text: '词',
        className: 'wordlist-btn',
        position: 'left',
        onClick: function (e) {
          if (e && typeof e.preventDefault === 'function') e.preventDefault();
          start();
          if (overlay && !overlay.hidden) close();
          else open();
        }
      });
    }
  });

  function startWordList() {
    var gitbook = window.gitbook;
    watchReadingPopover();
    // The word lookup's pop-over offers saving too, with the word's reading and senses.
    if (window.vellomiraLookup) {
      window.vellomiraLookup.onActions(function (actions, word) {
        attachSaveButton(actions, { text: word.text, reading: word.pinyin, senses: word.senses.slice(0, 3), range: word.range });
      });
    }
    // Caught on the way down, at the document: features that rewrite the passage's markup
    // (script switch, ruby) replace the link's element, and the page loader would take
    // the click over on its way up.
    document.addEventListener('click', function (e) {
      var link = e.target && e.target.closest ? e.target.closest('a[href="' + LIST_HASH + '"]') : null;
      if (!link || e.button !== 0) return;
      e.preventDefault();
      e.stopPropagation();
      open();
    }, true);
    addHomeLink();
    showSavedPlace();
    tellOfDamagedList();
    window.addEventListener('hashchange', showSavedPlace);
    if (location.hash === LIST_HASH) open();
    if (gitbook && gitbook.events && typeof gitbook.events.bind === 'function') {
      gitbook.events.bind('page.change', function () {
        addHomeLink();
        showSavedPlace();
      });
    }
  }
})();
