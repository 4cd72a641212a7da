// Runs in the bridge's own script world, in every frame, before the page's scripts. The
// page cannot reach this world's globals, so the address sent with each call is the
// frame's real one, read here, and only this world can post to the host.
//
// `policy` comes from the host: what this window's pages may call at all, and the bounds on
// what one page may have waiting. A call the host would refuse unread (from a caller with no
// grant, too long, or beyond the bound) is answered here and never crosses to the host; the
// host checks all of it again. The command name and the text's length travel beside the
// call, so that the host decides before it reads the call itself.
(function (policy) {
  'use strict';
  var handlers = window.webkit && window.webkit.messageHandlers;
  var host = handlers && handlers.vellomiraBridge;
  if (!host || !policy) return;
  var inFlight = 0;
  var reply = function (id, ok, text) {
    document.dispatchEvent(new CustomEvent('vellomira:reply', {
      detail: JSON.stringify({ id: id, ok: ok, text: text }),
    }));
  };
  var refuse = function (id, message) { reply(id, false, JSON.stringify(message)); };
  document.addEventListener('vellomira:invoke', function (event) {
    if (typeof event.detail !== 'string') return;
    var detail = event.detail;
    var call;
    try {
      call = JSON.parse(detail);
    } catch (e) {
      return;
    }
    var id = call && call.id;
    if (typeof id !== 'number') return;
    var cmd = call.cmd;
    if (typeof cmd !== 'string') return refuse(id, 'malformed bridge call: no command name');
    if (cmd.length > policy.maxCommandLength) {
      return refuse(id, 'malformed bridge call: the command name is longer than ' + policy.maxCommandLength + ' bytes');
    }
    var onAppOrigin = location.origin === policy.appOrigin;
    if (!(onAppOrigin ? policy.local : policy.remote)) return refuse(id, 'Command ' + cmd + ' not allowed by ACL');
    if (detail.length > policy.maxLength) return refuse(id, 'bridge message refused: larger than 4 MiB');
    if (inFlight >= policy.maxInFlight) return refuse(id, policy.tooManyCalls);
    var href = String(location.href);
    inFlight++;
    host.postMessage({ cmd: cmd, length: detail.length, call: detail, href: href.length <= policy.maxAddressLength ? href : '' }).then(
      function (value) { inFlight--; reply(id, true, typeof value === 'string' ? value : 'null'); },
      function (error) { inFlight--; reply(id, false, String(error && error.message !== undefined ? error.message : error)); });
  });
})(/* policy */ null);
