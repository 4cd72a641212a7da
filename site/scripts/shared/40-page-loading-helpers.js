// Helpers the features share for what they load and keep: a script added to the page, work
// put off until the page is idle, the reader's own features started after the first paint,
// an on/off choice remembered in local storage, and the Simplified form of the page's text.

// Adds a script to the page; resolves once it has run.
function loadPageScript(url) {
  return new Promise(function (resolve, reject) {
    var script = document.createElement('script');
    script.src = url;
    script.async = true;
    script.onload = resolve;
    script.onerror = function () {
      reject(new Error('无法加载: ' + url));
    };
    document.head.appendChild(script);
  });
}

// Runs `fn` in a task of its own once the page has drawn its next frame: a frame is
// requested, and the task posted from it runs after that frame is painted. A hidden page
// draws no frames, so there it runs in the next task.
function afterNextPaint(fn) {
  if (document.hidden || typeof window.requestAnimationFrame !== 'function') {
    setTimeout(fn, 0);
    return;
  }
  window.requestAnimationFrame(function () { setTimeout(fn, 0); });
}

// The web view has no idle callback, so its quiet moments are made here: the waiting
// callbacks run one per frame, each after a paint, so a press or a frame never waits
// behind more than one of them.
var idleQueue = [];
var idleQueueWaiting = false;
function runIdleQueue() {
  // Held starts (below) hold the read-ahead too: the page is not idle while its content is drawn.
  if (featureStartsHeld) {
    idleQueueWaiting = true;
    return;
  }
  var fn = idleQueue.shift();
  if (idleQueue.length) afterNextPaint(runIdleQueue);
  fn();
}

function queueIdle(fn) {
  idleQueue.push(fn);
  if (idleQueue.length === 1) afterNextPaint(runIdleQueue);
}

// Runs `fn` at the browser's next quiet moment (at the latest after a second). Without an
// idle callback it waits `fallbackMs` (default none), then takes its turn after a paint.
function whenIdle(fn, fallbackMs) {
  if (typeof window.requestIdleCallback === 'function') window.requestIdleCallback(fn, { timeout: 1000 });
  else if (fallbackMs) setTimeout(function () { queueIdle(fn); }, fallbackMs);
  else queueIdle(fn);
}

// Runs `fn` when idle once the page has loaded: for reading ahead what a click or a key
// press may soon need, never on the way to showing the page.
function whenPageIdle(fn) {
  if (document.readyState === 'complete') whenIdle(fn);
  else window.addEventListener('load', function () { whenIdle(fn); }, { once: true });
}

// The reader's own features start after the page's first paint, so that a page is shown
// as its own scripts draw it, each in a task of its own, so that a press between two
// starts is handled at once. startAfterFirstPaint(name, fn) returns a function that starts
// the feature now if it has not started yet (for a press that needs it sooner). Each start
// is marked in the page's performance timeline as "vellomira-start:" + name, and
// "vellomira-started" once all have started.
var featureStarts = [];
var featureStartsPosted = false;
var featureStartsHeld = 0;
var featureStartsWaiting = false;

function markTime(name) {
  if (window.performance && typeof window.performance.mark === 'function') window.performance.mark(name);
}

function startNextFeature() {
  if (featureStartsHeld) {
    featureStartsWaiting = true;
    return;
  }
  var next = featureStarts.shift();
  if (next) next();
  if (featureStarts.length) {
    setTimeout(startNextFeature, 0);
  } else {
    featureStartsPosted = false;
    if (!window.performance || !window.performance.getEntriesByName || !window.performance.getEntriesByName('vellomira-started').length) markTime('vellomira-started');
  }
}

function startAfterFirstPaint(name, fn) {
  var started = false;
  function startNow() {
    if (started) return;
    started = true;
    var index = featureStarts.indexOf(startNow);
    if (index >= 0) featureStarts.splice(index, 1);
    markTime('vellomira-start:' + name);
    try {
      fn();
    } catch (err) {
      // One failing feature must not keep the ones after it from starting.
      console.error(err);
    }
  }
  featureStarts.push(startNow);
  if (!featureStartsPosted) {
    featureStartsPosted = true;
    // Not before the page's own start-up has run, which the runtime does when the
    // document is parsed; the first frame is drawn after it.
    if (document.readyState === 'loading') {
      document.addEventListener('DOMContentLoaded', function () { afterNextPaint(startNextFeature); }, { once: true });
    } else {
      afterNextPaint(startNextFeature);
    }
  }
  return startNow;
}

// A page whose content is one of the features (the review page asked for by address) holds
// the other features' starts and the idle read-ahead until that content has been shown:
// run in between, they took the frames that should have shown it. Returns the release; a press still starts its
// feature at once.
function holdFeatureStarts() {
  var released = false;
  featureStartsHeld += 1;
  return function release() {
    if (released) return;
    released = true;
    featureStartsHeld -= 1;
    if (featureStartsHeld) return;
    if (featureStartsWaiting) {
      featureStartsWaiting = false;
      setTimeout(startNextFeature, 0);
    }
    if (idleQueueWaiting) {
      idleQueueWaiting = false;
      afterNextPaint(runIdleQueue);
    }
  };
}

// An on/off choice kept under `key`; `whenUnset` is the choice before any was stored (and
// when storage is disabled).
function storedSwitch(key, whenUnset) {
  return {
    read: function () {
      try {
        var stored = window.localStorage.getItem(key);
        return stored === null ? whenUnset : stored === 'on';
      } catch (err) {
        return whenUnset;
      }
    },
    store: function (on) {
      try {
        window.localStorage.setItem(key, on ? 'on' : 'off');
      } catch (err) {
        // Storage disabled or full: the choice holds for this page only.
      }
    }
  };
}

var simplifiedConverter = null;

// `text` in Simplified characters, one for one. In Traditional mode the page's text has
// been converted, so it is converted back; a phrase whose conversion changes its length is
// converted character by character, so each character keeps its place.
function simplifiedPageText(text) {
  var mode = null;
  try {
    mode = window.localStorage.getItem('gitbook-opencc-mode');
  } catch (err) {
    mode = null;
  }
  if (mode !== 'tw' || !window.OpenCC) return text;
  if (!simplifiedConverter) simplifiedConverter = window.OpenCC.Converter({ from: 'tw', to: 'cn' });
  var convert = simplifiedConverter;
  var whole = convert(text);
  if (Array.from(whole).length === Array.from(text).length) return whole;
  return Array.from(text).map(function (ch) {
    var one = convert(ch);
    return Array.from(one).length === 1 ? one : ch;
  }).join('');
}
