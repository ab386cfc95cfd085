// The page's side of the game: the canvas, the sound, the events. The game
// (web_frontend.cpp, page.cpp) calls kelvanoPage; the event handlers call
// the game's exported functions while it sleeps.
var kelvanoPage = (function () {
  'use strict';
  const $ = (id) => document.getElementById(id);
  const stage = $('stage'), canvas = $('screen'), context = canvas.getContext('2d', { alpha: false });
  const statusLine = $('status'), after = $('after'), again = $('again'), download = $('download');
  const muteButton = $('mute'), fullscreenButton = $('fullscreen'), opener = $('open'), touchKeys = $('touch');
  const debrief = $('debrief'), resultLine = $('result-line'), result = $('result'), copy = $('copy');
  const debriefText = $('debrief-text'), debriefNarrow = $('debrief-narrow'), toDebrief = $('to-debrief');
  const keyRow = $('keys'), intro = $('intro'), said = $('said');
  const replayControls = $('replay'), pauseButton = $('pause'), slowerButton = $('slower'), fasterButton = $('faster');
  const speedShown = $('speed');
  const query = new URLSearchParams(location.search);
  const keepTrace = query.get('debug') === 'trace';
  if (keepTrace) {
    window.kelvanoTrace = [];
    window.kelvanoTranscript = [];
  }
  // The game reads the page's address as its one argument (on a board's
  // page, with the board's today when it names no day).
  Module.arguments = [kelvanoBoard.address(location.search)];
  // The WebAssembly is inline as kelvanoWasm, gzip-compressed in base64
  // (inline_page.cmake): unpacked here, it starts the game, once a ghost to
  // race, if the address names one, has been fetched.
  Module.instantiateWasm = (imports, receive) => {
    const packed = Uint8Array.from(atob(kelvanoWasm), (c) => c.charCodeAt(0));
    new Response(new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip')))
      .arrayBuffer()
      .then((binary) => Promise.all([WebAssembly.instantiate(binary, imports), kelvanoBoard.ghostFetched()]))
      .then(([result]) => receive(result.instance), (e) => status('cannot start the game: ' + e.message));
    return {};
  };
  let ready = false;
  Module.onRuntimeInitialized = () => {
    ready = true;
    kelvanoBoard.ready();
  };

  // The game's exported functions, called directly: while the game sleeps
  // Emscripten's ccall would take any call for an asynchronous one.
  function withText(text, call) {
    const size = lengthBytesUTF8(text) + 1, at = _malloc(size);
    stringToUTF8(text, at, size);
    try {
      return call(at);
    } finally {
      _free(at);
    }
  }
  const game = {
    keyDown: (e) => withText(e.key, (key) => Module._kelvano_key_down(key, e.ctrlKey, e.altKey, e.metaKey, e.timeStamp)) !== 0,
    typed: (text, at) => withText(text, (t) => Module._kelvano_typed(t, at)),
    open: (text) => withText(text, (t) => Module._kelvano_open_recording(t)),
    resized: () => Module._kelvano_resized(),
  };

  // Sleeping until an event for the game, or a time.
  let wakeUp = null;
  function sleep(ms) {
    return new Promise((resolve) => {
      const timer = ms >= 0 ? setTimeout(done, ms) : 0;
      function done() {
        clearTimeout(timer);
        wakeUp = null;
        resolve();
      }
      wakeUp = done;
    });
  }
  function wake() {
    if (wakeUp) wakeUp();
  }

  // The canvas has as many pixels as the screen shows of it.
  let width = 0, height = 0;
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(stage.clientWidth * ratio));
    const h = Math.max(1, Math.round(stage.clientHeight * ratio));
    if (w !== width || h !== height) {
      canvas.width = width = w;
      canvas.height = height = h;
    }
    return width * 65536 + height;
  }
  function draw(bytes, x, y, w, h) {
    context.putImageData(new ImageData(new Uint8ClampedArray(bytes.buffer, bytes.byteOffset, w * h * 4), w, h), x, y);
  }

  // The speaker: square waves at the window's level, faded in and out over
  // 2 ms so that they start and stop without a click. Browsers let sound
  // start only after a gesture: the first key starts it.
  const PEAK = 0.2512, FADE = 0.002;
  let audio = null, master = null, muted = false, wave = null, level = null, runEnd = 0;
  function startAudio() {
    if (audio) return;
    try {
      audio = new AudioContext();
      master = audio.createGain();
      master.gain.value = muted ? 0 : 1;
      master.connect(audio.destination);
    } catch (e) {
      audio = null;
      status('no sound: ' + e.message);
    }
  }
  function audioNow() {
    return audio ? audio.currentTime : -1;
  }
  function tone(hz, start, end, joined) {
    if (!joined || !wave) {
      wave = audio.createOscillator();
      wave.type = 'square';
      level = audio.createGain();
      level.gain.setValueAtTime(0, start);
      level.gain.linearRampToValueAtTime(PEAK, start + FADE);
      wave.connect(level).connect(master);
      wave.start(start);
    } else {
      // The run of tones goes on: its fade-out moves to the new end.
      level.gain.cancelScheduledValues(runEnd - FADE);
    }
    wave.frequency.setValueAtTime(hz, start);
    level.gain.setValueAtTime(PEAK, end - FADE);
    level.gain.linearRampToValueAtTime(0, end);
    wave.stop(end);
    runEnd = end;
  }
  function toggleMute() {
    muted = !muted;
    if (master) master.gain.value = muted ? 0 : 1;
    muteButton.textContent = muted ? 'Sound: off' : 'Sound: on';
    muteButton.setAttribute('aria-pressed', String(!muted));
    notice(muted ? 'sound off' : 'sound on');
  }
  function toggleFullscreen() {
    const done = document.fullscreenElement ? document.exitFullscreen() : document.documentElement.requestFullscreen();
    if (done) done.catch((e) => status('no fullscreen: ' + e.message));
  }

  // The game's status line, over which a notice shows for a few seconds.
  let gameStatus = '', noticeTimer = 0;
  function status(text) {
    gameStatus = text;
    if (!noticeTimer) statusLine.textContent = text;
  }
  function notice(text) {
    clearTimeout(noticeTimer);
    statusLine.textContent = text;
    noticeTimer = setTimeout(() => {
      noticeTimer = 0;
      statusLine.textContent = gameStatus;
    }, 3000);
  }
  // A new text screen's words, for screen readers.
  function say(text) {
    said.textContent = text;
  }
  function keep(which, line) {
    (which === 0 ? window.kelvanoTrace : window.kelvanoTranscript).push(line);
  }
  // The text is the game's, and a recording opened may make any: it goes in as text alone.
  function offer(day, recording, line, text) {
    const next = new URLSearchParams(location.search);
    next.set('day', day);
    again.href = '?' + next.toString();
    again.textContent = 'Sail day ' + day + ' again';
    if (download.href) URL.revokeObjectURL(download.href);
    download.hidden = recording === null;
    if (recording !== null) {
      download.href = URL.createObjectURL(new Blob([recording], { type: 'text/plain' }));
      download.download = 'kelvano-day-' + day + '.txt';
    }
    resultLine.hidden = line === null;
    result.textContent = line || '';
    copy.textContent = 'Copy';
    debriefText.textContent = text || '';
    debrief.hidden = toDebrief.hidden = text === null;
    kelvanoBoard.offer(day, recording, line);
    after.hidden = false;
    // Once a game is over its keys are the browser's again.
    replaying = false;
    replayControls.hidden = true;
  }
  function narrowDebrief(text) {
    debriefNarrow.textContent = text;
  }
  function playing(day, replay, ghost) {
    after.hidden = true;
    debrief.hidden = true;
    replaying = replay;
    paused = false;
    showSpeed();
    replayControls.hidden = !replay;
    kelvanoBoard.playing(day, replay, ghost);
  }

  // A replay's pace: the address's speed, or a brisk one to watch a board's
  // race; the controls and keys change it, and pause it, as it plays.
  const SPEED_LIMITS = [0.25, 1000];
  const asked = Number(query.get('speed'));
  const addressSpeed = asked > 0 && asked <= SPEED_LIMITS[1] ? asked : 1, WATCH_SPEED = 16;
  let replaySpeed = addressSpeed, replaying = false, paused = false;
  function showSpeed() {
    speedShown.textContent = (replaySpeed < 1 ? replaySpeed.toString() : Math.round(replaySpeed).toString()) + '\u00d7';
    pauseButton.textContent = paused ? 'Go on' : 'Pause';
    pauseButton.setAttribute('aria-pressed', String(paused));
  }
  function pace(speed, pause) {
    replaySpeed = Math.min(SPEED_LIMITS[1], Math.max(SPEED_LIMITS[0], speed));
    paused = pause;
    showSpeed();
    notice(paused ? 'paused' : replaySpeed + ' times as fast');
    if (ready) Module._kelvano_replay_speed(replaySpeed, paused ? 1 : 0);
  }
  const faster = () => pace(replaySpeed * 2, paused), slower = () => pace(replaySpeed / 2, paused);
  const pauseOrGoOn = () => pace(replaySpeed, !paused);
  // A replay's own keys: Space pauses and goes on, + and - change the speed.
  const REPLAY_KEYS = { ' ': pauseOrGoOn, 'p': pauseOrGoOn, '+': faster, '=': faster, '>': faster, '-': slower, '<': slower };
  function copyResult() {
    if (!navigator.clipboard) {
      status('no clipboard here: select the line to copy it');
      return;
    }
    navigator.clipboard.writeText(result.textContent).then(() => { copy.textContent = 'Copied'; },
      (e) => status('cannot copy: ' + e.message));
  }

  // The player's first key: the sound may start, and the words of welcome go.
  function firstKeys() {
    startAudio();
    intro.hidden = true;
  }
  window.addEventListener('keydown', (e) => {
    if (!ready || e.isComposing) return;
    // What is typed into the page's own entries (a name for the board) is theirs.
    if (e.target instanceof HTMLInputElement && e.target !== touchKeys) return;
    firstKeys();
    const replayKey = replaying && !e.ctrlKey && !e.altKey && !e.metaKey && REPLAY_KEYS[e.key];
    if (replayKey) {
      replayKey();
      e.preventDefault();
      return;
    }
    if (game.keyDown(e)) e.preventDefault();
  });

  // A touch screen's row of the game's keys, by the names the game gives
  // them; those that do not fit what it waits for are dimmed.
  const KEYS = '1 2 3 4 5 6 7 8 9 0 . - Y N C B H L'.split(' ').map((k) => [k, k])
    .concat([['Help', 'F1'], ['Back', 'Escape'], ['\u232b', 'Backspace'], ['go on', 'Space'], ['Enter', 'Enter']]);
  KEYS.forEach(([label, name]) => {
    const key = document.createElement('button');
    key.type = 'button';
    key.textContent = label;
    key.dataset.key = name;
    if (name === 'Backspace') key.setAttribute('aria-label', 'Backspace');
    if (name === 'Enter') key.className = 'wide';
    key.addEventListener('click', (e) => {
      if (!ready) return;
      firstKeys();
      game.keyDown({ key: name === 'Space' ? ' ' : name, ctrlKey: false, altKey: false, metaKey: false, timeStamp: e.timeStamp });
      key.blur();
    });
    keyRow.append(key);
  });
  function showKeys(fits) {
    const lit = new Set(fits.split(' '));
    for (const key of keyRow.children) key.classList.toggle('dim', !lit.has(key.dataset.key));
  }
  // The key row shows on a touch screen, and from the first touch on any screen.
  // The game names the keys it is tapped with from then on.
  let touch = false;
  const touchScreen = () => {
    touch = true;
    document.body.classList.add('touch');
    wake();
  };
  if (matchMedia('(pointer: coarse)').matches) touchScreen();
  window.addEventListener('pointerdown', (e) => e.pointerType === 'touch' && touchScreen());

  // A touch screen also types through a hidden entry that a tap on the
  // picture focuses. The tap's mouse events, which would take the focus
  // away again, never come.
  stage.addEventListener('touchend', (e) => {
    e.preventDefault();
    touchKeys.focus();
  });
  touchKeys.addEventListener('beforeinput', (e) => {
    if (!ready) return;
    firstKeys();
    if (e.inputType === 'deleteContentBackward') {
      game.keyDown({ key: 'Backspace', ctrlKey: false, altKey: false, metaKey: false, timeStamp: e.timeStamp });
      e.preventDefault();
    }
  });
  touchKeys.addEventListener('input', (e) => {
    if (ready && touchKeys.value) game.typed(touchKeys.value, e.timeStamp);
    touchKeys.value = '';
  });
  new ResizeObserver(() => ready && game.resized()).observe(stage);

  function openFile(file) {
    if (!file || !ready) return;
    startAudio();  // choosing or dropping the file is the gesture that lets sound start
    file.text().then(game.open);
  }
  opener.addEventListener('change', () => {
    openFile(opener.files[0]);
    opener.value = '';
  });
  window.addEventListener('dragover', (e) => e.preventDefault());
  window.addEventListener('drop', (e) => {
    e.preventDefault();
    openFile(e.dataTransfer.files[0]);
  });
  function onClick(button, action) {
    button.addEventListener('click', () => {
      action();
      button.blur();  // keys go to the game, not to the button
    });
  }
  onClick(muteButton, toggleMute);
  onClick(fullscreenButton, toggleFullscreen);
  onClick(copy, copyResult);
  onClick(pauseButton, pauseOrGoOn);
  onClick(fasterButton, faster);
  onClick(slowerButton, slower);

  // `watch`: a board's recording, to watch at a brisk pace unless the address gives one.
  function openRecording(text, watch) {
    if (!ready) return;
    if (watch && !query.has('speed')) replaySpeed = WATCH_SPEED;
    game.open(text);
  }

  return { sleep, wake, fitCanvas, draw, audioNow, tone, toggleMute, toggleFullscreen, status, keyRow: showKeys, say, keep, offer,
    playing, openRecording, replaySpeed: () => replaySpeed, touched: () => touch, narrowDebrief };
})();
