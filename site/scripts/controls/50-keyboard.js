// Keyboard shortcuts. Mousetrap matches modifiers exactly, so "right" does not fire
// with Shift, Ctrl, Alt or Meta held, and it skips keys typed into form fields and
// editable content unless the element has the class "mousetrap".
// Every bound key, with what it does, for the keyboard window.
var keyDescriptions = [];

function describeKeys(keys, description) {
  keyDescriptions.push({ keys: [].concat(keys), description: description || '' });
}

function bindKeys(keys, fn, description) {
  describeKeys(keys, description);
  Mousetrap.bind(keys, function (e) {
    fn(e);
    // stops the key's default action and its propagation
    return false;
  });
}

function initKeyboard() {
  bindKeys(['right'], function () {
    gitbook.navigation.goNext();
  }, '下一页');
  bindKeys(['left'], function () {
    gitbook.navigation.goPrev();
  }, '上一页');
  bindKeys(['s'], function () {
    gitbook.sidebar.toggle();
  }, '显示/隐藏目录');
}

gitbook.keyboard = {
  init: initKeyboard,
  bind: bindKeys
};
