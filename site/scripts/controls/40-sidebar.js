// The sidebar (table of contents): shown while .book has with-summary; the choice is
// kept under the storage key "sidebar".
function currentBook() {
  return gitbook.state.$book && gitbook.state.$book.length ? gitbook.state.$book : $('.book');
}

function sidebarIsOpen() {
  return currentBook().hasClass('with-summary');
}

function toggleSidebar(open, animate) {
  if (open !== undefined && open !== null && Boolean(open) === sidebarIsOpen()) return;
  if (animate === undefined || animate === null) animate = true;
  var $book = currentBook();
  $book.toggleClass('without-animation', !animate);
  $book.toggleClass('with-summary', open === undefined || open === null ? !sidebarIsOpen() : Boolean(open));
  gitbook.storage.set('sidebar', sidebarIsOpen());
}

function initSidebar() {
  // On phones the sidebar covers the page, so it starts hidden whatever was stored.
  if (!isMobile()) toggleSidebar(gitbook.storage.get('sidebar', true), false);

  $(document).on('click', '.book-summary li.chapter a', function () {
    if (isMobile()) toggleSidebar(false, false);
  });
}

// Shows only the summary items whose data-path is listed, with their ancestors.
function filterSidebar(paths) {
  var $items = $('.book-summary li');
  if (!paths) {
    $items.show();
    return;
  }
  $items.hide();
  $items.filter(function () {
    return $.inArray($(this).data('path'), paths) >= 0;
  }).each(function () {
    $(this).show().parents('li').show();
  });
}

gitbook.sidebar = {
  init: initSidebar,
  isOpen: sidebarIsOpen,
  toggle: toggleSidebar,
  filter: filterSidebar
};
