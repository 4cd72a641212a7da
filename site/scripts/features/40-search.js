// Search overlay: the search widget in a card over a blurred backdrop, opened
// from the sidebar's read-only trigger and closed by its mark, the backdrop or Escape.
(function () {
  'use strict';

  function overlay() {
    return document.getElementById('search-overlay');
  }

  var releaseFocus = null;

  function openSearch() {
    var el = overlay();
    if (!el || el.classList.contains('visible')) return;
    el.classList.add('visible');
    var input = document.querySelector('#search .pagefind-ui__search-input');
    // A named dialog: focus stays inside until it closes, then goes back.
    releaseFocus = holdFocusIn(el, { name: '搜索', initial: input, onEscape: closeSearch });
  }

  function closeSearch() {
    var el = overlay();
    if (el) el.classList.remove('visible');
    if (releaseFocus) releaseFocus();
    releaseFocus = null;
  }

  // The close mark and the trigger field are controls a screen reader can name and a
  // keyboard can reach.
  function labelControls() {
    var close = document.getElementById('close-search-btn');
    if (close) {
      close.setAttribute('role', 'button');
      close.setAttribute('tabindex', '0');
      close.setAttribute('aria-label', '关闭');
      close.addEventListener('keydown', function (e) {
        if (e.key !== 'Enter' && e.key !== ' ') return;
        e.preventDefault();
        closeSearch();
      });
    }
    var trigger = document.getElementById('trigger-search');
    if (trigger) trigger.setAttribute('aria-label', '搜索');
  }

  function on(id, type, handler) {
    var el = document.getElementById(id);
    if (el) el.addEventListener(type, handler);
  }

  function setUpSearch() {
    try {
      // The widget loads its library from /search/: the built index's own module with
      // an exact-phrase and passage-name layer on top (site/search).
      new window.PagefindUI({ element: '#search', showSubResults: true, bundlePath: '/search/' });
    } catch (err) {
      // Without the widget the overlay still opens and closes.
      console.error(err);
    }

    labelControls();
    on('trigger-search', 'click', openSearch);
    on('close-search-btn', 'click', closeSearch);
    on('search-overlay', 'click', function (e) {
      if (e.target === overlay()) closeSearch();
    });
    document.addEventListener('keydown', function (e) {
      var el = overlay();
      if (e.key === 'Escape' && el && el.classList.contains('visible')) closeSearch();
    });

    // The trigger's form has no results page to go to: Enter opens the overlay instead.
    var trigger = document.getElementById('trigger-search');
    if (trigger && trigger.form) {
      trigger.form.addEventListener('submit', function (e) {
        e.preventDefault();
        openSearch();
      });
    }
  }

  // The form's onsubmit attribute names this function.
  window._submit = function () {
    return false;
  };

  // Registered after the user-agent rules, so it runs after them.
  window.addEventListener('DOMContentLoaded', setUpSearch);
})();
