// The page around the game: checks what the browser can do, fetches the game's files
// with a loading bar, then hands the canvas to arcflip.js.
(function () {
  'use strict';
  var canvas = document.getElementById('canvas');
  var loading = document.getElementById('loading');
  var fill = document.getElementById('bar-fill');
  var bar = document.getElementById('bar');
  var status = document.getElementById('status');
  var fullscreen = document.getElementById('fullscreen');
  var vibration = document.getElementById('vibration');
  var install = document.getElementById('install');
  var tools = document.getElementById('tools');
  var rotate = document.getElementById('rotate');
  var stage = document.getElementById('stage');
  var lastError = '';

  // The game draws its 16:9 picture as large as fits, centred; the page's buttons go to
  // the bars beside or above it when they are wide enough. Where there are none (a 16:9
  // window or screen), the canvas leaves a strip on the right for them, so that they never
  // cover the game's own buttons. A phone held upright would show the picture as a thin
  // band with text too small to read: a screen asks to turn it, and the game waits behind
  // it (as in a hidden tab) until it is turned.
  var touch = (window.matchMedia && matchMedia('(pointer: coarse)').matches) || navigator.maxTouchPoints > 0;
  var canvasBox = document.getElementById('canvas');
  var strip = 0;
  function fit(w, h) {
    var s = Math.min(w / 1280, h / 720);
    return { gw: 1280 * s, gh: 720 * s, side: (w - 1280 * s) / 2, band: (h - 720 * s) / 2 };
  }
  function layout() {
    var w = stage.clientWidth, h = stage.clientHeight;
    var upright = touch && h > w && w < 600;
    var g = fit(w, h);
    var wasStrip = strip;
    strip = 0;
    tools.classList.toggle('column', g.side >= 60 || g.band < 60);
    if (!upright && g.side < 60 && g.band < 60) {
      strip = tools.offsetWidth + 16;
      g = fit(w - strip, h);
    }
    canvasBox.style.width = strip ? 'calc(100% - ' + strip + 'px)' : '';
    tools.style.right = (strip ? 8 : g.side >= 60 ? Math.max(8, (g.side - 44) / 2) : 8) + 'px';
    tools.style.bottom = (!strip && g.band >= 60 ? Math.max(8, (g.band - 44) / 2) : 8) + 'px';
    rotate.hidden = !upright;
    window.arcflipUpright = upright;
    window.arcflipLayout = { width: w, height: h, game: [g.side, g.band, g.gw, g.gh], strip: strip, upright: upright };
    if (window.Module && Module.arcflipShownChanged) Module.arcflipShownChanged();
    // The game sizes its canvas on the window's resize; a strip that came or went without
    // one (the install button shown or taken away) tells it the same way.
    if (strip !== wasStrip && !layout.inResize) {
      layout.inResize = true;
      window.dispatchEvent(new Event('resize'));
      layout.inResize = false;
    }
  }
  window.addEventListener('resize', layout);
  layout();

  function showMessage(text) {
    var box = document.getElementById('message');
    box.textContent = text;
    box.hidden = false;
    loading.classList.add('done');
    window.arcflipMessage = text;
  }
  function showNote(text) {
    var note = document.getElementById('note');
    note.textContent = text;
    note.hidden = false;
    setTimeout(function () { note.hidden = true; }, 8000);
  }
  function progress(part, text) {
    var pct = Math.round(Math.max(0, Math.min(1, part)) * 100);
    fill.style.width = pct + '%';
    bar.setAttribute('aria-valuenow', String(pct));
    if (text) status.textContent = text;
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    showMessage('This browser cannot run WebAssembly, which arcflip needs. ' +
                'A current Chrome, Firefox, Safari or Edge plays it.');
    return;
  }
  var params = new URLSearchParams(location.search);
  var software = params.get('renderer') === 'software';
  // A link may start a scene or replay a seed, as the command line does.
  var args = [];
  ['seed', 'scene'].forEach(function (name) {
    var v = params.get(name);
    if (v !== null && v !== '') args.push('--' + name, v);
  });

  // Fetches one file, reporting its bytes as they arrive.
  function fetchWithProgress(url, onBytes) {
    return fetch(url).then(function (response) {
      if (!response.ok) throw new Error(url + ': ' + response.status + ' ' + response.statusText);
      // A gzipped file's length is that of its compressed bytes: the bar stops at full.
      var total = Number(response.headers.get('Content-Length')) || 0;
      if (!response.body || !response.body.getReader) {
        return response.arrayBuffer().then(function (b) { onBytes(b.byteLength, total || b.byteLength); return b; });
      }
      var reader = response.body.getReader(), chunks = [], got = 0;
      function pump() {
        return reader.read().then(function (r) {
          if (r.done) {
            var out = new Uint8Array(got), at = 0;
            chunks.forEach(function (c) { out.set(c, at); at += c.length; });
            return out.buffer;
          }
          chunks.push(r.value);
          got += r.value.length;
          onBytes(got, total);
          return pump();
        });
      }
      return pump();
    });
  }

  var files = ['arcflip.wasm', 'arcflip.data'];
  var got = {}, totals = {};
  function report() {
    var g = 0, t = 0;
    files.forEach(function (f) { g += got[f] || 0; t += totals[f] || 0; });
    progress(t ? Math.min(1, g / t) * 0.9 : 0, 'Loading… ' + (g / 1048576).toFixed(1) + ' MB');
  }

  window.arcflipLoadStart = performance.now();
  Promise.all(files.map(function (f) {
    return fetchWithProgress(f, function (n, total) { got[f] = n; totals[f] = total || n; report(); });
  })).then(function (buffers) {
    progress(0.95, 'Starting…');
    var data = buffers[1];
    window.Module = {
      canvas: canvas,
      arguments: args,
      wasmBinary: buffers[0],
      getPreloadedPackage: function () { return data; },
      arcflipSoftware: software,
      // Drawn in software, the picture has a sixth of a 1280x720 window's pixels and the
      // browser scales it up: at full size it cost 9 ms a frame, at this one 2.
      arcflipSoftwarePixels: 512 * 288,
      print: function (text) { console.log(text); },
      // The game's log goes to stderr, as on the desktop: plain lines, not errors, except
      // the reason it could not start.
      printErr: function (text) {
        // Without WebGL the game falls back to drawing in software by itself. (A trial
        // WebGL context made here first cost a phone a long pause before the download.)
        if (/^render: no accelerated renderer/.test(text) && !window.Module.arcflipSoftware) {
          window.Module.arcflipSoftware = true;
          showNote('WebGL is not available in this browser: arcflip draws in software, which may be slow.');
        }
        if (/^arcflip: /.test(text)) console.error(text);
        else console.log(text);
        if (/^arcflip: /.test(text)) lastError = text.replace(/^arcflip: /, '');
      },
      setStatus: function () {},
      arcflipFirstFrame: function () {
        window.arcflipFirstFrameAt = performance.now();
        progress(1, '');
        loading.classList.add('done');
        fullscreen.hidden = !(document.fullscreenEnabled || document.webkitFullscreenEnabled);
        vibration.hidden = !navigator.vibrate;
        showVibration();
        canvas.focus();
        // Started on an upright phone: the first picture is drawn, then the game waits.
        if (Module.arcflipShownChanged) Module.arcflipShownChanged();
      },
      arcflipRefuse: showMessage,
      arcflipBuzz: function (ms) {
        window.arcflipBuzzes = (window.arcflipBuzzes | 0) + 1;
        if (navigator.vibrate) navigator.vibrate(ms);
      },
      arcflipKeepScreenOn: keepScreenOn,
      arcflipEnded: function () {
        showMessage('arcflip has ended. Reload the page to play again.');
      },
      onAbort: function (what) {
        showMessage('arcflip stopped because of an error' + (what ? ': ' + what : '') + '. Reload the page to try again.');
      },
      postRun: [function () {
        // main returned without starting its loop: the game could not start.
        if (!window.Module.arcflipLooping && !window.arcflipMessage)
          showMessage('arcflip could not start' + (lastError ? ': ' + lastError : '') + '.');
      }]
    };
    var script = document.createElement('script');
    script.src = 'arcflip.js';
    script.onerror = function () { showMessage('arcflip.js could not be loaded. Reload the page to try again.'); };
    document.body.appendChild(script);
  }).catch(function (e) {
    showMessage('The game\'s files could not be loaded (' + e.message + '). Reload the page to try again.');
  });

  function toggleFullscreen() {
    var stage = document.getElementById('stage');
    if (document.fullscreenElement || document.webkitFullscreenElement) {
      (document.exitFullscreen || document.webkitExitFullscreen).call(document);
    } else {
      var go = stage.requestFullscreen || stage.webkitRequestFullscreen;
      if (go) {
        var p = go.call(stage);
        // A phone in full screen may hold the game sideways.
        if (p && p.then) {
          p.then(function () {
            if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(function () {});
          }).catch(function () {});
        }
      }
    }
    canvas.focus();
  }
  fullscreen.addEventListener('click', toggleFullscreen);
  var sideways = document.getElementById('rotate-fullscreen');
  sideways.hidden = !(document.fullscreenEnabled || document.webkitFullscreenEnabled) ||
                    !(screen.orientation && screen.orientation.lock);
  sideways.addEventListener('click', toggleFullscreen);
  // A tap anywhere gives the game the keyboard back.
  document.addEventListener('pointerdown', function (e) {
    if (!tools.contains(e.target)) canvas.focus();
  });

  // The vibration at a loss: a setting of the save, switched here.
  function vibrationOn() {
    return !!(window.Module && Module.calledRun && Module._arcflip_vibration());
  }
  function showVibration() {
    vibration.setAttribute('aria-pressed', vibrationOn() ? 'true' : 'false');
    vibration.title = vibrationOn() ? 'Vibration at a loss: on' : 'Vibration at a loss: off';
  }
  vibration.addEventListener('click', function () {
    if (!window.Module || !Module.calledRun) return;
    var on = !vibrationOn();
    Module._arcflip_set_vibration(on ? 1 : 0);
    showVibration();
    if (on && navigator.vibrate) navigator.vibrate(60);
    canvas.focus();
  });

  // The screen stays on while a run goes on; the browser lets the lock go whenever the
  // page is hidden, so it is taken again when the page shows.
  var wakeWanted = false, wakeLock = null, wakeAsking = false;
  function keepScreenOn(on) {
    wakeWanted = on;
    wake();
  }
  function wake() {
    window.arcflipWakeLocked = !!wakeLock;
    if (!('wakeLock' in navigator)) return;
    if (wakeWanted && !wakeLock && !wakeAsking && document.visibilityState === 'visible') {
      wakeAsking = true;
      navigator.wakeLock.request('screen').then(function (lock) {
        wakeAsking = false;
        wakeLock = lock;
        lock.addEventListener('release', function () {
          if (wakeLock === lock) wakeLock = null;
          window.arcflipWakeLocked = !!wakeLock;
        });
        if (!wakeWanted) {
          wakeLock = null;
          lock.release();
        }
        window.arcflipWakeLocked = !!wakeLock;
      }).catch(function () { wakeAsking = false; });
    } else if (!wakeWanted && wakeLock) {
      var lock = wakeLock;
      wakeLock = null;
      lock.release();
      window.arcflipWakeLocked = false;
    }
  }
  document.addEventListener('visibilitychange', wake);

  // Installed, the game opens full screen from the phone's home screen, also offline.
  var offered = null;
  window.addEventListener('beforeinstallprompt', function (e) {
    e.preventDefault();
    offered = e;
    install.hidden = false;
    window.arcflipInstallOffered = true;
    layout();
  });
  install.addEventListener('click', function () {
    if (!offered) return;
    var asked = offered;
    offered = null;
    install.hidden = true;
    layout();
    asked.prompt();
    if (asked.userChoice) asked.userChoice.then(function (c) { window.arcflipInstallChoice = c.outcome; });
  });
  window.addEventListener('appinstalled', function () {
    install.hidden = true;
    layout();
    offered = null;
  });
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').then(function (r) {
      window.arcflipServiceWorker = 'registered';
      return navigator.serviceWorker.ready;
    }).then(function () {
      window.arcflipServiceWorker = 'ready';
    }).catch(function (e) {
      window.arcflipServiceWorker = 'failed: ' + e.message;
    });
  }
})();
