// Navigation and reading position: numbers the table of contents, opens the current
// volume, folds volumes, remembers scroll positions, computes the previous/next pages
// for the arrow links and keys, and starts the page runtime with the site's settings.
(function (window, document, $) {
  'use strict';

  var PUBLISHER_SITE = /*@setting publisherUrl*/null;
  var HEADER_HIDE_AFTER_PX = 50;
  var SAVE_DELAY_MS = 100;
  var SIDEBAR_KEY = 'sidebarScrollPos';
  var path = window.location.pathname;
  var bodyKey = 'scrollPos-' + path;

  function readStored(key) {
    try {
      return window.localStorage.getItem(key);
    } catch (e) {
      return null;
    }
  }

  function writeStored(key, value) {
    try {
      window.localStorage.setItem(key, value);
    } catch (e) {
      // storage disabled or full: the position is simply not remembered
    }
  }

  // Scrolls to a stored offset; a missing or empty value restores nothing, "0" restores 0.
  function restoreOffset($element, stored) {
    if (stored === null || stored === '') return;
    var offset = parseInt(stored, 10);
    if (!isNaN(offset)) $element.scrollTop(offset);
  }

  // Stores an element's offset 100 ms after its last scroll event.
  function saveOffsetWhenSettled($element, key) {
    var timer = null;
    $element.on('scroll', function () {
      clearTimeout(timer);
      timer = setTimeout(function () {
        writeStored(key, String(Math.round($element.scrollTop())));
      }, SAVE_DELAY_MS);
    });
  }

  function showUnderHeader($body, element) {
    var header = $('.book-header').outerHeight() || 0;
    var top = element.getBoundingClientRect().top - $body[0].getBoundingClientRect().top + $body.scrollTop();
    $body.scrollTop(Math.max(0, Math.round(top - header)));
  }

  function menuIndex(li) {
    return parseInt(li.id.replace('wzlist', ''), 10);
  }

  // The first real address among the entries after (step 1) or before (step -1) index n.
  function neighbourHref(n, step) {
    for (var k = n + step; k >= 0; k += step) {
      var entry = document.getElementById('wzlist' + k);
      if (!entry) break;
      var href = $(entry).children('a').attr('href');
      if (href && href !== '#') return href;
    }
    return '#';
  }

  function setUpMenu() {
    var $entries = $('ul.summary li');
    $entries.each(function (i) {
      this.id = 'wzlist' + i;
    });

    // Opened before the sidebar is scrolled, so that it has its final height.
    var $current = $('ul.summary li.current-menu-item').last();
    if ($current.length) {
      $current.parentsUntil('.book-summary', 'ul').show();
      $current.parentsUntil('.book-summary', 'li').filter(function () {
        return $(this).find('ul').length > 0;
      }).addClass('open');
    }

    var sidebarOffset = readStored(SIDEBAR_KEY);
    if (sidebarOffset) {
      setTimeout(function () {
        restoreOffset($('.book-summary'), sidebarOffset);
      }, 0);
    }

    $(window).on('load', function () {
      var $body = $('.book-body');
      // An address naming a heading (a search sub-result) shows that heading; the
      // remembered offset is for coming back to the page itself.
      var target = fragmentElement(window.location.hash.slice(1), $body[0]);
      if (target) {
        showUnderHeader($body, target);
        return;
      }
      restoreOffset($body, readStored(bodyKey));
    });

    saveOffsetWhenSettled($('.book-summary'), SIDEBAR_KEY);
    saveOffsetWhenSettled($('.book-body'), bodyKey);

    $entries.filter(function () {
      return $(this).find('ul').length > 0;
    }).children('a').on('click', function (e) {
      var $entry = $(this).parent();
      // A folded volume unfolds in place; an unfolded one folds and opens its page.
      if (!$entry.hasClass('open') || $(this).attr('href') === '#') e.preventDefault();
      $entry.toggleClass('open');
      $entry.children('ul').slideToggle();
    });

    if ($current.length) {
      var n = menuIndex($current[0]);
      $('#xiayige').attr('href', neighbourHref(n, 1));
      $('#shangyige').attr('href', neighbourHref(n, -1));
    }
  }

  // Arrow keys page through the book. When this handler loads an address, the key press
  // goes no further, so the runtime's own arrow bindings start no second navigation.
  function onKeyDown(e) {
    var target = e.target;
    if (target && (target.tagName === 'INPUT' || target.tagName === 'TEXTAREA')) return;

    var link;
    if (e.key === 'ArrowRight') {
      e.preventDefault();
      link = $('#xiayige');
      if (!link.attr('href') || !link.is(':visible')) return;
    } else if (e.key === 'ArrowLeft') {
      e.preventDefault();
      link = $('#shangyige');
      if (!link.attr('href')) return;
    } else {
      return;
    }
    e.stopImmediatePropagation();
    window.location.href = link.attr('href');
  }

  var lastScrollTop = 0;
  function onBodyScroll() {
    var top = $(this).scrollTop();
    if (top < 0) return; // elastic overscroll
    if (top > lastScrollTop && top > HEADER_HIDE_AFTER_PX) {
      $('.book-header').addClass('header-hidden');
    } else if (top < lastScrollTop) {
      $('.book-header').removeClass('header-hidden');
    }
    lastScrollTop = top;
  }

  var APP_USER_AGENT = 'orbelune';
  var PUBLISHER_LINK_AGENTS = ['micromessenger', 'iphone', '360se', '360ee', 'qihoobrowser', 'qhbrowser'];

  function applyUserAgentRules() {
    var agent = window.navigator.userAgent.toLowerCase();
    if (agent.indexOf(APP_USER_AGENT) >= 0) {
      var app = document.getElementById('app');
      if (app) app.style.display = 'none';
    }
    var matches = PUBLISHER_LINK_AGENTS.some(function (name) {
      return agent.indexOf(name) >= 0;
    });
    if (matches) $('.gitbook-link').attr('href', PUBLISHER_SITE);
  }

  $(setUpMenu);

  var gitbook = window.gitbook = window.gitbook || [];
  gitbook.push(function () {
    window.gitbook.page.hasChanged({
      page: {},
      config: {
        pluginsConfig: {
          fontsettings: { theme: 'white', family: 'sans', size: 2 },
          sharing: { all: [] }
        }
      },
      file: {},
      gitbook: {},
      basePath: '.',
      book: {}
    });
  });

  window.addEventListener('DOMContentLoaded', applyUserAgentRules);
  document.addEventListener('keydown', onKeyDown);
  $('.book-body').on('scroll', onBodyScroll);
})(window, document, window.jQuery);
