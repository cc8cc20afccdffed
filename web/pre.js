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
      IDBFS.getDB(saveRoot, function (err, handle) {
        if (err) console.error('arcflip: the browser\'s storage cannot be opened: ' + err);
        db = handle || null;
        var now = local();
        Object.keys(now).forEach(function (p) { known[p] = now[p].sig; });
        removeRunDependency('arcflip-save');
      });
    });
  });

  // IDBFS's own database, read once at the start; the writes after that are our own, in
  // IDBFS's record format (so the start reads them back): IDBFS's copy needs several
  // rounds to the database before it writes anything, and a page that is going away never
  // gets them.
  var db = null;
  var known = {};  // path -> what the database holds of it: "mtime size", or "dir"
  // IDBFS keeps the folders below its mount point and the files in them.
  function walk(path, out) {
    var st = FS.stat(path);
    if (FS.isDir(st.mode)) {
      if (path !== saveRoot) out[path] = { st: st, sig: 'dir' };
      FS.readdir(path).forEach(function (name) {
        if (name !== '.' && name !== '..') walk(path + '/' + name, out);
      });
    } else if (FS.isFile(st.mode) && !/-shm$/.test(path)) {
      // The shared-memory index is rebuilt from the log by each start.
      out[path] = { st: st, sig: st.mtime.getTime() + ' ' + st.size };
    }
  }
  function local() {
    var out = {};
    walk(saveRoot, out);
    return out;
  }
  // Writes what changed in the save folder since the last write, in one transaction that
  // is under way when this returns; `flush` is the store's flush it holds. The save and
  // its log are written every time: a change within the same millisecond keeps the size.
  Module.arcflipKeepSaveFiles = function (flush) {
    if (!db) {
      failed(flush, 'IndexedDB is not available');
      return;
    }
    var now = local(), wrote = {};
    try {
      var tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      var store = tx.objectStore(IDBFS.DB_STORE_NAME);
      Object.keys(now).forEach(function (p) {
        var e = now[p];
        if (known[p] === e.sig && !/\/store\.db(-wal)?$/.test(p)) return;
        var record = { timestamp: e.st.mtime, mode: e.st.mode };
        if (e.sig !== 'dir') record.contents = FS.readFile(p);
        store.put(record, p);
        wrote[p] = e.sig;
      });
      Object.keys(known).forEach(function (p) {
        if (!now[p]) {
          store.delete(p);
          wrote[p] = null;
        }
      });
      tx.oncomplete = function () {
        Object.keys(wrote).forEach(function (p) {
          if (wrote[p] === null) delete known[p];
          else known[p] = wrote[p];
        });
        Module.arcflipSaves = (Module.arcflipSaves | 0) + 1;
        Module.arcflipSavedFlush = flush;
        if (Module._arcflip_save_kept) Module._arcflip_save_kept(flush);
      };
      tx.onerror = tx.onabort = function (e) {
        if (e && e.preventDefault) e.preventDefault();
        var why = String((tx.error && tx.error.message) || 'the transaction was aborted');
        failed(flush, why);
      };
      // Committed now, without waiting for the requests' answers to come back.
      if (tx.commit) tx.commit();
    } catch (e) {
      failed(flush, String(e));
    }
  };
  function failed(flush, why) {
    Module.ccall('arcflip_save_failed', null, ['number', 'string'], [flush, why]);
  }

  // Hidden (another tab, the phone's home screen, the page closing): the last changes are
  // written now. Hidden, or on a phone held upright (page.js), the game and its sound stop
  // until it shows again.
  function update() {
    // The first picture is drawn whatever happens; the page asks again after it.
    if (!Module.calledRun || !Module._arcflip_page_visible || !Module.arcflipFrames) return;
    Module._arcflip_page_visible(document.visibilityState !== 'hidden' && !window.arcflipUpright ? 1 : 0);
  }
  Module.arcflipShownChanged = update;
  function hidden() {
    if (Module.calledRun && Module._arcflip_page_hidden) Module._arcflip_page_hidden();
  }
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') hidden();
    update();
  });
  window.addEventListener('pagehide', function () {
    hidden();
    if (Module.calledRun && Module._arcflip_page_visible) Module._arcflip_page_visible(0);
  });
  window.addEventListener('pageshow', function (e) { if (e.persisted) update(); });
})();
