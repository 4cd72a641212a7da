document.title = document.title + " ·";
