// The page's global `gitbook` object: start-up queue, events, page state, storage and
// the small module loader. Scripts that ran before this one queued their start-up
// functions in a plain list under window.gitbook; that list is adopted here.
var queued = Array.isArray(window.gitbook) ? window.gitbook.slice() : [];
var started = false;
var startFired = false;

var events = $({});
var state = {};
var storage = createStorage();

function trigger(name, data) {
  events.trigger(name, data === undefined ? [] : [data]);
}

// One failing feature must not keep the ones queued after it from starting.
function runQueued(fn) {
  try {
    fn();
  } catch (e) {
    console.error(e);
  }
}

var gitbook = {
  events: events,
  state: state,
  storage: storage,
  page: {
    hasChanged: function (context) {
      fillState(state, context);
      if (!startFired) {
        startFired = true;
        trigger('start', ((context || {}).config || {}).pluginsConfig);
      }
      trigger('page.change');
    },
    setState: function (context) {
      return fillState(state, context);
    },
    getState: function () {
      return state;
    }
  },
  push: function (fn) {
    if (started) runQueued(fn);
    else queued.push(fn);
  }
};

var modules = {
  gitbook: gitbook,
  jquery: $
};

window.gitbook = gitbook;
window.$ = window.jQuery = $;
window.require = function (names, fn) {
  var list = Array.isArray(names) ? names : [names];
  var resolved = list.map(function (name) {
    var key = String(name).toLowerCase();
    if (!Object.prototype.hasOwnProperty.call(modules, key)) {
      throw new Error('GitBook module ' + key + ' doesn\'t exist');
    }
    return modules[key];
  });
  return typeof fn === 'function' ? fn.apply(null, resolved) : resolved;
};

$(function () {
  started = true;
  var fns = queued;
  queued = [];
  fns.forEach(runQueued);
});
