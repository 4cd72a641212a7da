// The element a fragment names inside container, or null. The fragment as written comes
// first: a day heading's id is itself percent-encoded text and its links name it
// verbatim; a lesson heading's id is plain text, reached by decoding.
function fragmentElement(fragment, container) {
  if (!fragment || !container) return null;
  var candidates = [fragment];
  try {
    var decoded = decodeURIComponent(fragment);
    if (decoded !== fragment) candidates.push(decoded);
  } catch (e) {
    // malformed escapes: only the text as written can match
  }
  for (var i = 0; i < candidates.length; i++) {
    var element = document.getElementById(candidates[i]);
    if (element && element !== container && container.contains(element)) return element;
  }
  return null;
}
