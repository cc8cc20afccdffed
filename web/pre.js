// Runs inside arcflip.js before the game's main: the save folder comes back from
// IndexedDB, and only one page at a time may hold it.
(function () {
  var saveRoot = '/libsdl';  // where SDL's per-user folder lies in the browser
  var lockName = 'arcflip-save';

  function refuse(text) {
    if (Module.arcflipRefuse) Module.arcflipRefuse(text);
    else console.error(text);
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    if (Module.arcflipSoftware) ENV.SDL_RENDER_DRIVER = 'software';

    // A second page on the same save would overwrite the first one's progress with its
    // own: as a second instance on the desktop, it is refused and never starts.
    if (navigator.locks) {
      addRunDependency('arcflip-lock');
      navigator.locks.request(lockName, { ifAvailable: true }, function (lock) {
        if (!lock) {
          refuse('arcflip is already running on this save in another tab or window. ' +
                 'Close it, then reload this page.');
          return undefined;
        }
        removeRunDependency('arcflip-lock');
        // Held for as long as the page lives.
        return new Promise(function () {});
      });
    } else {
      console.warn('arcflip: this browser cannot lock the save; do not open it in two tabs');
    }

    FS.mkdir(saveRoot);
    FS.mount(IDBFS, {}, saveRoot);
    addRunDependency('arcflip-save');
    FS.syncfs(true, function (err) {
      if (err) console.error('arcflip: the save could not be read from the browser\'s storage: ' + err);
      removeRunDependency('arcflip-save');
    });
  });

  // Copies the save folder to IndexedDB; a request while a copy runs makes one more
  // copy after it, so the last write is always the last copied.
  var copying = false, again = false;
  Module.arcflipKeepSaveFiles = function () {
    if (copying) {
      again = true;
      return;
    }
    copying = true;
    FS.syncfs(false, function (err) {
      copying = false;
      if (err) console.error('arcflip: the save could not be written to the browser\'s storage: ' + err);
      Module.arcflipSaves = (Module.arcflipSaves | 0) + 1;
      if (again) {
        again = false;
        Module.arcflipKeepSaveFiles();
      }
    });
  };

  function hidden() {
    if (Module.calledRun && Module._arcflip_page_hidden) Module._arcflip_page_hidden();
  }
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') hidden();
  });
  window.addEventListener('pagehide', hidden);
})();
