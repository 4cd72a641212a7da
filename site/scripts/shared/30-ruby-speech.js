// What a screen reader reads of a character shown with its pinyin above: the character
// (the default) or its reading, never both. Chosen in the keyboard window, kept under
// "vellomira-ruby-speech".
var RUBY_SPEECH_KEY = 'vellomira-ruby-speech';

function rubySpeechMode() {
  try {
    return window.localStorage.getItem(RUBY_SPEECH_KEY) === 'reading' ? 'reading' : 'character';
  } catch (err) {
    return 'character';
  }
}

function storeRubySpeechMode(mode) {
  try {
    window.localStorage.setItem(RUBY_SPEECH_KEY, mode === 'reading' ? 'reading' : 'character');
  } catch (err) {
    // Storage disabled or full: the choice holds for this page only.
  }
}

// Screen readers read the page's rendered text whatever aria-hidden says, so the half
// they skip is drawn as generated content with empty alternative text; its letters stay
// in the markup, undisplayed, for scripts that read the text (selection, removal).
// Text already escaped for markup needs only its quotes escaped to stand in an attribute.
function quoteAttribute(escapedText) {
  return escapedText.replace(/"/g, '&quot;');
}

function escapeText(text) {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

// The markup of one character with its reading, both already escaped as text.
function rubyMarkup(character, reading, mode) {
  if (mode === 'reading') {
    return '<ruby><span class="ruby-base" data-c="' + quoteAttribute(character) + '"><span class="ruby-text">' +
      character + '</span></span><rt>' + reading + '</rt></ruby>';
  }
  return '<ruby>' + character + '<rt data-r="' + quoteAttribute(reading) + '"><span class="ruby-text">' + reading +
    '</span></rt></ruby>';
}

// Re-marks the ruby already on the page after the choice changed.
function applyRubySpeech(mode) {
  var rubies = document.querySelectorAll('.pinyin-ruby ruby');
  for (var i = 0; i < rubies.length; i++) {
    var ruby = rubies[i];
    var rt = ruby.querySelector('rt');
    var base = ruby.firstChild;
    if (!rt || !base) continue;
    var wrapped = base.nodeType === 1 && base.classList.contains('ruby-base');
    if ((mode === 'reading') === wrapped) continue;
    ruby.outerHTML = rubyMarkup(escapeText(base.textContent), escapeText(rt.textContent), mode);
  }
}
