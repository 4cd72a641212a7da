// The runtime's own start-up, bound when this script loads so that it runs before the
// handlers of scripts loaded later (reading preferences).
gitbook.events.bind('start', function () {
  gitbook.sidebar.init();
  gitbook.keyboard.init();
  initDropdowns();
  gitbook.navigation.init();
  gitbook.toolbar.createButton({
    index: 0,
    icon: 'fa fa-align-justify',
    title: '目录',
    onClick: function (e) {
      e.preventDefault();
      gitbook.sidebar.toggle();
    }
  });
});

gitbook.events.bind('page.change', renderToolbar);
