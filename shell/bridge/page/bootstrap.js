// The page side of the command bridge: invoke, the callback registry (for channels and
// event handlers the host calls back) and the bookkeeping of event listeners.
(function () {
  'use strict';
  if (window.__VELLOMIRA_INTERNALS__) return;
  var callbacks = new Map();
  var pending = new Map();
  var nextId = 1;

  function transformCallback(callback, once) {
    var id = nextId++;
    callbacks.set(id, { run: callback, once: !!once });
    return id;
  }
  function unregisterCallback(id) {
    callbacks.delete(id);
  }
  // Called by the host with a value it passes as a function argument, never as source text.
  function runCallback(id, payload) {
    var entry = callbacks.get(id);
    if (!entry) return;
    if (entry.once) callbacks.delete(id);
    entry.run(payload);
  }

  document.addEventListener('vellomira:reply', function (event) {
    if (typeof event.detail !== 'string') return;
    var answer;
    try {
      answer = JSON.parse(event.detail);
    } catch (e) {
      return;
    }
    var waiting = pending.get(answer.id);
    if (!waiting) return;
    pending.delete(answer.id);
    if (answer.ok) {
      try {
        waiting.resolve(JSON.parse(answer.text));
      } catch (e) {
        waiting.reject('invalid reply from the host');
      }
      return;
    }
    // Rejections arrive as JSON text (a message string, usually); the page gets the value.
    var value = answer.text;
    try {
      value = JSON.parse(answer.text);
    } catch (e) { /* a text of the web view's own */ }
    waiting.reject(value);
  });

  // Arguments travel as JSON; a Channel stands in for its callback id.
  function encode(args) {
    return JSON.stringify(args === undefined ? {} : args, function (key, value) {
      return value instanceof Channel ? '__CHANNEL__:' + value.id : value;
    });
  }

  function invoke(cmd, args) {
    return new Promise(function (resolve, reject) {
      var id = nextId++;
      var call;
      try {
        call = '{"id":' + id + ',"cmd":' + JSON.stringify(String(cmd)) + ',"args":' + encode(args) + '}';
      } catch (e) {
        reject(String(e && e.message ? e.message : e));
        return;
      }
      pending.set(id, { resolve: resolve, reject: reject });
      document.dispatchEvent(new CustomEvent('vellomira:invoke', { detail: call }));
    });
  }

  // A stream of messages from the host to one handler (download progress, for example).
  function Channel(onmessage) {
    var self = this;
    this.onmessage = onmessage || function () {};
    this.id = transformCallback(function (message) { self.onmessage(message); }, false);
  }

  var listeners = new Map(); // event id -> { event, handlerId }
  function listen(event, handler, target) {
    var handlerId = transformCallback(handler, false);
    return invoke('plugin:event|listen', { event: event, target: target || { kind: 'Any' }, handler: handlerId })
      .then(function (eventId) {
        listeners.set(eventId, { event: event, handlerId: handlerId });
        return function unlisten() {
          listeners.delete(eventId);
          unregisterCallback(handlerId);
          return invoke('plugin:event|unlisten', { event: event, eventId: eventId });
        };
      }, function (error) {
        unregisterCallback(handlerId);
        throw error;
      });
  }

  Object.defineProperty(window, '__VELLOMIRA_INTERNALS__', {
    value: Object.freeze({
      invoke: invoke,
      transformCallback: transformCallback,
      unregisterCallback: unregisterCallback,
      runCallback: runCallback,
      Channel: Channel,
      listen: listen,
    }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
