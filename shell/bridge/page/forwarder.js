// Runs in the bridge's own script world, in every frame, before the page's scripts. The
// page cannot reach this world's globals, so the address sent with each call is the
// frame's real one, read here, and only this world can post to the host.
(function () {
  'use strict';
  var handlers = window.webkit && window.webkit.messageHandlers;
  var host = handlers && handlers.vellomiraBridge;
  if (!host) return;
  var reply = function (id, ok, text) {
    document.dispatchEvent(new CustomEvent('vellomira:reply', {
      detail: JSON.stringify({ id: id, ok: ok, text: text }),
    }));
  };
  document.addEventListener('vellomira:invoke', function (event) {
    if (typeof event.detail !== 'string') return;
    var id;
    try {
      id = JSON.parse(event.detail).id;
    } catch (e) {
      return;
    }
    if (typeof id !== 'number') return;
    host.postMessage({ call: event.detail, href: String(location.href) }).then(
      function (value) { reply(id, true, typeof value === 'string' ? value : 'null'); },
      function (error) { reply(id, false, String(error && error.message !== undefined ? error.message : error)); });
  });
})();
