// Helpers the features share for what they load and keep: a script added to the page, work
// put off until the page is idle, an on/off choice remembered in local storage, and the
// Simplified form of the page's text.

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

// Runs `fn` at the browser's next quiet moment (at the latest after a second). The web
// view has no idle callback: there it runs after `fallbackMs` (default 0, the next task).
function whenIdle(fn, fallbackMs) {
  if (typeof window.requestIdleCallback === 'function') window.requestIdleCallback(fn, { timeout: 1000 });
  else setTimeout(fn, fallbackMs || 0);
}

// Runs `fn` when idle once the page has loaded: for reading ahead what a click or a key
// press may soon need, never on the way to showing the page.
function whenPageIdle(fn) {
  if (document.readyState === 'complete') whenIdle(fn);
  else window.addEventListener('load', function () { whenIdle(fn); }, { once: true });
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
