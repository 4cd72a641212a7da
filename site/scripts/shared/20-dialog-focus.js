// Dialogs of the page (header menus, the search overlay, pop-overs, the keyboard window):
// while one is open, Tab and Shift+Tab go round its own controls and Escape closes it; on
// closing, focus goes back to where it was. The open dialogs are marked in the document
// itself, so the page's separate script bundles agree on which one is on top.
var TABBABLE_SELECTOR = 'a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), ' +
  'select:not([disabled]), textarea:not([disabled]), [tabindex]';
var HELD_ATTRIBUTE = 'data-focus-held';

// Shift+Tab comes from X as ISO_Left_Tab, which the web view names no "Tab".
function isTabKey(e) {
  return e.key === 'Tab' || e.keyCode === 9;
}

function isShown(el) {
  return el.getClientRects().length > 0 && window.getComputedStyle(el).visibility !== 'hidden';
}

function tabbableIn(root) {
  return Array.prototype.filter.call(root.querySelectorAll(TABBABLE_SELECTOR), function (el) {
    return el.tabIndex >= 0 && isShown(el);
  });
}

function topmostHeldDialog() {
  var top = null;
  var held = document.querySelectorAll('[' + HELD_ATTRIBUTE + ']');
  for (var i = 0; i < held.length; i++) {
    if (!top || Number(held[i].getAttribute(HELD_ATTRIBUTE)) >= Number(top.getAttribute(HELD_ATTRIBUTE))) top = held[i];
  }
  return top;
}

// Names `dialog` for screen readers and keeps focus in it until the returned function is
// called. options: name, modal (default true), initial (the element to focus first),
// onEscape (closes the dialog; it should call the returned function).
function holdFocusIn(dialog, options) {
  options = options || {};
  var returnTo = document.activeElement;
  dialog.setAttribute('role', 'dialog');
  if (options.name) dialog.setAttribute('aria-label', options.name);
  if (options.modal !== false) dialog.setAttribute('aria-modal', 'true');
  if (!dialog.hasAttribute('tabindex')) dialog.setAttribute('tabindex', '-1');
  dialog.setAttribute(HELD_ATTRIBUTE, String(window.performance.now()));

  function onKeyDown(e) {
    if (topmostHeldDialog() !== dialog) return;
    if (e.key === 'Escape' && options.onEscape) {
      e.preventDefault();
      e.stopPropagation();
      options.onEscape(e);
      return;
    }
    if (!isTabKey(e)) return;
    e.preventDefault();
    e.stopPropagation();
    var controls = tabbableIn(dialog);
    if (!controls.length) {
      dialog.focus();
      return;
    }
    var at = controls.indexOf(document.activeElement);
    var next = e.shiftKey ? (at <= 0 ? controls.length - 1 : at - 1) : (at + 1) % controls.length;
    controls[next].focus();
  }
  // Capturing, so the page's own key handlers never see a key that belongs to the dialog.
  document.addEventListener('keydown', onKeyDown, true);

  var first = options.initial || tabbableIn(dialog)[0] || dialog;
  first.focus({ preventScroll: true });

  var released = false;
  return function release() {
    if (released) return;
    released = true;
    document.removeEventListener('keydown', onKeyDown, true);
    dialog.removeAttribute(HELD_ATTRIBUTE);
    var focusInside = dialog.contains(document.activeElement) || document.activeElement === document.body;
    if (focusInside && returnTo && returnTo !== document.body && document.contains(returnTo) && isShown(returnTo)) {
      returnTo.focus({ preventScroll: true });
    }
  };
}
