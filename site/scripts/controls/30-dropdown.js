// Drop-down menus of the header: a toggle opens its own menu, clicks inside a menu stay
// there, any other click closes every menu.
function initDropdowns() {
  $(document).on('click', '.toggle-dropdown', function (e) {
    e.stopPropagation();
    e.preventDefault();
    $(this).parent().find('.dropdown-menu').toggleClass('open');
  });
  $(document).on('click', '.dropdown-menu', function (e) {
    e.stopPropagation();
  });
  $(document).on('click', function () {
    $('.dropdown-menu').removeClass('open');
  });
}
