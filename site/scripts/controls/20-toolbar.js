// Header toolbar: button records, rendered into .book-header.
var toolbarButtons = [];
var toolbarIdCounter = 0;

function preventDefault(e) {
  e.preventDefault();
}

function buttonDefaults() {
  return {
    label: '',
    icon: '',
    text: '',
    position: 'left',
    className: '',
    onClick: preventDefault,
    // For a toggle: a function telling whether it is on, rendered as aria-pressed.
    pressed: null,
    dropdown: null,
    index: null,
    id: null
  };
}

function renderDropdownMenu(btn) {
  var $menu = $('<div>', {
    'class': 'dropdown-menu dropdown-' + (btn.position === 'left' ? 'left' : 'right')
  });
  $menu.append('<div class="dropdown-caret"><span class="caret-outer"></span><span class="caret-inner"></span></div>');

  if (typeof btn.dropdown === 'string') {
    $menu.append(btn.dropdown);
    return $menu;
  }

  $.each(btn.dropdown, function (i, group) {
    var entries = $.isArray(group) ? group : [group];
    var $group = $('<div>', { 'class': 'buttons' });
    $.each(entries, function (j, entry) {
      entry = $.extend({ text: '', className: '', onClick: preventDefault }, entry);
      var $button = $('<button>', { type: 'button', 'class': 'button size-' + entries.length + ' ' + entry.className });
      $button.text(entry.text);
      $button.on('click', entry.onClick);
      $group.append($button);
    });
    $menu.append($group);
  });
  return $menu;
}

// What a screen reader calls the button: its label, else its text, else its title.
function accessibleName(btn) {
  return btn.label || $.trim(btn.text || '') || btn.title || '';
}

function renderButton(btn) {
  var $header = $('.book-header');
  // Every toolbar control is announced as a button, by name; its icon is decoration.
  var $link = $('<a>', { 'class': 'btn', 'aria-label': btn.label, href: '#', role: 'button' });
  if (btn.title) $link.attr('title', btn.title);
  if (typeof btn.pressed === 'function') $link.attr('aria-pressed', btn.pressed() ? 'true' : 'false');
  if (btn.text) $link.text(' ' + btn.text);
  if (btn.icon) $('<i>', { 'class': btn.icon, 'aria-hidden': 'true' }).prependTo($link);
  $link.on('click', btn.onClick);

  var $element;
  if (btn.dropdown) {
    $link.addClass('toggle-dropdown').attr('aria-expanded', 'false');
    $element = $('<div>', { 'class': 'dropdown pull-' + btn.position + ' ' + btn.className });
    $element.append($link).append(renderDropdownMenu(btn).attr({ role: 'dialog', 'aria-label': accessibleName(btn) }));
  } else {
    $link.addClass('pull-' + btn.position).addClass(btn.className);
    $element = $link;
  }
  $element.addClass('js-toolbar-action');

  if (typeof btn.index === 'number' && btn.index >= 0) {
    $header.append($element);
    var $at = $header.children('.btn, .dropdown, h1').eq(btn.index);
    if ($at.length && $at[0] !== $element[0]) $element.insertBefore($at);
    return;
  }
  var $title = $header.find('h1').first();
  if ($title.length) $element.insertBefore($title);
  else $header.append($element);
}

function renderToolbar() {
  $('.js-toolbar-action').remove();
  $.each(toolbarButtons, function (i, btn) {
    renderButton(btn);
  });
}

function createButton(options) {
  var btn = $.extend(buttonDefaults(), options || {});
  if (!btn.id) btn.id = 'btn-' + (toolbarIdCounter++);
  toolbarButtons.push(btn);
  renderButton(btn);
  return btn.id;
}

function removeButtons(ids) {
  toolbarButtons = $.grep(toolbarButtons, function (btn) {
    return $.inArray(btn.id, ids) < 0;
  });
  renderToolbar();
}

gitbook.toolbar = {
  createButton: createButton,
  removeButton: function (id) {
    removeButtons([id]);
  },
  removeButtons: removeButtons
};
