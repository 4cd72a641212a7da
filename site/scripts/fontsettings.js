// Reading preferences: text size, font family and colour theme of the book,
// chosen from a header drop-down and remembered under "fontState".
require(['gitbook', 'jquery'], function (gitbook, $) {
  'use strict';

  var MAX_SIZE = 4;
  var MIN_SIZE = 0;
  var STORAGE_KEY = 'fontState';
  // Set once the reader picks a colour theme; until then the theme follows the desktop.
  var THEME_CHOSEN_KEY = 'fontThemeChosen';
  // The desktop's dark/light choice, which the window hands to the page's media features.
  var desktopDark = window.matchMedia ? window.matchMedia('(prefers-color-scheme: dark)') : null;

  var FAMILIES = [
    { config: 'serif', text: '宋', id: 0 },
    { config: 'sans', text: '黑', id: 1 }
  ];
  var THEMES = [
    { config: 'white', text: '白', id: 0 },
    { config: 'sepia', text: '黄', id: 1 },
    { config: 'night', text: '夜', id: 2 }
  ];

  var fontState = null;
  var BUTTON_ID = null;

  // The page's .book element; the runtime swaps it on in-page navigation.
  function getBook() {
    var $book = gitbook.state && gitbook.state.$book;
    return $book && $book.length ? $book : $('.book');
  }

  // Ids come from the lists, so an unknown name falls back to the first entry, id 0.
  function idOf(list, configName) {
    for (var i = 0; i < list.length; i++) {
      if (list[i].config === configName) return list[i].id;
    }
    return 0;
  }

  function isDomEvent(e) {
    return typeof Event !== 'undefined' && e instanceof Event;
  }

  function saveFontSettings() {
    gitbook.storage.set(STORAGE_KEY, fontState);
    update();
  }

  function enlargeFontSize(e) {
    if (e && typeof e.preventDefault === 'function') e.preventDefault();
    if (fontState.size >= MAX_SIZE) return;
    fontState.size++;
    saveFontSettings();
  }

  function reduceFontSize(e) {
    if (e && typeof e.preventDefault === 'function') e.preventDefault();
    if (fontState.size <= MIN_SIZE) return;
    fontState.size--;
    saveFontSettings();
  }

  function changeFontFamily(configName, e) {
    if (isDomEvent(e)) e.preventDefault();
    fontState.family = idOf(FAMILIES, configName);
    saveFontSettings();
  }

  function changeColorTheme(configName, e) {
    if (isDomEvent(e)) e.preventDefault();
    var $book = getBook();
    removeClassesStartingWith($book, 'color-theme-');
    fontState.theme = idOf(THEMES, configName);
    if (fontState.theme !== 0) $book.addClass('color-theme-' + fontState.theme);
    gitbook.storage.set(THEME_CHOSEN_KEY, true);
    saveFontSettings();
  }

  // A stored theme other than white was picked by the reader, whenever that was.
  function themeChosen() {
    return fontState.theme !== 0 || gitbook.storage.get(THEME_CHOSEN_KEY, false) === true;
  }

  function shownTheme() {
    if (themeChosen() || !desktopDark || !desktopDark.matches) return fontState.theme;
    return idOf(THEMES, 'night');
  }

  function removeClassesStartingWith($el, prefix) {
    $el.removeClass(function (index, className) {
      return (className || '').split(/\s+/).filter(function (name) {
        return name.indexOf(prefix) === 0;
      }).join(' ');
    });
  }

  function update() {
    var $book = getBook();
    removeClassesStartingWith($book, 'font-');
    $book.addClass('font-size-' + fontState.size);
    $book.addClass('font-family-' + fontState.family);
    // Theme 0 is the page's own look, with no class of its own.
    var theme = shownTheme();
    removeClassesStartingWith($book, 'color-theme-');
    if (theme !== 0) $book.addClass('color-theme-' + theme);
  }

  // Followed live: the desktop's change shows at once, until the reader picks a theme.
  function followDesktop() {
    if (fontState && !themeChosen()) update();
  }
  if (desktopDark) {
    if (desktopDark.addEventListener) desktopDark.addEventListener('change', followDesktop);
    else desktopDark.addListener(followDesktop);
  }

  function init(config) {
    config = config || {};
    var defaults = {
      size: config.size || 2,
      family: idOf(FAMILIES, config.family),
      theme: idOf(THEMES, config.theme)
    };
    var stored = gitbook.storage.get(STORAGE_KEY, null);
    if (stored && typeof stored === 'object') {
      // A stored value is taken as it is; only a missing field falls back to its default.
      fontState = {
        size: stored.size !== undefined ? stored.size : defaults.size,
        family: stored.family !== undefined ? stored.family : defaults.family,
        theme: stored.theme !== undefined ? stored.theme : defaults.theme
      };
    } else {
      fontState = defaults;
    }
    update();
  }

  function updateButtons() {
    if (BUTTON_ID !== null) gitbook.toolbar.removeButton(BUTTON_ID);
    BUTTON_ID = gitbook.toolbar.createButton({
      icon: 'fa fa-font',
      label: 'Font Settings',
      className: 'font-settings',
      dropdown: [
        [
          { text: '小字', className: 'font-reduce', onClick: reduceFontSize },
          { text: '大字', className: 'font-enlarge', onClick: enlargeFontSize }
        ],
        FAMILIES.map(function (family) {
          return {
            text: family.text,
            onClick: function (e) { return changeFontFamily(family.config, e); }
          };
        }),
        THEMES.map(function (theme) {
          return {
            text: theme.text,
            onClick: function (e) { return changeColorTheme(theme.config, e); }
          };
        })
      ]
    });
  }

  gitbook.events.bind('start', function (e, pluginsConfig) {
    var config = pluginsConfig && pluginsConfig.fontsettings;
    updateButtons();
    init(config);
  });

  gitbook.fontsettings = {
    enlargeFontSize: enlargeFontSize,
    reduceFontSize: reduceFontSize,
    setTheme: changeColorTheme,
    setFamily: changeFontFamily,
    getThemes: function () { return THEMES; },
    setThemes: function (themes) {
      THEMES = themes;
      updateButtons();
    },
    getFamilies: function () { return FAMILIES; },
    setFamilies: function (families) {
      FAMILIES = families;
      updateButtons();
    }
  };
});
