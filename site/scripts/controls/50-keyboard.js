// Keyboard shortcuts. Mousetrap matches modifiers exactly, so "right" does not fire
// with Shift, Ctrl, Alt or Meta held, and it skips keys typed into form fields and
// editable content unless the element has the class "mousetrap".
function bindKeys(keys, fn) {
  Mousetrap.bind(keys, function (e) {
    fn(e);
    // stops the key's default action and its propagation
    return false;
  });
}

function initKeyboard() {
  bindKeys(['right'], function () {
    gitbook.navigation.goNext();
  });
  bindKeys(['left'], function () {
    gitbook.navigation.goPrev();
  });
  bindKeys(['s'], function () {
    gitbook.sidebar.toggle();
  });
}

gitbook.keyboard = {
  init: initKeyboard,
  bind: bindKeys
};
