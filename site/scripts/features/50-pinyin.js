// Pinyin for learners: readings as ruby over the lesson text (toolbar button "拼",
// remembered like the reading preferences), and the reading of a selection in a small
// pop-over. The pinyin library, the reading engine and the course's classical readings
// load on first use.
(function () {
  'use strict';

  var STORAGE_KEY = 'vellomira-pinyin';
  var BUTTON_LABEL = '显示/隐藏拼音';
  // The lesson text: its title, the day titles and every paragraph (the last-update
  // line in the first paragraph is no text to read, and is skipped below).
  var TARGETS = '.markdown-section h1, .markdown-section h2, .markdown-section h3, ' +
    '.markdown-section p, .markdown-section li';
  var SKIPPED = { SCRIPT: true, STYLE: true, RT: true, RUBY: true, A: true };
  var HAN = /\p{Script=Han}/u;
  var MAX_SELECTION = 12;

  var showing = false;
  var loading = null;

  var choice = storedSwitch(STORAGE_KEY, false);

  function jsBasePath() {
    var scripts = document.getElementsByTagName('script');
    for (var i = 0; i < scripts.length; i++) {
      var src = scripts[i].getAttribute('src');
      if (src && /(^|\/)js\.js(\?|$)/.test(src)) return src.substring(0, src.lastIndexOf('/') + 1);
    }
    return '/static/themes/o/js/';
  }

  // The reading engine over the library and the course's classical readings; one load
  // per page.
  function loadPinyin() {
    if (!loading) {
      var library = window.pinyinPro ? Promise.resolve() : loadPageScript(jsBasePath() + 'pinyin-pro.js');
      var readings = fetch('/pinyin/readings.json').then(function (response) {
        if (!response.ok) throw new Error('/pinyin/readings.json: ' + response.status);
        return response.json();
      });
      var engine = import('/pinyin/readings-engine.js');
      loading = Promise.all([library, readings, engine]).then(function (loaded) {
        // The engine is built in a task of its own, not in the one that ran the library.
        return new Promise(function (resolve) { setTimeout(function () { resolve(loaded); }, 0); });
      }).then(function (loaded) {
        if (!window.pinyinPro) throw new Error('pinyin-pro did not load');
        return loaded[2].createReadingsEngine(window.pinyinPro, loaded[1]);
      });
      loading.catch(function (err) {
        console.error(err);
        loading = null;
      });
    }
    return loading;
  }

  // Readings already worked out on this page, by the text they were read from (shown
  // glyphs and script mode both): the page's text is read ahead once it is idle, so that
  // a press of 拼 or a click on a word only has its markup to build. Callers never change
  // the entries they get.
  var readingsByText = new Map();
  var MAX_READINGS = 4000;

  // [{ text, reading, numbered, why }] for the characters of `text` as the page shows
  // them: the engine reads the Simplified form, the entries keep the shown glyphs.
  function readingsOf(engine, text) {
    var simplified = simplifiedPageText(text);
    var key = simplified + '\u0000' + text;
    var known = readingsByText.get(key);
    if (known) return known;
    var chars = Array.from(text);
    var entries = engine.readingsOf(simplified);
    for (var i = 0; i < chars.length; i++) entries[i].text = chars[i];
    if (readingsByText.size >= MAX_READINGS) readingsByText.clear();
    readingsByText.set(key, entries);
    return entries;
  }

  // The lesson's text read ahead in slices of a few milliseconds, one per idle moment, so
  // that no click or key waits long behind it.
  var READ_AHEAD_SLICE_MS = 8;
  function readAhead(library) {
    var targets = Array.prototype.slice.call(document.querySelectorAll(TARGETS));
    (function next() {
      var until = performance.now() + READ_AHEAD_SLICE_MS;
      while (targets.length && !showing && performance.now() < until) {
        textNodesOf(targets.shift()).forEach(function (node) {
          readingsOf(library, node.nodeValue);
        });
      }
      if (targets.length && !showing) whenIdle(next);
    })();
  }

  function textNodesOf(root) {
    var nodes = [];
    (function walk(node) {
      if (SKIPPED[node.nodeName]) return;
      if (node.nodeType === 3) {
        if (HAN.test(node.nodeValue)) nodes.push(node);
        return;
      }
      if (node.classList && (node.classList.contains('pinyin-ruby') || node.classList.contains('sa-last-update-time'))) return;
      for (var i = 0; i < node.childNodes.length; i++) walk(node.childNodes[i]);
    })(root);
    return nodes;
  }

  function escapeHtml(text) {
    return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
  }

  // One span per text node, built as markup in one go: far fewer DOM calls than an
  // element per character on a long lesson.
  function rubyFor(library, node) {
    var span = document.createElement('span');
    span.className = 'pinyin-ruby';
    var mode = rubySpeechMode();
    span.innerHTML = readingsOf(library, node.nodeValue).map(function (c) {
      return c.reading ? rubyMarkup(escapeHtml(c.text), escapeHtml(c.reading), mode) : escapeHtml(c.text);
    }).join('');
    return span;
  }

  function addRuby(library) {
    var targets = document.querySelectorAll(TARGETS);
    for (var i = 0; i < targets.length; i++) {
      var nodes = textNodesOf(targets[i]);
      for (var j = 0; j < nodes.length; j++) nodes[j].parentNode.replaceChild(rubyFor(library, nodes[j]), nodes[j]);
    }
    var section = document.querySelector('.markdown-section');
    if (section) section.classList.add('pinyin-on');
  }

  // Back to plain text, keeping the glyphs as they are now (a script switch may have
  // converted them meanwhile).
  function removeRuby() {
    var spans = document.querySelectorAll('.pinyin-ruby');
    for (var i = 0; i < spans.length; i++) {
      var text = '';
      var parts = spans[i].childNodes;
      for (var j = 0; j < parts.length; j++) {
        text += parts[j].nodeName === 'RUBY' ? parts[j].firstChild.textContent : parts[j].textContent;
      }
      var parent = spans[i].parentNode;
      parent.replaceChild(document.createTextNode(text), spans[i]);
      parent.normalize();
    }
    var section = document.querySelector('.markdown-section');
    if (section) section.classList.remove('pinyin-on');
  }

  function markButton() {
    var buttons = document.querySelectorAll('.pinyin-btn');
    for (var i = 0; i < buttons.length; i++) {
      buttons[i].classList.toggle('active', showing);
      buttons[i].setAttribute('aria-pressed', showing ? 'true' : 'false');
    }
  }

  function show() {
    return loadPinyin().then(function (library) {
      if (!showing) return;
      addRuby(library);
    }, function () {
      alert('拼音组件加载失败。');
      showing = false;
      choice.store(false);
      markButton();
    });
  }

  function handleToggle(e) {
    if (e && typeof e.preventDefault === 'function') e.preventDefault();
    showing = !showing;
    choice.store(showing);
    markButton();
    if (showing) show();
    else removeRuby();
  }

  // ---- the reading of a selection ----
  var popover = null;

  var releasePopoverFocus = null;

  function closePopover() {
    if (releasePopoverFocus) releasePopoverFocus();
    releasePopoverFocus = null;
    if (popover && popover.parentNode) popover.parentNode.removeChild(popover);
    popover = null;
  }

  function selectedHan() {
    var selection = window.getSelection();
    if (!selection || selection.isCollapsed || !selection.rangeCount) return null;
    var range = selection.getRangeAt(0);
    var section = document.querySelector('.markdown-section');
    if (!section || !section.contains(range.commonAncestorContainer)) return null;
    // Readings shown as ruby are part of the selected text: keep the characters only.
    var fragment = range.cloneContents();
    var rts = fragment.querySelectorAll('rt');
    for (var i = 0; i < rts.length; i++) rts[i].parentNode.removeChild(rts[i]);
    var text = fragment.textContent.trim();
    if (!text || !HAN.test(text) || Array.from(text).length > MAX_SELECTION) return null;
    return { text: text, rect: range.getBoundingClientRect(), range: range.cloneRange() };
  }

  function showPopover() {
    var selected = selectedHan();
    if (!selected) return;
    loadPinyin().then(function (library) {
      var now = selectedHan();
      if (!now || now.text !== selected.text) return;
      closePopover();
      popover = document.createElement('div');
      popover.className = 'pinyin-popover';
      // The selection it reads, for features that act on it (the pop-over takes the focus,
      // which may move the page's own selection).
      popover.selectedRange = now.range;
      popover.textContent = readingsOf(library, now.text)
        .filter(function (c) { return c.reading; })
        .map(function (c) { return c.reading; })
        .join(' ');
      document.body.appendChild(popover);
      var top = now.rect.top + window.pageYOffset - popover.offsetHeight - 8;
      if (top < window.pageYOffset) top = now.rect.bottom + window.pageYOffset + 8;
      popover.style.top = top + 'px';
      popover.style.left = Math.max(4, now.rect.left + window.pageXOffset + now.rect.width / 2 - popover.offsetWidth / 2) + 'px';
      // A named dialog that screen readers announce; it does not hold the reader inside.
      releasePopoverFocus = holdFocusIn(popover, { name: '拼音', modal: false, onEscape: closePopover });
    }, function () {});
  }

  function setUpPopover() {
    document.addEventListener('mouseup', function (e) {
      if (popover && popover.contains(e.target)) return;
      // After the browser has settled the selection of this click or drag.
      setTimeout(showPopover, 0);
    });
    document.addEventListener('mousedown', function (e) {
      if (popover && !popover.contains(e.target)) closePopover();
    });
    document.addEventListener('keydown', function (e) {
      if (e.key === 'Escape') closePopover();
    });
  }

  // The one reading engine of the page, for every feature that needs readings:
  // load() resolves to { readingsOf(text) }, one entry per character of `text`,
  // Simplified or Traditional: { text, reading (tone marks), numbered ("yue4"), why }
  // (reading and numbered null for non-Han characters; why: { kind: 'table', phrase },
  // { kind: 'rule', rule } or { kind: 'default' }); and speechPinyin(text), the
  // tone-numbered pinyin the offline voice speaks.
  window.vellomiraReadings = {
    load: function () {
      return loadPinyin().then(function (library) {
        return {
          readingsOf: function (text) { return readingsOf(library, text); },
          // What the offline voice reads: "xue2 er2, ..." (see readings-engine.js).
          speechPinyin: function (text) { return library.speechPinyin(simplifiedPageText(text)); }
        };
      });
    }
  };

  var queue = window.gitbook = window.gitbook || [];
  queue.push(function () {
    var gitbook = window.gitbook;
    showing = choice.read();
    // The button is drawn with the page's toolbar; the rest starts after the first paint.
    var start = startAfterFirstPaint('pinyin', function () {
      setUpPopover();
      if (showing) show();
      // Read ahead when idle, so that the first press of 拼 (or a selection's reading) only
      // has the ruby to draw.
      else whenPageIdle(function () { loadPinyin().then(readAhead, function () {}); });
      // A page changed in place re-renders the toolbar and brings new passage text.
      if (gitbook && gitbook.events && typeof gitbook.events.bind === 'function') {
        gitbook.events.bind('page.change', function () {
          markButton();
          if (showing) show();
        });
      }
    });
    if (gitbook && gitbook.toolbar && typeof gitbook.toolbar.createButton === 'function') {
      gitbook.toolbar.createButton({
        label: BUTTON_LABEL,
        text: '拼',
        className: 'pinyin-btn',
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
