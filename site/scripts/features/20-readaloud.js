// Read-aloud: sends the page text to the speech service and plays the answer
// through one audio element; a press while playing stops, the next replays.
// When both remote endpoints fail, the reader's own voice answers without any network:
// it is sent the text as tone-numbered pinyin read by the page's reading engine (so it
// speaks Mandarin with the course's classical readings), with the token the reader
// hands its own pages at start, sentence group by sentence group, so that a whole
// lesson starts playing as soon as its first sentences are spoken.
(function () {
  'use strict';

  // Endpoint addresses and token are site settings, written in by the site build.
  var API_ENDPOINTS = /*@setting speech.endpoints*/null;
  var LOCAL_ENDPOINT = /*@setting speech.localEndpoint*/null;
  var API_CONFIG = {
    token: /*@setting speech.token*/null,
    payload: {
      model: 'tts-1',
      voice: 'zh-CN-YunjianNeural',
      style: 'narration-relaxed',
      role: 'YoungAdultFemale',
      styleDegree: 1.5,
      speed: 1,
      pitch: 0.95,
      cleaning_options: {
        remove_markdown: true,
        remove_emoji: true,
        remove_urls: true,
        remove_line_breaks: false
      }
    }
  };
  // Empty 8 kHz WAV, played inside the click so that the later playback is allowed (the
  // reader's web view lets an element play after an await only once a press has played
  // it); also the audio of a group with nothing Mandarin to say.
  var SILENT_WAV = 'data:audio/wav;base64,UklGRigAAABXQVZFZm10IBIAAAABAAEAQB8AAEAfAAABAAgAAABmYWN0BAAAAAAAAABkYXRhAAAAAA==';
  var BUTTON_LABEL = '语音播报';
  var MIN_TEXT_LENGTH = 5;
  var MEDIA_ERR_DECODE = 3;
  var MEDIA_ERR_SRC_NOT_SUPPORTED = 4;
  // The first group is short so that playback starts at once; the later ones are
  // spoken while the earlier ones play.
  var FIRST_SEGMENT_CHARS = 80;
  // About twenty seconds of speech: the window's media player refuses clips of a minute
  // or more (3 MB of WAV) now and then on a busy machine, and again when retried.
  var SEGMENT_CHARS = 120;
  // How often a clip the web view failed to load is loaded again, and the pause before
  // the first such try (longer before each next one).
  var MAX_RELOADS = 2;
  var RELOAD_PAUSE_MS = 250;
  var SENTENCE_END = /[^。！？；!?;\n]*[。！？；!?;\n]+|[^。！？；!?;\n]+$/g;

  var audio = null;
  var isLoading = false;
  var isPlaying = false;
  // Loading the next group of audio that is already being read out: the spinner shows,
  // but to the learner the reading is still going on, so a press stops it.
  var isContinuing = false;
  var $btnIcon = null;
  // Local voice audio of this page: [{ text, promise, url }], played in order from
  // `segmentIndex`; null while the audio (if any) came from the remote service.
  var segments = null;
  var segmentIndex = 0;

  function jq() {
    return window.jQuery;
  }

  // The state word next to the icon is for the eye only: a screen reader hears the same
  // name throughout and the state as pressed or not, so nothing it would announce
  // changes while the audio plays (a pressed state holds across the groups).
  function updateBtnText(link, text) {
    var word = link.querySelector('.readaloud-state');
    if (!word) {
      for (var i = link.childNodes.length - 1; i >= 0; i--) {
        if (link.childNodes[i].nodeType === 3) link.removeChild(link.childNodes[i]);
      }
      word = document.createElement('span');
      word.className = 'readaloud-state';
      word.setAttribute('aria-hidden', 'true');
      link.appendChild(word);
    }
    if (word.textContent !== text) word.textContent = text;
  }

  function updateButtonState() {
    // The page's other work (prefetching the neighbouring pages) stands aside meanwhile.
    if (isLoading || isPlaying) document.documentElement.setAttribute('data-reading-aloud', '');
    else document.documentElement.removeAttribute('data-reading-aloud');
    var $ = jq();
    // A toolbar re-render replaces the button, so a cached icon may have left the page.
    if (!$btnIcon || !$btnIcon.length || !document.documentElement.contains($btnIcon[0])) {
      $btnIcon = $('a[aria-label="' + BUTTON_LABEL + '"]').first().find('i').first();
    }
    if (!$btnIcon.length) return;

    var icon = 'fa-volume-up';
    var text = '';
    if (isLoading) {
      icon = 'fa-spinner fa-spin';
      text = ' 合成中';
    } else if (isPlaying) {
      icon = 'fa-stop';
      text = ' 停止';
    }
    $btnIcon.removeClass('fa-volume-up fa-stop fa-spinner fa-spin').addClass(icon);
    var link = $btnIcon[0].parentNode;
    if (!link) return;
    updateBtnText(link, text);
    var pressed = isLoading || isPlaying ? 'true' : 'false';
    if (link.getAttribute('aria-pressed') !== pressed) link.setAttribute('aria-pressed', pressed);
  }

  // ---- the sentence group being spoken, highlighted and kept in view ----
  var HIGHLIGHT = 'vellomira-reading';
  // Not read: the last-update line, ruby readings, and the page's own controls among the
  // text (a study bar's buttons), which mark themselves so.
  var NOT_READ = 'rt, .sa-last-update-time, [data-readaloud-skip]';
  // Each press that starts a reading from the top is one run; every group heard to its end
  // is told to the page (`vellomira:read-aloud-heard`, with the run and the group's text
  // ranges), so that what was read aloud can count where it matters (a day's 朗读).
  var run = 0;
  // The groups of the text being read, [{ text, start }] (offsets into the trimmed
  // text), and how much whitespace the page text had before it.
  var spokenGroups = null;
  var spokenLead = 0;
  var shownGroup = -1;
  var markedBlocks = [];

  // The section's text nodes in reading order, as the spoken text was taken from them.
  function textNodes() {
    var section = document.querySelector('.markdown-section');
    var out = [];
    if (!section) return out;
    var walker = document.createTreeWalker(section, NodeFilter.SHOW_TEXT, {
      acceptNode: function (node) {
        return node.parentNode.closest(NOT_READ) ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT;
      }
    });
    for (var node = walker.nextNode(); node; node = walker.nextNode()) out.push(node);
    return out;
  }

  // The ranges over the characters from `start` to `end` of the spoken text, one per
  // text node: text that is not read (the last-update line between the title and the
  // first paragraph, ruby readings) stays out of the highlight.
  function rangesOf(start, end) {
    var nodes = textNodes();
    var ranges = [];
    var at = -spokenLead;
    for (var i = 0; i < nodes.length && at < end; i++) {
      var value = nodes[i].nodeValue;
      var from = Math.max(0, start - at);
      var to = Math.min(value.length, end - at);
      if (to > from && value.slice(from, to).trim() !== '') {
        var range = document.createRange();
        range.setStart(nodes[i], from);
        range.setEnd(nodes[i], to);
        ranges.push(range);
      }
      at += value.length;
    }
    return ranges;
  }

  function intersectsAny(ranges, node) {
    for (var i = 0; i < ranges.length; i++) {
      if (ranges[i].intersectsNode(node)) return true;
    }
    return false;
  }

  function clearSpoken() {
    shownGroup = -1;
    if (window.CSS && CSS.highlights) CSS.highlights.delete(HIGHLIGHT);
    markedBlocks.forEach(function (block) {
      block.classList.remove('readaloud-current');
    });
    markedBlocks = [];
  }

  function heard(index) {
    var group = spokenGroups && spokenGroups[index];
    if (!group) return;
    document.dispatchEvent(new CustomEvent('vellomira:read-aloud-heard', {
      detail: { run: run, ranges: rangesOf(group.start, group.start + group.text.trimEnd().length) }
    }));
  }

  function showGroup(index) {
    if (!spokenGroups || index === shownGroup || !spokenGroups[index]) return;
    var group = spokenGroups[index];
    var ranges = rangesOf(group.start, group.start + group.text.trimEnd().length);
    // Moving on: the groups before this one have been heard (the remote voice may pass
    // more than one between two time updates).
    for (var before = Math.max(shownGroup, 0); shownGroup >= 0 && before < index; before++) heard(before);
    clearSpoken();
    shownGroup = index;
    if (!ranges.length) return;
    if (window.CSS && CSS.highlights && typeof window.Highlight === 'function') {
      var highlight = new window.Highlight();
      ranges.forEach(function (range) {
        highlight.add(range);
      });
      CSS.highlights.set(HIGHLIGHT, highlight);
    } else {
      // Without highlights of text ranges: the paragraphs the group stands in.
      var section = document.querySelector('.markdown-section');
      var blocks = section ? section.querySelectorAll('h1, h2, h3, p, li') : [];
      for (var i = 0; i < blocks.length; i++) {
        if (intersectsAny(ranges, blocks[i])) {
          blocks[i].classList.add('readaloud-current');
          markedBlocks.push(blocks[i]);
        }
      }
    }
    // Kept in view: scrolled to when it starts off screen.
    var rect = ranges[0].getBoundingClientRect();
    var first = ranges[0].startContainer.parentElement;
    if (first && (rect.top < 0 || rect.top > window.innerHeight - 40)) first.scrollIntoView({ block: 'center' });
  }

  // The remote voice gives no timing: its place is taken as the share of the audio
  // played over the share of the text, group by group.
  function followRemoteAudio() {
    if (segments || !spokenGroups || !isPlaying || !(audio.duration > 0) || !isFinite(audio.duration)) return;
    var last = spokenGroups[spokenGroups.length - 1];
    var total = last.start + last.text.length;
    var at = (audio.currentTime / audio.duration) * total;
    var index = 0;
    while (index + 1 < spokenGroups.length && spokenGroups[index + 1].start <= at) index++;
    showGroup(index);
  }

  function resetPlayer() {
    isContinuing = false;
    clearSpoken();
    if (audio) {
      audio.pause();
      audio.currentTime = 0;
    }
    isLoading = false;
    isPlaying = false;
    updateButtonState();
  }

  function initAudio() {
    if (audio) return;
    audio = new Audio();
    audio.autoplay = true;
    audio.preload = 'auto';
    audio.addEventListener('ended', function () {
      // Played through: should it fail to load on a later reading, it may be loaded again.
      if (segments && segments[segmentIndex] && audio.src === segments[segmentIndex].url) segments[segmentIndex].reloads = 0;
      if (isPlaying && playNextSegment()) return;
      // The end of the whole reading: the rest of it has been heard.
      if (isPlaying && spokenGroups) {
        for (var rest = Math.max(shownGroup, 0); rest < spokenGroups.length; rest++) heard(rest);
      }
      isPlaying = false;
      clearSpoken();
      updateButtonState();
    });
    audio.addEventListener('timeupdate', followRemoteAudio);
    audio.addEventListener('error', function () {
      // Reported late, for a source already replaced: the new one is loading.
      if (!audio.error) return;
      var code = audio.error.code;
      console.error('Audio Error Code:', code);
      if (audio.src === SILENT_WAV) return;
      if (reloadSegment()) return;
      resetPlayer();
      // Audio the element cannot decode would fail the same way on every replay:
      // drop it, so that the next press asks the service again.
      if (code === MEDIA_ERR_DECODE || code === MEDIA_ERR_SRC_NOT_SUPPORTED) {
        segments = null;
        audio.removeAttribute('src');
        audio.load();
      }
    });
  }

  // The reader's own voice answers well-formed WAV, yet the web view now and then fails to
  // load one of its clips (seen with clips of a minute or more on a busy machine). Such a
  // group is loaded again, after a short pause, from a fresh address of the same audio, up
  // to MAX_RELOADS times before the reading gives up: a clip that truly cannot be played
  // keeps failing and then stops it. True when the failure is handled.
  function reloadSegment() {
    var segment = segments && segments[segmentIndex];
    if (!segment || !segment.blob || audio.src !== segment.url || !(isLoading || isPlaying)) return false;
    // The engine reports one failure twice (a refused play and an error): one reload.
    if (segment.reloadPending) return true;
    if ((segment.reloads || 0) >= MAX_RELOADS) return false;
    segment.reloads = (segment.reloads || 0) + 1;
    segment.reloadPending = true;
    var own = segments;
    var index = segmentIndex;
    var failed = segment.url;
    var press = run;
    setTimeout(function () {
      segment.reloadPending = false;
      // Stopped, pressed again or moved on meanwhile: nothing to load again.
      if (segments !== own || segmentIndex !== index || run !== press || audio.src !== failed || !(isLoading || isPlaying)) return;
      URL.revokeObjectURL(failed);
      segment.url = URL.createObjectURL(segment.blob);
      playSegment(index, segment.url);
    }, RELOAD_PAUSE_MS * segment.reloads);
    return true;
  }

  // Playback has begun: the remote voice's first group is highlighted at once, not at
  // the audio's first time update, which may come only once it has moved past it.
  function started() {
    isContinuing = false;
    isLoading = false;
    isPlaying = true;
    updateButtonState();
    followRemoteAudio();
    // The next group is read and spoken while this one plays; begun only now, so that
    // reading it into pinyin does not hold up the start of this one.
    if (segments && segmentIndex + 1 < segments.length) segmentAudio(segments[segmentIndex + 1]).catch(function () {});
  }

  function triggerPlay() {
    isLoading = true;
    updateButtonState();
    var source = audio.src;
    var played = audio.play();
    if (played && typeof played.then === 'function') {
      played.then(started, function (err) {
        console.error('播放被阻止或失败:', err);
        // A source since replaced (a clip loaded again) is no longer what plays. The web
        // view may reject the play before it reports the failed load: the clip is then
        // loaded again from here.
        if (audio.src !== source || audio.src === SILENT_WAV) return;
        if (!reloadSegment()) resetPlayer();
      });
    } else {
      started();
    }
  }

  function getPageContent() {
    var $ = jq();
    var $section = $('.markdown-section');
    if (!$section.length) return document.body.innerText;
    var $copy = $section.clone();
    // Readings shown as ruby are not read: each character once.
    $copy.find(NOT_READ).remove();
    return $copy.text();
  }

  // The local voice's token of this run, handed to the reader's own pages only.
  function localToken() {
    return typeof window.__vellomiraVoiceToken === 'string' ? window.__vellomiraVoiceToken : null;
  }

  // One speech request; resolves with the audio as a blob of the given type.
  function requestSpeech(url, text, type, token) {
    var body = JSON.parse(JSON.stringify(API_CONFIG.payload));
    body.input = text;
    return fetch(url, {
      method: 'POST',
      headers: {
        'Authorization': 'Bearer ' + (token || API_CONFIG.token),
        'Content-Type': 'application/json'
      },
      body: JSON.stringify(body)
    }).then(function (response) {
      if (response.status < 200 || response.status > 299) {
        throw new Error('Status ' + response.status);
      }
      return response.arrayBuffer();
    }).then(function (data) {
      return new Blob([data], { type: type });
    });
  }

  function serviceUnavailable() {
    alert('语音服务暂时不可用，请稍后再试。');
    resetPlayer();
  }

  function executeTTSFetch(text, i) {
    if (i === API_ENDPOINTS.length && LOCAL_ENDPOINT && localToken()) {
      speakLocally(text);
      return;
    }
    if (i >= API_ENDPOINTS.length) {
      serviceUnavailable();
      return;
    }
    var url = API_ENDPOINTS[i];
    requestSpeech(url, text, 'audio/mpeg').then(function (blob) {
      if (!isLoading) return;
      segments = null;
      audio.src = URL.createObjectURL(blob);
      audio.load();
      triggerPlay();
    }).catch(function (err) {
      console.warn('接口 ' + url + ' 失败:', err);
      executeTTSFetch(text, i + 1);
    });
  }

  // The page's one reading engine (50-pinyin.js), loaded once.
  var readingsLoad = null;
  function readings() {
    if (!readingsLoad) {
      readingsLoad = window.vellomiraReadings ? window.vellomiraReadings.load() : Promise.reject(new Error('no reading engine'));
      readingsLoad.catch(function () {
        readingsLoad = null;
      });
    }
    return readingsLoad;
  }

  // Sentence groups: whole sentences, the first group short; [{ text, start }] with
  // where each starts in `text`.
  function splitIntoSegments(text) {
    var sentences = text.match(SENTENCE_END) || [text];
    var groups = [];
    var current = '';
    var start = 0;
    var at = 0;
    sentences.forEach(function (sentence) {
      var limit = groups.length === 0 ? FIRST_SEGMENT_CHARS : SEGMENT_CHARS;
      if (current && current.length + sentence.length > limit) {
        groups.push({ text: current, start: start });
        current = '';
        start = at;
      }
      current += sentence;
      at += sentence.length;
    });
    if (current) groups.push({ text: current, start: start });
    return groups.filter(function (group) {
      return group.text.trim() !== '';
    });
  }

  // The pinyin the local voice is sent for one group, read once (again after a failure).
  function groupPinyin(group) {
    if (!group.pinyin) {
      group.pinyin = readings().then(function (engine) {
        return engine.speechPinyin(group.text);
      });
      group.pinyin.catch(function () {
        group.pinyin = null;
      });
    }
    return group.pinyin;
  }

  // Asks the local voice for one group, in pinyin, once; later calls share the answer.
  function segmentAudio(segment) {
    if (!segment.promise) {
      segment.promise = groupPinyin(segment.group).then(function (pinyin) {
        if (!pinyin) return SILENT_WAV;  // nothing Mandarin to say in this group
        return requestSpeech(LOCAL_ENDPOINT, pinyin, 'audio/wav', localToken()).then(function (blob) {
          segment.blob = blob;
          return URL.createObjectURL(blob);
        });
      }).then(function (url) {
        segment.url = url;
        return segment.url;
      });
    }
    // Its address now: a clip loaded again has a fresh one.
    return segment.promise.then(function () { return segment.url; });
  }

  function playSegment(index, url) {
    segmentIndex = index;
    showGroup(index);
    // Setting the source starts its load; a second load at once only tears that one down.
    audio.src = url;
    triggerPlay();
  }

  function speakLocally(text) {
    var own = spokenGroups.map(function (group) {
      return { group: group, promise: null, url: null };
    });
    segments = own;
    segmentAudio(own[0]).then(function (url) {
      if (!isLoading || segments !== own) return;
      playSegment(0, url);
    }).catch(function (err) {
      console.warn('接口 ' + LOCAL_ENDPOINT + ' 失败:', err);
      if (segments === own) segments = null;
      serviceUnavailable();
    });
  }

  // At the end of a local voice group, goes on with the next one; false when there
  // is none, so the end is handled as the end of the whole audio.
  function playNextSegment() {
    if (!segments || audio.src !== segments[segmentIndex].url || segmentIndex + 1 >= segments.length) return false;
    var own = segments;
    var next = segmentIndex + 1;
    isPlaying = false;
    isLoading = true;
    isContinuing = true;
    updateButtonState();
    segmentAudio(own[next]).then(function (url) {
      // Stopped meanwhile (and perhaps started again from the first group): dropped.
      if (!isContinuing || segments !== own) return;
      playSegment(next, url);
    }).catch(function (err) {
      console.warn('接口 ' + LOCAL_ENDPOINT + ' 失败:', err);
      if (segments === own) resetPlayer();
    });
    return true;
  }

  function handleTTS(e) {
    if (e && typeof e.preventDefault === 'function') e.preventDefault();
    initAudio();
    if (isLoading && !isContinuing) return;
    if (isPlaying || isContinuing) {
      resetPlayer();
      return;
    }
    stopAlong();
    run += 1;
    var src = audio.src;
    if (src && src !== SILENT_WAV && src.indexOf('data:') !== 0) {
      // A replay of the local voice starts again from its first group, highlighted; each
      // group has its reloads again should the web view fail it.
      if (segments && segments[0].url) {
        segments.forEach(function (segment) { segment.reloads = 0; });
        playSegment(0, segments[0].url);
      }
      else triggerPlay();
      return;
    }

    var raw = getPageContent() || '';
    var text = raw.trim();
    spokenLead = raw.length - raw.replace(/^\s+/, '').length;
    spokenGroups = splitIntoSegments(text);
    if (!text || text.length < MIN_TEXT_LENGTH) {
      alert('正文内容太少，无法播报。');
      return;
    }

    // Already loaded when the pointer came onto the speaker (see getReady).
    if (audio.src !== SILENT_WAV) audio.src = SILENT_WAV;
    var warmUp = audio.play();
    if (warmUp && typeof warmUp.catch === 'function') {
      warmUp.catch(function () {
        console.log('预热静音忽略');
      });
    }

    isLoading = true;
    updateButtonState();
    // The local voice's first group is read into pinyin while the remote service is
    // asked (loading the reading engine takes a while): should the service fail, only
    // the synthesis is left.
    if (LOCAL_ENDPOINT && localToken()) groupPinyin(spokenGroups[0]).catch(function () {});
    executeTTSFetch(text, 0);
  }

  // The pointer on the speaker (or the keyboard's focus) tells a press may come. Made
  // ready meanwhile, as each takes longer than the rest of a press: the audio element's
  // media pipeline (its first source costs the most), with the silent clip; and the
  // reading engine the local voice needs, loaded and run once. In a task of its own, so
  // that a press arriving with the pointer is handled first and this then stands aside.
  // The reading engine is also made ready when the page is idle after its load; the media
  // pipeline is not, as every page kept in the web view's memory would hold one.
  var readied = false;
  function readyEngine() {
    if (!LOCAL_ENDPOINT || !localToken()) return;
    readings().then(function (engine) {
      engine.speechPinyin('读');
    }, function () {
      readied = false;
    });
  }
  function getReady(e) {
    var target = e.target;
    if (readied || !target || typeof target.closest !== 'function' || !target.closest('a[aria-label="' + BUTTON_LABEL + '"]')) return;
    readied = true;
    setTimeout(function () {
      if (isLoading || isPlaying) return;
      initAudio();
      if (!audio.src) {
        audio.src = SILENT_WAV;
        audio.load();
      }
      readyEngine();
    }, 0);
  }
  document.addEventListener('pointerover', getReady);
  document.addEventListener('focusin', getReady);
  whenPageIdle(readyEngine);

  // ---- one sentence at a time, for reading along (跟读, 接读) ----
  // The same voices as the reading of the page (the remote service, else the reader's own),
  // asked for one sentence and played on an element of its own, so that the caller knows
  // when the sentence ends and how long it took. Once the remote service has failed, the
  // rest of the session goes to the reader's own voice at once rather than waiting on it
  // again for each sentence.
  var alongAudio = null;
  var alongPending = null;   // the sentence playing: { fail(error) }
  var remoteFailed = false;

  function stopAlong() {
    if (alongPending) alongPending.fail(new Error('stopped'));
    if (alongAudio) alongAudio.pause();
  }

  // A blob URL of the sentence spoken (the silent clip when there is nothing to say).
  function sentenceAudio(text) {
    function own() {
      if (!LOCAL_ENDPOINT || !localToken()) return Promise.reject(new Error('语音服务暂时不可用，请稍后再试。'));
      return readings().then(function (engine) {
        return engine.speechPinyin(text);
      }).then(function (pinyin) {
        return pinyin ? requestSpeech(LOCAL_ENDPOINT, pinyin, 'audio/wav', localToken()) : null;
      });
    }
    function remote(i) {
      if (remoteFailed || !API_ENDPOINTS || i >= API_ENDPOINTS.length) {
        remoteFailed = true;
        return own();
      }
      return requestSpeech(API_ENDPOINTS[i], text, 'audio/mpeg').catch(function () {
        return remote(i + 1);
      });
    }
    return remote(0).then(function (blob) {
      return blob ? URL.createObjectURL(blob) : SILENT_WAV;
    });
  }

  // Plays one sentence's audio; resolves with its length in seconds once it has ended.
  function playSentence(url) {
    return new Promise(function (resolve, reject) {
      var element = alongAudio;
      function finish(settle, value) {
        element.onended = element.onerror = null;
        alongPending = null;
        settle(value);
      }
      stopAlong();
      alongPending = { fail: function (error) { finish(reject, error); } };
      element.onended = function () {
        finish(resolve, { seconds: isFinite(element.duration) && element.duration > 0 ? element.duration : 0 });
      };
      element.onerror = function () {
        finish(reject, new Error('语音无法播放'));
      };
      element.src = url;
      element.load();
      var played = element.play();
      if (played && typeof played.catch === 'function') {
        played.catch(function (error) {
          if (alongPending && element.src === url) alongPending.fail(error);
        });
      }
    });
  }

  window.vellomiraVoice = {
    // Called inside the press that starts a session: the element may then play later,
    // after awaits. The reading of the page stops: one voice at a time.
    prepare: function () {
      if (isLoading || isPlaying || isContinuing) resetPlayer();
      if (!alongAudio) alongAudio = new Audio();
      alongAudio.src = SILENT_WAV;
      var warm = alongAudio.play();
      if (warm && typeof warm.catch === 'function') warm.catch(function () {});
    },
    audio: sentenceAudio,
    play: playSentence,
    stop: stopAlong
  };

  // ---- one voice at a time ----
  // With a screen reader running (the reader's window tells its pages so, from the
  // desktop's accessibility bus), read-aloud gives way whenever the learner turns to the
  // screen reader: focus moving off the speaker (Tab, a dialog or the search opening), any
  // key press other than the speaker's own Enter or Space (Control is the usual "hush"),
  // and the reading caret moving in the text (the screen reader's browse mode, whose own
  // keys the page never sees). It stops as a second press would, rather than pausing:
  // the speaker's pressed state then always tells whether audio plays, and nothing starts
  // again behind the screen reader's back. Without a screen reader nothing changes.
  function screenReaderRuns() {
    return window.__vellomiraScreenReader === true;
  }

  function isSpeaker(node) {
    return !!(node && typeof node.closest === 'function' && node.closest('a[aria-label="' + BUTTON_LABEL + '"]'));
  }

  function giveWay() {
    if (screenReaderRuns() && (isLoading || isPlaying)) resetPlayer();
  }

  document.addEventListener('focusin', function (e) {
    if (!isSpeaker(e.target)) giveWay();
  }, true);
  document.addEventListener('keydown', function (e) {
    if (isSpeaker(e.target) && (e.key === 'Enter' || e.key === ' ')) return;
    giveWay();
  }, true);
  document.addEventListener('selectionchange', function () {
    var selection = document.getSelection();
    var node = selection && selection.focusNode;
    var element = node && (node.nodeType === 1 ? node : node.parentElement);
    if (element && element.closest('.markdown-section')) giveWay();
  });

  var queue = window.gitbook = window.gitbook || [];
  queue.push(function () {
    var gitbook = window.gitbook;
    if (!gitbook || !gitbook.toolbar || typeof gitbook.toolbar.createButton !== 'function') return;
    gitbook.toolbar.createButton({
      icon: 'fa fa-volume-up',
      label: BUTTON_LABEL,
      text: '',
      position: 'left',
      onClick: handleTTS,
      pressed: function () {
        return isLoading || isPlaying;
      }
    });
  });
})();
