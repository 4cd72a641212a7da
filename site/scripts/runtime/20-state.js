// The live page-state record. setState fills it in place, so gitbook.state and
// page.getState() always name the same object.

// Folder (ending in "/") of the current page resolved against basePath; a path
// ending in "/" stands for its index.html.
function computeRoot(basePath) {
  var path = window.location.pathname;
  if (path.charAt(path.length - 1) === '/') path += 'index.html';
  var resolved = new URL(basePath || '.', window.location.origin + path);
  var folder = resolved.pathname;
  if (folder.charAt(folder.length - 1) !== '/') folder = folder.slice(0, folder.lastIndexOf('/') + 1);
  return window.location.origin + folder;
}

function parentFolder(url) {
  return new URL('..', url).href;
}

function fillState(state, context) {
  context = context || {};
  var page = context.page || {};
  var file = context.file || {};
  var book = context.book || {};
  var meta = context.gitbook || {};

  state.page = context.page;
  state.file = context.file;
  state.gitbook = context.gitbook;
  state.config = context.config;
  state.basePath = context.basePath;
  state.book = context.book;

  state.$book = $('.book');
  state.revision = meta.time;
  state.level = page.level;
  state.filepath = file.path;
  state.chapterTitle = page.title;
  state.innerLanguage = book.language || '';

  state.root = computeRoot(state.basePath);
  state.bookRoot = state.innerLanguage ? parentFolder(state.root) : state.root;
  return state;
}
