// Screen classes, measured on the document's width.
function isMobile() {
  return $(document).width() <= 600;
}

function isSmallScreen() {
  return $(document).width() <= 1240;
}
