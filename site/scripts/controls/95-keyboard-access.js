// Using the reader without a mouse: buttons answer Space as well as Enter, Tab goes
// through the header in the order the buttons are seen and round from the last control to
// the first, the table of contents is walked
// with the arrow keys, and F1 or Ctrl+? opens a window that lists every key.

// ---- toolbar buttons (links acting as buttons) ----
function initButtonKeys() {
  $(document).on('keydown', '.book-header a[role="button"]', function (e) {
    if (e.key !== ' ') return;
    e.preventDefault();
    this.click();
  });
}

// ---- Tab order: the header's controls from left to right ----
// The sidebar button comes last in the header's markup but is drawn first, on the left.
function tabbableInDocument() {
  return tabbableIn(document).filter(function (el) {
    return !$(el).closest('[aria-hidden="true"], .dropdown-menu:not(.open)').length;
  });
}

function inVisualOrder(elements) {
  var header = [];
  var rest = [];
  elements.forEach(function (el) {
    if ($(el).closest('.book-header').length && !$(el).closest('.dropdown-menu').length) header.push(el);
    else rest.push(el);
  });
  if (!header.length) return elements;
  header.sort(function (a, b) {
    return a.getBoundingClientRect().left - b.getBoundingClientRect().left;
  });
  // The header keeps its place among the other controls: where its first one stood.
  var at = elements.indexOf(elements.filter(function (el) { return header.indexOf(el) >= 0; })[0]);
  var before = rest.filter(function (el) { return elements.indexOf(el) < at; });
  var after = rest.filter(function (el) { return elements.indexOf(el) > at; });
  return before.concat(header, after);
}

function initHeaderTabOrder() {
  document.addEventListener('keydown', function (e) {
    if (!isTabKey(e) || e.ctrlKey || e.altKey || e.metaKey || e.defaultPrevented) return;
    if (topmostHeldDialog()) return;  // an open dialog keeps Tab to itself
    var natural = tabbableInDocument();
    var ordered = inVisualOrder(natural);
    var current = document.activeElement;
    var at = natural.indexOf(current);
    if (at < 0 || !ordered.length) return;
    var step = e.shiftKey ? -1 : 1;
    // Past the last control (or before the first) focus would leave the page for the
    // window, where nothing shows it: it goes round to the other end instead.
    var next = ordered[ordered.indexOf(current) + step] || ordered[step > 0 ? 0 : ordered.length - 1];
    // Otherwise only a move that starts, ends or passes in the header needs help.
    var naturalNext = natural[at + step];
    var touchesHeader = [current, naturalNext].some(function (el) {
      return el && $(el).closest('.book-header').length;
    });
    if (naturalNext && !touchesHeader) return;
    e.preventDefault();
    next.focus();
  });
}

// ---- the table of contents ----
function menuLinks() {
  return $('.book-summary ul.summary a').filter(function () {
    return isShown(this);
  });
}

function isVolume($li) {
  return $li.children('ul').length > 0;
}

function markFolds() {
  $('.book-summary ul.summary li').each(function () {
    var $li = $(this);
    if (isVolume($li)) $li.children('a').attr('aria-expanded', $li.hasClass('open') ? 'true' : 'false');
  });
}

function setFold($li, open) {
  $li.toggleClass('open', open);
  var $list = $li.children('ul');
  if (open) $list.show();
  else $list.hide();
  markFolds();
}

function onMenuKey(e) {
  if (e.altKey || e.ctrlKey || e.metaKey || e.shiftKey) return;
  var link = e.target;
  if (!$(link).is('ul.summary a')) return;
  var $li = $(link).parent();
  var links = menuLinks();
  var at = links.index(link);
  var target = null;
  switch (e.key) {
    case 'ArrowDown': target = links[at + 1]; break;
    case 'ArrowUp': target = links[at - 1]; break;
    case 'Home': target = links[0]; break;
    case 'End': target = links[links.length - 1]; break;
    case 'ArrowRight':
      if (isVolume($li) && !$li.hasClass('open')) setFold($li, true);
      else if (isVolume($li)) target = $li.children('ul').find('a').filter(function () { return isShown(this); })[0];
      break;
    case 'ArrowLeft':
      if (isVolume($li) && $li.hasClass('open')) setFold($li, false);
      else target = $li.parent().closest('li').children('a')[0];
      break;
    default:
      return;
  }
  // In the contents the arrows move and fold; they turn no page.
  e.preventDefault();
  e.stopPropagation();
  if (target) target.focus();
}

function initContentsKeys() {
  markFolds();
  // Folding by click or Enter changes the state a screen reader is told.
  $(document).on('click', '.book-summary ul.summary li > a', function () {
    setTimeout(markFolds, 0);
  });
  var summary = document.querySelector('.book-summary');
  if (summary) summary.addEventListener('keydown', onMenuKey);
}

// ---- links drawn as icons ----
// They get the names a sighted reader takes from the picture; the heading marks that
// link a heading to itself are decoration, left out for screen readers and Tab.
var ICON_LINK_NAMES = { '.sa-logo': '首页', '#shangyige': '上一页', '#xiayige': '下一页' };

// The page's regions, named so a screen reader's landmark list tells them apart.
var REGION_NAMES = { '.book-summary .navbox': '目录', '.book-header': '工具栏', '.page-wrapper': '正文' };

function nameIconLinks() {
  $.each($.extend({}, ICON_LINK_NAMES, REGION_NAMES), function (selector, name) {
    $(selector).attr('aria-label', name);
  });
  $('.markdown-section a.anchorjs-link').attr({ 'aria-hidden': 'true', tabindex: '-1' });
}

// ---- the keyboard window ----
var KEY_NAMES = { right: '→', left: '←', up: '↑', down: '↓', esc: 'Esc', escape: 'Esc', space: '空格', enter: 'Enter' };
// Keys that are no single binding: they work everywhere or in one part of the page.
var GENERAL_KEYS = [
  { keys: ['Tab', 'Shift+Tab'], description: '在按钮、链接和输入框之间移动' },
  { keys: ['Enter', '空格'], description: '按下按钮' },
  { keys: ['↑', '↓', 'Home', 'End'], description: '目录中上下移动' },
  { keys: ['→', '←'], description: '目录中展开、收起一卷' },
  { keys: ['Enter'], description: '打开目录中的一课' },
  { keys: ['Esc'], description: '关闭菜单、搜索和对话框' }
];

function keyName(key) {
  return key.split('+').map(function (part) {
    if (KEY_NAMES[part]) return KEY_NAMES[part];
    if (part === 'ctrl') return 'Ctrl';
    if (part === 'shift') return 'Shift';
    if (part === 'alt') return 'Alt';
    return part.length === 1 ? part.toUpperCase() : part.charAt(0).toUpperCase() + part.slice(1);
  }).join('+');
}

var helpWindow = null;
var releaseHelpFocus = null;

function keyRow(entry) {
  var $row = $('<tr>');
  var $keys = $('<th>', { scope: 'row' });
  entry.keys.forEach(function (key, i) {
    if (i) $keys.append(' / ');
    $('<kbd>').text(key).appendTo($keys);
  });
  return $row.append($keys, $('<td>').text(entry.description));
}

function buildHelpWindow() {
  var $window = $('<div>', { id: 'keyboard-window', 'class': 'keyboard-window' });
  var $card = $('<div>', { 'class': 'keyboard-window-card' }).appendTo($window);
  $('<h2>', { id: 'keyboard-window-title' }).text('键盘操作').appendTo($card);
  var $table = $('<table>').appendTo($card);
  var bound = keyDescriptions.map(function (entry) {
    return { keys: entry.keys.map(keyName), description: entry.description || entry.keys.map(keyName).join(' / ') };
  });
  bound.concat(GENERAL_KEYS).forEach(function (entry) {
    $table.append(keyRow(entry));
  });

  var mode = rubySpeechMode();
  var $choice = $('<fieldset>', { 'class': 'ruby-speech' }).appendTo($card);
  $('<legend>').text('显示拼音时，读屏软件朗读').appendTo($choice);
  [['character', '汉字'], ['reading', '拼音']].forEach(function (option) {
    var $label = $('<label>').appendTo($choice);
    $('<input>', { type: 'radio', name: 'ruby-speech', value: option[0] })
      .prop('checked', mode === option[0])
      .on('change', function () {
        storeRubySpeechMode(this.value);
        applyRubySpeech(this.value);
      })
      .appendTo($label);
    $label.append(' ' + option[1]);
  });

  $('<button>', { type: 'button', 'class': 'keyboard-window-close' }).text('关闭').on('click', closeHelp).appendTo($card);
  $window.on('click', function (e) {
    if (e.target === this) closeHelp();
  });
  return $window.appendTo(document.body)[0];
}

function openHelp() {
  if (helpWindow) return;
  helpWindow = buildHelpWindow();
  releaseHelpFocus = holdFocusIn(helpWindow, { name: '键盘操作', onEscape: closeHelp });
}

function closeHelp() {
  if (!helpWindow) return;
  if (releaseHelpFocus) releaseHelpFocus();
  releaseHelpFocus = null;
  $(helpWindow).remove();
  helpWindow = null;
}

function openSearchOverlay() {
  var trigger = document.getElementById('trigger-search');
  if (trigger) trigger.click();
}

function initKeyboardWindow() {
  // Its own listener, not a binding: it works in the search field too.
  describeKeys(['f1', 'ctrl+?'], '显示本窗口（键盘操作）');
  document.addEventListener('keydown', function (e) {
    var ctrlQuestion = e.ctrlKey && !e.altKey && !e.metaKey && (e.key === '?' || (e.shiftKey && e.key === '/'));
    var f1 = e.key === 'F1' && !e.ctrlKey && !e.altKey && !e.metaKey && !e.shiftKey;
    if (!ctrlQuestion && !f1) return;
    e.preventDefault();
    if (helpWindow) closeHelp();
    else openHelp();
  });
  bindKeys(['/'], function () {
    openSearchOverlay();
  }, '搜索全书');
}

gitbook.events.bind('start', function () {
  nameIconLinks();
  initButtonKeys();
  initHeaderTabOrder();
  initContentsKeys();
  initKeyboardWindow();
});

gitbook.keyboardWindow = { open: openHelp, close: closeHelp };
