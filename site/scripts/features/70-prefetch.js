// Page turns from memory: once this page has loaded and the reader is idle, the pages
// before and after it in the reading order (the arrow links' addresses, which are also
// the contents' neighbouring entries) are loaded into the web view's HTTP cache, so that
// the next turn needs no request. A fetch() is not enough: the web view stores its answer
// but never uses it for a navigation, whereas a document loaded in a frame is stored as a
// navigation's is. The frame is sandboxed (none of the page's scripts run, nothing is
// stored), hidden, one at a time and removed once loaded, so nothing stays in memory.
// Nothing is loaded while the reader reads aloud or the search overlay is open.
(function () {
  'use strict';

  var DONE_KEY = 'vellomira-prefetched';
  var DONE_LIMIT = 400; // more than the book's pages; the list stays small
  var PREFETCH_DELAY_MS = 200;
  var QUIET_MS = 1000;

  var pending = [];
  var frame = null;
  var scheduled = false;

  function withoutFragment(url) {
    var i = url.indexOf('#');
    return i < 0 ? url : url.slice(0, i);
  }

  // Addresses known to be in the cache this session: pages loaded and pages prefetched.
  function readDone() {
    try {
      return JSON.parse(window.sessionStorage.getItem(DONE_KEY) || '[]');
    } catch (e) {
      return [];
    }
  }

  function markDone(url) {
    var done = readDone().filter(function (u) {
      return u !== url;
    });
    done.push(url);
    try {
      window.sessionStorage.setItem(DONE_KEY, JSON.stringify(done.slice(-DONE_LIMIT)));
    } catch (e) {
      // storage disabled or full: a neighbour may be loaded again, from the cache
    }
  }

  function busy() {
    var overlay = document.getElementById('search-overlay');
    return document.documentElement.hasAttribute('data-reading-aloud') ||
      Boolean(overlay && overlay.classList.contains('visible'));
  }

  function neighbours() {
    var done = readDone();
    var here = withoutFragment(window.location.href);
    var urls = [];
    ['#xiayige', '#shangyige'].forEach(function (selector) {
      var link = document.querySelector(selector);
      var href = link && link.getAttribute('href');
      if (!href || href === '#') return;
      var url = new URL(href, window.location.href);
      if (url.origin !== window.location.origin) return;
      var address = withoutFragment(url.href);
      if (address !== here && done.indexOf(address) < 0 && urls.indexOf(address) < 0) urls.push(address);
    });
    return urls;
  }

  // The reader is idle once a moment has passed with no click, key or scroll: loading a
  // page, even hidden, takes the page's thread for a while, which a click looking up a
  // word would wait for.
  var lastInput = 0;
  ['pointerdown', 'keydown', 'wheel'].forEach(function (type) {
    window.addEventListener(type, function () { lastInput = Date.now(); }, { capture: true, passive: true });
  });

  function schedule() {
    if (scheduled || frame || !pending.length || busy()) return;
    scheduled = true;
    // Later than the features' own reading ahead, which a click may need sooner.
    whenIdle(function () {
      scheduled = false;
      var quietFor = Date.now() - lastInput;
      if (quietFor < QUIET_MS) {
        scheduled = true;
        setTimeout(function () {
          scheduled = false;
          schedule();
        }, QUIET_MS - quietFor);
        return;
      }
      loadNext();
    }, PREFETCH_DELAY_MS);
  }

  function loadNext() {
    if (frame || !pending.length || busy()) return;
    var url = pending[0];
    frame = document.createElement('iframe');
    frame.setAttribute('sandbox', '');
    frame.setAttribute('aria-hidden', 'true');
    frame.setAttribute('tabindex', '-1');
    frame.hidden = true;
    frame.className = 'vellomira-prefetch';
    frame.addEventListener('load', function () {
      stop();
      pending.shift();
      markDone(url);
      schedule();
    });
    frame.src = url;
    document.body.appendChild(frame);
  }

  // Removing the frame cancels its load; the page is loaded again when the reader is free.
  function stop() {
    if (frame && frame.parentNode) frame.parentNode.removeChild(frame);
    frame = null;
  }

  function onBusyChange() {
    if (busy()) stop();
    else schedule();
  }

  function start() {
    lastInput = Date.now();  // the page has only just been shown: a quiet moment first
    markDone(withoutFragment(window.location.href));
    pending = neighbours();
    var watch = new MutationObserver(onBusyChange);
    watch.observe(document.documentElement, { attributes: true, attributeFilter: ['data-reading-aloud'] });
    var overlay = document.getElementById('search-overlay');
    if (overlay) watch.observe(overlay, { attributes: true, attributeFilter: ['class'] });
    schedule();
  }

  if (window.top !== window) return;
  // Queued behind the other features' start-up, so that it starts last of them.
  var queue = window.gitbook = window.gitbook || [];
  queue.push(function () {
    startAfterFirstPaint('prefetch', function () {
      if (document.readyState === 'complete') start();
      else window.addEventListener('load', start);
    });
  });
})();
