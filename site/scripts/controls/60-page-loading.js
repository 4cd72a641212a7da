// In-page navigation: some links load the next page's .book into this document instead
// of leaving it, with a history entry per page.
var lastLoadedUrl = null;
var $scrollFollower = null;

function withoutFragment(url) {
  var i = url.indexOf('#');
  return i < 0 ? url : url.slice(0, i);
}

function fragmentOf(url) {
  var i = url.indexOf('#');
  return i < 0 ? '' : url.slice(i + 1);
}

function scrollContainer() {
  return isSmallScreen() ? $('.book-body') : $('.body-inner');
}

function findFragmentTarget($container, fragment) {
  return $(fragmentElement(fragment, $container[0]));
}

function scrollToFragment(fragment) {
  if (!fragment) return;
  var $container = scrollContainer();
  var $target = findFragmentTarget($container, fragment);
  if (!$target.length) return;
  var $inner = $('.page-inner');
  var distance = function () { return $target.offset().top - $inner.offset().top; };
  $container.stop().animate({ scrollTop: distance() }, {
    duration: 800,
    easing: 'swing',
    // The reader's features may add to the page above the target while it scrolls (a day's
    // study bar): each step aims at where the target is now, not where it was at the press.
    step: function (now, tween) {
      tween.end = distance();
      tween.now = tween.start + (tween.end - tween.start) * tween.pos;
    }
  });
}

// Marks the summary chapter whose section is at the top of the scroll container.
function followScroll() {
  var $chapters = $scrollFollower ? $scrollFollower.data('chapters') : null;
  if (!$chapters) return;
  var $container = $scrollFollower;
  var $active = $chapters.first();
  $chapters.each(function () {
    var fragment = fragmentOf($(this).children('a').attr('href') || '');
    var $target = fragment ? findFragmentTarget($container, fragment) : $();
    if ($target.length && $target.offset().top - $container.offset().top <= 1) $active = $(this);
  });
  $chapters.removeClass('active');
  $active.addClass('active');
}

function attachScrollFollower() {
  var chapters = $scrollFollower ? $scrollFollower.data('chapters') : null;
  if ($scrollFollower) $scrollFollower.off('scroll', followScroll);
  if (!chapters) return;
  $scrollFollower = scrollContainer();
  $scrollFollower.data('chapters', chapters).on('scroll', followScroll);
}

function adjustLayout() {
  var gap = $('.body-inner').width() - $('.page-wrapper').width();
  $('.navigation-next').css('margin-right', gap + 'px');
  attachScrollFollower();
}

function preparePage(resetBodyInner) {
  if ($scrollFollower) {
    $scrollFollower.off('scroll', followScroll).removeData('chapters');
    $scrollFollower = null;
  }
  adjustLayout();
  // Keyboard focus only: letting the focus scroll would move the page off its top
  // (WebKit brings the wrapper under the sticky header).
  var wrapper = $('.page-wrapper')[0];
  if (wrapper) wrapper.focus({ preventScroll: true });
  if (resetBodyInner !== false) $('.body-inner').scrollTop(0);
  $('.book-body').scrollTop(0);

  var here = withoutFragment(window.location.href);
  var $chapters = $('.book-summary .summary .chapter').filter(function () {
    var href = $(this).children('a').attr('href');
    return href !== undefined && withoutFragment(new URL(href, window.location.href).href) === here;
  });
  if ($chapters.length > 1) {
    $scrollFollower = scrollContainer();
    $scrollFollower.data('chapters', $chapters).on('scroll', followScroll);
    followScroll();
  }
}

// Turns a whole document into markup that can live inside a div: html, head and body
// become divs that remember their tag.
function flattenDocument(html) {
  return html.replace(/<(\/?)(html|head|body)(\s[^>]*)?>/gi, function (match, closing, tag, attributes) {
    if (closing) return '</div>';
    return '<div data-element="' + tag.toLowerCase() + '"' + (attributes || '') + '>';
  });
}

function replaceBook(html, url, push) {
  var $page = $('<div>').append($.parseHTML(flattenDocument(html), document, true));
  var $newBook = $page.find('.book').first();
  if (!$newBook.length) {
    console.error(new Error('Invalid gitbook page, redirecting...'));
    return;
  }
  if (push) window.history.pushState({ path: url }, '', url);

  var $title = $page.find('title').first();
  if ($title.length) document.title = $title.text();
  $('head link[rel="prev"], head link[rel="next"]').remove();
  $('head').append($page.find('link[rel="prev"], link[rel="next"]'));

  var $book = currentBook();
  var classes = $book.attr('class');
  var sidebarTop = $book.find('.book-summary').scrollTop();
  $book.replaceWith($newBook);
  $newBook.attr('class', classes);
  $newBook.find('.book-summary').scrollTop(sidebarTop);
  gitbook.state.$book = $newBook;

  var fragment = fragmentOf(url);
  preparePage(!fragment);
  scrollToFragment(fragment);
}

function navigate(href, push) {
  var target = new URL(href, window.location.href);
  // Addresses on another host (or scheme/port) are left to the browser; history
  // states hold absolute addresses of this origin and stay in place.
  var otherHost = target.origin !== window.location.origin;
  if (!window.history || !window.history.pushState || otherHost) {
    window.location.href = href;
    return;
  }

  var url = target.href;
  if (lastLoadedUrl !== null && withoutFragment(url) === withoutFragment(lastLoadedUrl)) {
    if (push) window.history.pushState({ path: url }, '', url);
    scrollToFragment(fragmentOf(url));
    return;
  }

  lastLoadedUrl = url;
  currentBook().addClass('is-loading');
  $.ajax({
    type: 'GET',
    url: url,
    cache: true,
    headers: { 'Access-Control-Expose-Headers': 'X-Current-Location' },
    dataType: 'text'
  }).done(function (html, status, xhr) {
    var effective = xhr.getResponseHeader('X-Current-Location') || url;
    replaceBook(html, effective, push);
    currentBook().removeClass('is-loading');
  }).fail(function (xhr, status, error) {
    // The page stays as it was; the loading mark goes, so nothing looks busy forever.
    currentBook().removeClass('is-loading');
    console.error('page load failed: ' + url + ' (' + (error || status) + ')');
  });
}

function takeOverClick(e) {
  var link = this;
  if (e.button !== 0 || e.shiftKey || e.ctrlKey || e.altKey || e.metaKey) return;
  if (link.hasAttribute('target')) return;
  e.stopImmediatePropagation();
  e.preventDefault();
  var href = $(link).attr('href');
  if (href) navigate(href, true);
}

function initNavigation() {
  $.ajaxSetup({ cache: false });
  lastLoadedUrl = window.location.href;
  window.history.replaceState({ path: window.location.href }, '', window.location.href);

  $(window).on('popstate', function (e) {
    var historyState = e.originalEvent.state;
    if (historyState && historyState.path) navigate(historyState.path, false);
  });
  $(document).on('click', '.navigation-prev, .navigation-next, .summary [data-path] a, .page-inner a', takeOverClick);
  $(window).on('resize', adjustLayout);
  preparePage();
}

function goTo(selector) {
  var href = $(selector).attr('href');
  if (href) navigate(href, true);
}

gitbook.navigation = {
  init: initNavigation,
  goNext: function () {
    goTo('.navigation-next');
  },
  goPrev: function () {
    goTo('.navigation-prev');
  }
};
