// Checks every generated page of the built site with a real HTML parser.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  LESSONS_BY_VOLUME, attr, bodyOf, children, classes, find, findAll, hasClass, headOf, htmlOf,
  lessonPath, loadPages, menuOf, sectionOf, serialize, settings, siteTitle, text, volumePath,
} from './site_fixture.mjs';

const pages = loadPages();
const ofKind = (kind) => pages.filter((p) => p.kind === kind);
const volumeOf = (path) => Number(/vellomiratheon-(\d\d)/.exec(path)[1]);
const lessonOf = (path) => Number(/(\d+)\.html$/.exec(path)[1]);
const DESCRIPTION_LENGTH = 115;

test('the site holds exactly the pages of the course, by kind', () => {
  const counts = {};
  for (const p of pages) counts[p.kind] = (counts[p.kind] ?? 0) + 1;
  assert.deepEqual(counts, { home: 1, book: 1, bookPage: 5, volume: 15, volumePage: 15, lesson: 269 });
  assert.deepEqual(ofKind('bookPage').map((p) => p.path).sort(), [2, 3, 4, 5, 14].map((n) => `vellomiratheon/page/${n}/index.html`).sort());
  const expectedLessons = LESSONS_BY_VOLUME.flatMap((numbers, v) => numbers.map((n) => lessonPath(v + 1, n).slice(1))).sort();
  assert.deepEqual(ofKind('lesson').map((p) => p.path), expectedLessons);
});

test('every page starts with the doctype and has the frame in order', () => {
  const headOrder = [
    'meta charset=utf-8', 'meta http-equiv=X-UA-Compatible', 'meta name=viewport', 'meta name=renderer',
    'link icon /static/themes/o/logo.svg', 'title', 'meta name=keywords', 'meta name=description',
    'link stylesheet /static/themes/o/style.css', 'link stylesheet /static/themes/o/css/bootstrap.css',
    'link stylesheet /static/themes/o/website.css', 'script /static/themes/o/js/jquery.min.js',
    'link stylesheet /pagefind/pagefind-ui.css', 'script /pagefind/pagefind-ui.js', 'meta name=robots', 'style',
  ];
  const describe = (n) => {
    if (n.tagName === 'meta') {
      if (attr(n, 'charset')) return `meta charset=${attr(n, 'charset')}`;
      if (attr(n, 'http-equiv')) return `meta http-equiv=${attr(n, 'http-equiv')}`;
      return `meta name=${attr(n, 'name')}`;
    }
    if (n.tagName === 'link') return `link ${attr(n, 'rel')} ${attr(n, 'href')}`;
    if (n.tagName === 'script') return `script ${attr(n, 'src')}`;
    return n.tagName;
  };
  const scripts = ['js.js', 'book.js', 'theme.js', 'bootstrap.js', 'fontsettings.js'].map((f) => `/static/themes/o/js/${f}`);
  for (const page of pages) {
    assert.ok(page.bytes.startsWith('<!DOCTYPE html>'), page.path);
    assert.equal(attr(htmlOf(page.doc), 'lang'), 'zh-CN', page.path);
    const head = headOf(page.doc);
    assert.deepEqual(children(head).map(describe), headOrder, page.path);
    assert.match(text(children(head).at(-1)), /sizes.*auto.*3000px 1500px/);
    const body = children(bodyOf(page.doc));
    const overlay = body[0];
    assert.equal(attr(overlay, 'id'), 'search-overlay', page.path);
    const [close, container] = children(overlay);
    assert.deepEqual([attr(close, 'id'), attr(close, 'title'), text(close)], ['close-search-btn', '关闭', '×']);
    assert.equal(attr(container, 'id'), 'search-container');
    assert.deepEqual(children(container).map((n) => [attr(n, 'id'), n.childNodes.length]), [['search', 0]]);
    assert.ok(hasClass(body[1], 'book'), page.path);
    assert.deepEqual(body.slice(2).map((n) => attr(n, 'src')), scripts, page.path);
  }
});

test('the sidebar, header and arrows carry the ids, classes and links the scripts rely on', () => {
  for (const page of pages) {
    const book = find(page.doc, (n) => hasClass(n, 'book'));
    const [summary, bodyBox] = children(book);
    assert.ok(hasClass(summary, 'book-summary') && hasClass(bodyBox, 'book-body'), page.path);
    const [logo, search, nav, motto] = children(summary);
    const logoLink = children(logo)[0];
    assert.deepEqual([hasClass(logoLink, 'sa-logo'), attr(logoLink, 'href'), attr(logoLink, 'title'), text(logoLink)], [true, '/', '', '']);
    assert.match(attr(logoLink, 'style'), /logo\.svg/);
    assert.equal(attr(search, 'id'), 'book-search-input');
    const form = children(search)[0];
    assert.deepEqual([attr(form, 'target'), attr(form, 'method')], ['_blank', 'get']);
    assert.match(attr(form, 'onsubmit'), /_submit\(\)/);
    const trigger = children(form)[0];
    assert.deepEqual([attr(trigger, 'id'), attr(trigger, 'type'), attr(trigger, 'placeholder'), attr(trigger, 'readonly')],
      ['trigger-search', 'search', '搜索一下', '']);
    assert.ok(nav.tagName === 'nav' && hasClass(nav, 'navbox'));
    const mottoLink = children(motto)[0];
    assert.ok(hasClass(motto, 'f_bq') && hasClass(mottoLink, 'gitbook-link'));
    assert.deepEqual([attr(mottoLink, 'target'), attr(mottoLink, 'href'), text(mottoLink)], ['_blank', settings.publisherUrl, settings.motto]);

    const [inner, prev, next] = children(bodyBox);
    assert.ok(hasClass(inner, 'body-inner'));
    const [header, wrapper] = children(inner);
    assert.ok(hasClass(header, 'book-header') && attr(header, 'role') === 'navigation');
    const h1 = children(children(header)[0])[0];
    assert.equal(attr(h1, 'style'), 'display: none;');
    assert.deepEqual([attr(wrapper, 'tabindex'), attr(wrapper, 'role')], ['-1', 'main']);
    assert.ok(hasClass(children(wrapper)[0], 'page-inner'));
    for (const [link, id, side] of [[prev, 'shangyige', 'prev'], [next, 'xiayige', 'next']]) {
      assert.deepEqual([attr(link, 'id'), classes(link), attr(link, 'href'), attr(link, 'rel'), attr(link, 'target')],
        [id, ['navigation', `navigation-${side}`], '', 'nofollow', '_self'], page.path);
      assert.deepEqual(classes(children(link)[0]), ['fa', `fa-angle-${side === 'prev' ? 'left' : 'right'}`]);
    }
  }
});

// The menu with its state classes taken out; must be the same on every page.
function menuWithoutState(doc) {
  const menu = menuOf(doc);
  const copy = serialize(menu);
  return copy.replace(/ (current-menu-item|current-post-ancestor|current-menu-ancestor|current-menu-parent|current-post-parent)/g, '');
}

test('the menu lists every volume and lesson in reading order, the same on every page', () => {
  const home = pages.find((p) => p.kind === 'home');
  const menu = menuOf(home.doc);
  assert.equal(attr(menu, 'id'), 'menu-Vellomira');
  const volumes = children(menu);
  assert.equal(volumes.length, 15);
  const ids = new Set();
  let entries = 0;
  volumes.forEach((li, v) => {
    const number = attr(li, 'id').replace('menu-item-', '');
    assert.match(number, /^\d+$/);
    assert.equal(attr(li, 'class'), `menu-item menu-item-type-taxonomy menu-item-object-category menu-item-has-children menu-item-${number}`);
    const [link, sub] = children(li);
    assert.equal(attr(link, 'href'), volumePath(v + 1));
    assert.match(text(link), new RegExp(`^${String(v + 1).padStart(2, '0')}\\S`));
    assert.ok(sub.tagName === 'ul' && hasClass(sub, 'sub-menu'));
    ids.add(number);
    entries++;
    const lessons = children(sub);
    assert.deepEqual(lessons.map((l) => attr(children(l)[0], 'href')), LESSONS_BY_VOLUME[v].map((n) => lessonPath(v + 1, n)));
    for (const lesson of lessons) {
      const id = attr(lesson, 'id').replace('menu-item-', '');
      assert.equal(attr(lesson, 'class'), `menu-item menu-item-type-post_type menu-item-object-post menu-item-${id}`);
      assert.equal(children(lesson).length, 1);
      ids.add(id);
      entries++;
    }
  });
  assert.equal(entries, 284);
  assert.equal(ids.size, 284, 'menu ids are unique');
  for (const a of findAll(menu, (n) => n.tagName === 'a')) {
    assert.equal(attr(a, 'target'), undefined);
    assert.equal(attr(a, 'data-path'), undefined);
  }
  const reference = menuWithoutState(home.doc);
  for (const page of pages) assert.equal(menuWithoutState(page.doc), reference, page.path);
});

test('state classes mark the current lesson and volume only', () => {
  for (const page of pages) {
    const marked = findAll(menuOf(page.doc), (n) => n.tagName === 'li' && classes(n).some((c) => c.startsWith('current-')))
      .map((li) => [attr(children(li)[0], 'href'), attr(li, 'class').replace(/ menu-item-\d+$/, '')]);
    if (page.kind === 'lesson') {
      const v = volumeOf(page.path);
      assert.deepEqual(marked, [
        [volumePath(v), 'menu-item menu-item-type-taxonomy menu-item-object-category current-post-ancestor current-menu-ancestor current-menu-parent current-post-parent menu-item-has-children'],
        [`/${page.path}`, 'menu-item menu-item-type-post_type menu-item-object-post current-menu-item'],
      ], page.path);
    } else if (page.kind === 'volume' || page.kind === 'volumePage') {
      assert.deepEqual(marked, [[volumePath(volumeOf(page.path)), 'menu-item menu-item-type-taxonomy menu-item-object-category current-menu-item menu-item-has-children']], page.path);
    } else {
      assert.deepEqual(marked, [], page.path);
    }
  }
});

function headMeta(doc) {
  const head = headOf(doc);
  const meta = (name) => attr(children(head).find((n) => n.tagName === 'meta' && attr(n, 'name') === name), 'content');
  return { title: text(children(head).find((n) => n.tagName === 'title')), keywords: meta('keywords'), description: meta('description') };
}

function menuTitles(doc) {
  const titles = new Map();
  for (const a of findAll(menuOf(doc), (n) => n.tagName === 'a')) titles.set(attr(a, 'href'), text(a));
  return titles;
}

// The text of a lesson body without markup: one line per block after the heading and update line.
function lessonText(section) {
  return children(section).slice(2).map(text).join('\n');
}

test('titles, keywords, descriptions and headings follow the page kind', () => {
  const titles = menuTitles(pages[0].doc);
  for (const page of pages) {
    const meta = headMeta(page.doc);
    const section = sectionOf(page.doc);
    const h1 = children(section)[0];
    const heading = text(h1);
    const headerLink = find(find(page.doc, (n) => hasClass(n, 'book-header')), (n) => n.tagName === 'a');
    let expected;
    switch (page.kind) {
      case 'home':
        expected = { title: `${siteTitle}   `, keywords: 'Vellomira', description: settings.motto, heading: 'Vellomira', link: '/' };
        break;
      case 'book':
        expected = { title: `Vellomira - ${siteTitle}`, keywords: '', description: '', heading: 'Vellomira', link: '/vellomiratheon' };
        break;
      case 'bookPage': {
        const n = /page\/(\d+)\//.exec(page.path)[1];
        expected = { title: `Vellomira - 第${n}页 - ${siteTitle}`, keywords: '', description: '', heading: 'Vellomira', link: `/vellomiratheon/page/${n}` };
        break;
      }
      case 'volume':
      case 'volumePage': {
        const path = volumePath(volumeOf(page.path));
        const volumeTitle = titles.get(path);
        expected = { title: `${volumeTitle} - ${siteTitle}`, keywords: '', description: '', heading: volumeTitle, link: path };
        break;
      }
      case 'lesson': {
        const path = `/${page.path}`;
        const body = [...lessonText(section)];
        expected = {
          title: `${titles.get(path)} - ${siteTitle}`, keywords: '',
          description: body.slice(0, DESCRIPTION_LENGTH).join(''), heading: titles.get(path), link: path,
        };
        assert.ok(expected.description.includes('\n'), `${page.path}: line breaks kept in the description`);
        break;
      }
    }
    assert.deepEqual({ ...meta, heading, link: attr(headerLink, 'href') }, expected, page.path);
    assert.equal(text(headerLink), heading, page.path);
  }
});

const UPPER_ENCODED = /^(?:[A-Za-z0-9\-._~]|%[0-9A-F]{2})+$/;
const LOWER_ENCODED = /^(?:[A-Za-z0-9\-._~]|%[0-9a-f]{2})+$/;

test('page headings use the plain id with an upper-case anchor, day sections the lower-case encoding', () => {
  const dayCounts = {};
  for (const page of pages) {
    const section = sectionOf(page.doc);
    const h1 = children(section)[0];
    const anchor = children(h1).at(-1);
    assert.equal(attr(h1, 'id'), text(h1), page.path);
    assert.equal(attr(anchor, 'class'), 'anchorjs-link ');
    assert.equal(attr(anchor, 'data-anchorjs-icon'), '');
    const href = attr(anchor, 'href');
    assert.match(href.slice(1), UPPER_ENCODED, page.path);
    assert.equal(decodeURIComponent(href.slice(1)), attr(h1, 'id'), page.path);

    const h2s = findAll(section, (n) => n.tagName === 'h2');
    if (page.kind === 'lesson') dayCounts[h2s.length] = (dayCounts[h2s.length] ?? 0) + 1;
    const ids = new Set();
    for (const h2 of h2s) {
      const id = attr(h2, 'id');
      assert.match(id, LOWER_ENCODED, page.path);
      assert.equal(decodeURIComponent(id), text(h2), page.path);
      const link = children(h2).at(-1);
      assert.deepEqual([attr(link, 'class'), attr(link, 'href'), attr(link, 'data-anchorjs-icon')], ['anchorjs-link ', `#${id}`, '']);
      ids.add(id);
    }
    assert.equal(ids.size, h2s.length, `${page.path}: day section ids are unique`);
  }
  assert.deepEqual(dayCounts, { 0: 2, 7: 266, 8: 1 });
});

test('lesson bodies hold only paragraphs and day sections with the colour marks', () => {
  const colours = ['has-vivid-cyan-blue-color', 'has-vivid-red-color', 'has-vivid-purple-color', 'has-pale-cyan-blue-color'];
  const total = Object.fromEntries(colours.map((c) => [c, 0]));
  const elementClasses = new Set();
  for (const page of ofKind('lesson')) {
    const blocks = children(sectionOf(page.doc)).slice(2);
    const seen = new Set();
    for (const block of blocks) {
      assert.ok(['p', 'h2'].includes(block.tagName), `${page.path}: ${block.tagName}`);
      for (const inner of findAll(block, () => true)) assert.equal(inner.tagName, 'a', page.path);
      if (block.tagName !== 'p' || !attr(block, 'class')) continue;
      const list = classes(block);
      const colour = list.filter((c) => colours.includes(c));
      assert.equal(colour.length, 1, page.path);
      assert.ok(list.includes('has-text-color') && list.includes('has-link-color'), page.path);
      const element = list.filter((c) => /^wp-elements-[0-9a-f]{32}$/.test(c));
      assert.equal(element.length, 1, page.path);
      assert.equal(list.length, 4, page.path);
      elementClasses.add(element[0]);
      total[colour[0]]++;
      seen.add(colour[0]);
    }
    assert.ok(seen.has('has-vivid-purple-color'), `${page.path}: closing discussion`);
    if (blocks.some((b) => b.tagName === 'h2')) {
      assert.ok(seen.has('has-vivid-cyan-blue-color') && seen.has('has-vivid-red-color'), page.path);
    }
  }
  assert.equal(total['has-pale-cyan-blue-color'], 2);
  const marked = Object.values(total).reduce((a, b) => a + b, 0);
  assert.equal(elementClasses.size, marked, 'element classes are unique');
});

test('content links carry target _self, publisher links _blank, anchors none', () => {
  for (const page of pages) {
    const section = sectionOf(page.doc);
    const update = children(section)[1];
    const span = children(update)[0];
    assert.ok(hasClass(span, 'sa-last-update-time'), page.path);
    const stamp = page.kind === 'home' || page.kind === 'lesson' ? /^最后更新于：\d{4}年\d\d月\d\d日 \d\d:\d\d:\d\d $/ : /^最后更新于：\d{4}-\d\d-\d\d \d\d:\d\d:\d\d $/;
    const app = children(span).at(-1);
    assert.match(text(span).slice(0, -text(app).length), stamp, page.path);
    assert.deepEqual([attr(app, 'id'), attr(app, 'class'), attr(app, 'target'), attr(app, 'href'), text(app)],
      ['app', 'gitbook-link', '_blank', settings.publisherUrl, '安装APP不迷路']);
    for (const a of findAll(section, (n) => n.tagName === 'a')) {
      if (hasClass(a, 'anchorjs-link')) assert.equal(attr(a, 'target'), undefined, page.path);
      else if (attr(a, 'id') === 'app') continue;
      else if (hasClass(a, 'page-numbers')) continue;
      else assert.equal(attr(a, 'target'), '_self', `${page.path}: ${attr(a, 'href')}`);
    }
    const blank = findAll(page.doc, (n) => n.tagName === 'a' && attr(n, 'target') === '_blank');
    assert.equal(blank.length, 2, page.path);
  }
});

test('home and listing pages link the volumes and lessons', () => {
  const titles = menuTitles(pages[0].doc);
  const volumeLinks = LESSONS_BY_VOLUME.map((_, v) => volumePath(v + 1));
  const home = children(sectionOf(ofKind('home')[0].doc)).slice(2);
  // The volumes, then the dictionaries' credits.
  assert.deepEqual(home.map((p) => [p.tagName, attr(children(p)[0], 'href'), text(p)]),
    [...volumeLinks.map((l) => ['p', l, titles.get(l)]), ['p', '/lookup/credits.html', '词典数据来源与许可']]);
  for (const page of [...ofKind('book'), ...ofKind('bookPage')]) {
    const [empty, list, nav] = children(sectionOf(page.doc)).slice(2);
    assert.equal(empty.tagName === 'p' && empty.childNodes.length, 0, page.path);
    assert.deepEqual(children(list).map((li) => [classes(li).join(' '), attr(children(li)[0], 'href')]), volumeLinks.map((l) => ['catli', l]));
    assert.deepEqual([classes(nav), attr(nav, 'style')], [['posts-nav', 'clearfix'], 'display:none;']);
  }
  for (const page of [...ofKind('volume'), ...ofKind('volumePage')]) {
    const v = volumeOf(page.path);
    const [empty, list, nav] = children(sectionOf(page.doc)).slice(2);
    assert.equal(empty.childNodes.length, 0);
    assert.deepEqual(children(list).map((li) => { const a = children(li)[0]; return [classes(li).join(' '), attr(a, 'href'), attr(a, 'title'), text(a)]; }),
      LESSONS_BY_VOLUME[v - 1].map((n) => { const p = lessonPath(v, n); return ['catli', p, titles.get(p), titles.get(p)]; }), page.path);
    assert.deepEqual([classes(nav), attr(nav, 'style'), nav.childNodes.length], [['posts-nav', 'clearfix'], 'display:none;', 0]);
  }
});

function paginationOf(path) {
  const page = pages.find((p) => p.path === path);
  const nav = find(sectionOf(page.doc), (n) => hasClass(n, 'posts-nav'));
  return children(nav).map((n) => {
    const kind = n.tagName === 'span' ? (hasClass(n, 'current') ? `current${attr(n, 'aria-current') === 'page' ? '' : '?'}` : 'dots') : classes(n)[0];
    return `${kind}:${text(n)}${n.tagName === 'a' ? `@${attr(n, 'href')}` : ''}`;
  });
}

test('the hidden page-number blocks of the book listing', () => {
  const link = (n) => (n === 1 ? '/vellomiratheon/' : `/vellomiratheon/page/${n}`);
  const number = (n) => `page-numbers:${n}@${link(n)}`;
  assert.deepEqual(paginationOf('vellomiratheon/page/5/index.html'), [
    `prev:@${link(4)}`, number(1), number(2), number(3), number(4), 'current:5', number(6), number(7), number(8), number(9),
    'dots:…', number(14), `next:>@${link(6)}`,
  ]);
  assert.deepEqual(paginationOf('vellomiratheon/page/14/index.html'), [
    `prev:@${link(13)}`, number(1), 'dots:…', number(10), number(11), number(12), number(13), 'current:14',
  ]);
  assert.deepEqual(paginationOf('vellomiratheon/index.html'), [
    'current:1', number(2), number(3), number(4), number(5), 'dots:…', number(14), `next:>@${link(2)}`,
  ]);
});

test('volume pagination pages are byte-identical to their volume index pages', () => {
  for (const page of ofKind('volumePage')) {
    const index = pages.find((p) => p.path === page.path.replace('page/1/', ''));
    assert.ok(index.bytes === page.bytes, page.path);
  }
});

test('no element carries a data-pagefind attribute', () => {
  for (const page of pages) {
    const marked = findAll(page.doc, (n) => n.attrs.some((a) => a.name.startsWith('data-pagefind-')));
    assert.equal(marked.length, 0, page.path);
  }
});

test('the elements the page scripts look up by id occur once on every page', () => {
  const wanted = ['shangyige', 'xiayige', 'app', 'trigger-search', 'search-overlay', 'close-search-btn', 'search', 'search-container', 'book-search-input'];
  for (const page of pages) {
    const counts = new Map();
    for (const n of findAll(page.doc, (e) => attr(e, 'id') !== undefined)) counts.set(attr(n, 'id'), (counts.get(attr(n, 'id')) ?? 0) + 1);
    assert.deepEqual(wanted.map((id) => counts.get(id)), wanted.map(() => 1), page.path);
  }
});
