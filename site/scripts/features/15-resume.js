// Resume reading: every lesson or volume page remembers itself as the last page read,
// and the home page offers a link back to it above the volume list. The link opens
// that page as a full load, so its saved "scrollPos-" offset is restored as usual.
(function (window, document, $) {
  'use strict';

  var STORAGE_KEY = 'resumeReading';
  var LEAD_TEXT = '继续阅读：';
  var HOME_PATH = '/';

  function readLastPage() {
    var stored;
    try {
      stored = window.localStorage.getItem(STORAGE_KEY);
    } catch (e) {
      return null;
    }
    if (!stored) return null;
    var value;
    try {
      value = JSON.parse(stored);
    } catch (e) {
      return null;
    }
    if (!value || typeof value.path !== 'string' || typeof value.title !== 'string') return null;
    // Only a path of this origin may become the link: storage is not to be trusted
    // with a "javascript:" or another site's address.
    if (!/^\/(?![\/\\])[^\s]*$/.test(value.path)) return null;
    var title = value.title.trim();
    if (!title) return null;
    return { path: value.path, title: title };
  }

  function writeLastPage(path, title) {
    try {
      window.localStorage.setItem(STORAGE_KEY, JSON.stringify({ path: path, title: title }));
    } catch (e) {
      // storage disabled or full: the home page simply offers no resume line
    }
  }

  // Lesson and volume pages are the ones with a current menu entry. The title is read
  // now, before the script switch can have converted the menu, so it is stored as written.
  function rememberThisPage() {
    var $current = $('ul.summary li.current-menu-item').last();
    if (!$current.length) return;
    var title = $.trim($current.children('a').first().text());
    if (title) writeLastPage(window.location.pathname, title);
  }

  // The home page is recognised by its header link to "/", not by the address: any
  // unknown address is answered with the home page too.
  function isHomePage() {
    return $('.book-header h1 a').first().attr('href') === HOME_PATH;
  }

  // The line sits inside the content section, so the script switch converts it with the
  // rest of the page; it is made here, never in the built page, so search never sees it.
  function showResumeLine() {
    var last = readLastPage();
    if (!last) return;
    var $section = $('.page-inner .markdown-section').first();
    if (!$section.length) return;
    var $link = $('<a target="_self"></a>').attr('href', last.path).text(last.title);
    var $line = $('<p class="resume-reading" data-pagefind-ignore></p>').text(LEAD_TEXT).append($link);
    var $updateLine = $section.children('p').has('.sa-last-update-time').first();
    var $heading = $section.children('h1').first();
    if ($updateLine.length) $updateLine.after($line);
    else if ($heading.length) $heading.after($line);
    else $section.prepend($line);
  }

  // The first of the reader's own features to start after the first paint, well before
  // the script switch converts the menu (after its converter has loaded).
  startAfterFirstPaint('resume', function () {
    if (isHomePage()) showResumeLine();
    else rememberThisPage();
  });
})(window, document, window.jQuery);
