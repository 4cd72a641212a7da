// Simplified/Traditional switch: converts the page text in place with OpenCC,
// which is loaded only when a conversion is needed, and remembers the choice.
(function () {
  'use strict';

  var STORAGE_KEY = 'gitbook-opencc-mode';
  var BUTTON_LABEL = '繁/简切换';
  var REGIONS = ['.book-summary', '.page-inner', '.book-header h1', 'title'];
  var SKIPPED = { SCRIPT: true, STYLE: true, CODE: true, PRE: true, TEXTAREA: true, INPUT: true, I: true, BUTTON: true };
  var START_DELAY_MS = 100;

  var currentMode = 'cn';
  var fullJsUrl = null;
  var converterCN2TW = null;
  var converterTW2CN = null;
  // Presses made while the OpenCC script is still on its way are ignored, so one
  // press never turns into several toggles.
  var isLoadingScript = false;

  function readMode() {
    try {
      return window.localStorage.getItem(STORAGE_KEY) === 'tw' ? 'tw' : 'cn';
    } catch (err) {
      return 'cn';
    }
  }

  function storeMode(mode) {
    try {
      window.localStorage.setItem(STORAGE_KEY, mode);
    } catch (err) {
      // Storage disabled or full: the choice holds for this page only.
    }
  }

  function getJsBasePath() {
    var scripts = document.getElementsByTagName('script');
    for (var i = 0; i < scripts.length; i++) {
      var src = scripts[i].getAttribute('src');
      if (src && src.indexOf('js.js') !== -1) {
        return src.substring(0, src.lastIndexOf('/') + 1);
      }
    }
    return '';
  }

  function labelFor(mode) {
    return mode === 'tw' ? '简' : '繁';
  }

  function buttons() {
    return document.querySelectorAll('.opencc-btn');
  }

  function setButtonText(text) {
    var list = buttons();
    for (var i = 0; i < list.length; i++) list[i].textContent = text;
  }

  function showButtonSpinner() {
    var list = buttons();
    for (var i = 0; i < list.length; i++) {
      var icon = document.createElement('i');
      icon.className = 'fa fa-spinner fa-spin';
      list[i].textContent = '';
      list[i].appendChild(icon);
    }
  }

  function initConverters() {
    if (converterCN2TW && converterTW2CN) return;
    if (typeof window.OpenCC === 'undefined') return;
    converterCN2TW = window.OpenCC.Converter({ from: 'cn', to: 'tw' });
    converterTW2CN = window.OpenCC.Converter({ from: 'tw', to: 'cn' });
  }

  function loadFailed() {
    console.error('无法加载: ' + fullJsUrl);
    alert('繁简转换组件加载失败，请检查网络。');
    setButtonText(labelFor(currentMode));
  }

  function ensureOpenCCLoaded(callback) {
    if (typeof window.OpenCC !== 'undefined') {
      initConverters();
      callback();
      return;
    }
    if (isLoadingScript) return;
    isLoadingScript = true;
    // A plain script element: same origin, and the browser cache may serve it again.
    var script = document.createElement('script');
    script.src = fullJsUrl;
    script.async = true;
    script.onload = function () {
      isLoadingScript = false;
      if (typeof window.OpenCC === 'undefined') {
        script.parentNode.removeChild(script);
        loadFailed();
        return;
      }
      initConverters();
      callback();
    };
    script.onerror = function () {
      isLoadingScript = false;
      script.parentNode.removeChild(script);
      loadFailed();
    };
    document.head.appendChild(script);
  }

  function traverseAndConvert(node, converter) {
    if (SKIPPED[node.nodeName]) return;
    if (node.nodeType === 3) {
      if (node.nodeValue.trim() !== '') node.nodeValue = converter(node.nodeValue);
      return;
    }
    var children = node.childNodes;
    for (var i = 0; i < children.length; i++) traverseAndConvert(children[i], converter);
  }

  function convertPage(mode) {
    if (!converterCN2TW || !converterTW2CN) return;
    var converter = mode === 'tw' ? converterCN2TW : converterTW2CN;
    REGIONS.forEach(function (selector) {
      var elements = document.querySelectorAll(selector);
      for (var i = 0; i < elements.length; i++) traverseAndConvert(elements[i], converter);
    });
    if (document.title) document.title = converter(document.title);
    // Traditional text in Taiwan forms: the Chinese faces pick a region's glyphs by
    // language. The page itself stays zh-CN, which the search library reads.
    var book = document.querySelector('.book');
    if (book) {
      if (mode === 'tw') book.setAttribute('lang', 'zh-TW');
      else book.removeAttribute('lang');
    }
  }

  function handleToggle(e) {
    if (e && typeof e.preventDefault === 'function') e.preventDefault();
    if (isLoadingScript) return;
    if (typeof window.OpenCC === 'undefined') showButtonSpinner();
    ensureOpenCCLoaded(function () {
      if (currentMode === 'cn') {
        convertPage('tw');
        currentMode = 'tw';
      } else {
        convertPage('cn');
        currentMode = 'cn';
      }
      setButtonText(labelFor(currentMode));
      storeMode(currentMode);
    });
  }

  var queue = window.gitbook = window.gitbook || [];
  queue.push(function () {
    var gitbook = window.gitbook;
    fullJsUrl = getJsBasePath() + 'full.js';
    currentMode = readMode();

    if (gitbook && gitbook.toolbar && typeof gitbook.toolbar.createButton === 'function') {
      gitbook.toolbar.createButton({
        label: BUTTON_LABEL,
        text: labelFor(currentMode),
        className: 'opencc-btn',
        position: 'left',
        onClick: handleToggle
      });
    }

    if (currentMode === 'tw') {
      ensureOpenCCLoaded(function () {
        setTimeout(function () {
          // A press during the delay has already switched back; keep its result.
          if (currentMode === 'tw') convertPage('tw');
        }, START_DELAY_MS);
      });
    }
  });
})();
