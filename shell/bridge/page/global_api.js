// The global bridge object: the platform's page API, and the update facility's namespace.
(function () {
  'use strict';
  var internals = window.__VELLOMIRA_INTERNALS__;
  if (!internals || window.__VELLOMIRA__) return;
  var invoke = internals.invoke;
  var metadata = window.__VELLOMIRA_METADATA__ || {};
  var ownLabel = metadata.currentWindow ? metadata.currentWindow.label : undefined;

  function windowApi(label) {
    var ask = function (command) {
      return function () { return invoke('plugin:window|' + command, { label: label }); };
    };
    var api = { label: label };
    ['title', 'inner_size', 'outer_size', 'inner_position', 'outer_position', 'scale_factor', 'theme',
      'is_fullscreen', 'is_maximized', 'is_minimized', 'is_focused', 'is_decorated', 'is_resizable',
      'is_maximizable', 'is_minimizable', 'is_closable', 'is_visible', 'is_enabled', 'is_always_on_top',
      'current_monitor', 'primary_monitor', 'available_monitors', 'cursor_position',
      'internal_toggle_maximize'].forEach(function (command) {
      api[command.replace(/_([a-z])/g, function (m, c) { return c.toUpperCase(); })] = ask(command);
    });
    return api;
  }

  function Update(fields) {
    for (var key in fields) this[key] = fields[key];
  }
  Update.prototype.download = function (onEvent, options) {
    var channel = new internals.Channel(onEvent);
    return invoke('plugin:updater|download', Object.assign({ rid: this.rid, onEvent: channel }, options || {}));
  };
  Update.prototype.install = function (bytesRid) {
    return invoke('plugin:updater|install', { updateRid: this.rid, bytesRid: bytesRid });
  };
  Update.prototype.downloadAndInstall = function (onEvent, options) {
    var channel = new internals.Channel(onEvent);
    return invoke('plugin:updater|download_and_install', Object.assign({ rid: this.rid, onEvent: channel }, options || {}));
  };
  Update.prototype.close = function () {
    return invoke('plugin:resources|close', { rid: this.rid });
  };

  var api = {
    core: { invoke: invoke, transformCallback: internals.transformCallback, Channel: internals.Channel },
    event: {
      listen: function (event, handler, options) {
        return internals.listen(event, handler, options && options.target);
      },
      once: function (event, handler, options) {
        var stop;
        var promise = internals.listen(event, function (message) {
          if (stop) stop();
          handler(message);
        }, options && options.target);
        return promise.then(function (unlisten) { stop = unlisten; return unlisten; });
      },
      emit: function (event, payload) { return invoke('plugin:event|emit', { event: event, payload: payload }); },
      emitTo: function (target, event, payload) {
        return invoke('plugin:event|emit_to', { target: target, event: event, payload: payload });
      },
    },
    app: {
      getName: function () { return invoke('plugin:app|name'); },
      getVersion: function () { return invoke('plugin:app|version'); },
      getIdentifier: function () { return invoke('plugin:app|identifier'); },
      getBundleType: function () { return invoke('plugin:app|bundle_type'); },
    },
    window: {
      getCurrentWindow: function () { return windowApi(ownLabel); },
      getAllWindows: function () {
        return invoke('plugin:window|get_all_windows').then(function (labels) { return labels.map(windowApi); });
      },
    },
    path: {
      basename: function (path, ext) { return invoke('plugin:path|basename', { path: path, ext: ext }); },
      dirname: function (path) { return invoke('plugin:path|dirname', { path: path }); },
      extname: function (path) { return invoke('plugin:path|extname', { path: path }); },
      join: function () { return invoke('plugin:path|join', { paths: Array.prototype.slice.call(arguments) }); },
      normalize: function (path) { return invoke('plugin:path|normalize', { path: path }); },
      isAbsolute: function (path) { return invoke('plugin:path|is_absolute', { path: path }); },
      resolve: function () { return invoke('plugin:path|resolve', { paths: Array.prototype.slice.call(arguments) }); },
    },
    updater: {
      check: function (options) {
        return invoke('plugin:updater|check', options || {}).then(function (found) {
          return found ? new Update(found) : null;
        });
      },
    },
  };
  Object.defineProperty(window, '__VELLOMIRA__', {
    value: Object.freeze(api), enumerable: false, configurable: false, writable: false,
  });
})();
