// Drop-down menus of the header: a toggle opens its own menu, clicks inside a menu stay
// there, any other click closes every menu. An open menu is a dialog named after its
// button: focus moves into it, Tab stays inside, Escape closes it and focus goes back.
function closeMenu(menu) {
  var $menu = $(menu);
  if (!$menu.hasClass('open')) return;
  $menu.removeClass('open');
  $menu.parent().children('.toggle-dropdown').attr('aria-expanded', 'false');
  var release = $menu.data('releaseFocus');
  $menu.removeData('releaseFocus');
  if (release) release();
}

function openMenu(menu) {
  var $menu = $(menu);
  $menu.addClass('open');
  $menu.parent().children('.toggle-dropdown').attr('aria-expanded', 'true');
  $menu.data('releaseFocus', holdFocusIn(menu, {
    name: $menu.attr('aria-label'),
    onEscape: function () {
      closeMenu(menu);
    }
  }));
}

function initDropdowns() {
  $(document).on('click', '.toggle-dropdown', function (e) {
    e.stopPropagation();
    e.preventDefault();
    $(this).parent().find('.dropdown-menu').each(function () {
      if ($(this).hasClass('open')) closeMenu(this);
      else openMenu(this);
    });
  });
  $(document).on('click', '.dropdown-menu', function (e) {
    e.stopPropagation();
  });
  $(document).on('click', function () {
    $('.dropdown-menu').each(function () {
      closeMenu(this);
    });
  });
}
