// make web-test: plays the browser build in headless Chromium on the loopback, looks at
// its screens and its save. Usage: node web-test.js WEB_DIR OUT_DIR
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const puppeteer = require('puppeteer-core');
const { serve } = require('./serve');

const [webDir, outDir] = process.argv.slice(2).map((p) => path.resolve(p));
if (!webDir || !outDir) {
  console.error('usage: node web-test.js WEB_DIR OUT_DIR');
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });

const saveFolder = '/libsdl/arcflip/arcflip';
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
// Chromium stays on the loopback: every other name fails to resolve and the background
// services that would call out are off.
const loopbackOnly = [
  '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--no-pings', '--disable-domain-reliability', '--no-first-run', '--no-default-browser-check',
];
const webgl = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'];

let failures = 0;
function check(ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) failures++;
  return ok;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function launch(extra) {
  return puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ['--no-sandbox', ...loopbackOnly, ...extra],
  });
}

// A page of the game with its console kept.
async function open(browser, url, viewport) {
  const page = await browser.newPage();
  page.lines = [];
  page.on('console', (m) => page.lines.push(m.text()));
  page.on('pageerror', (e) => page.lines.push('pageerror: ' + e.message));
  await page.setViewport(viewport);
  await page.goto(url);
  return page;
}

async function firstFrame(page, what) {
  try {
    await page.waitForFunction('window.arcflipFirstFrameAt !== undefined || window.arcflipMessage !== undefined',
      { timeout: 30000 });
  } catch (e) {
    // falls through to the check
  }
  const state = await page.evaluate(() => ({ at: window.arcflipFirstFrameAt, message: window.arcflipMessage }));
  check(state.at !== undefined, what + ': the first frame is shown' + (state.message ? ' (page says: ' + state.message + ')' : ''));
  return state.at;
}

// The save as the browser holds it, opened with the sqlite3 shell: the same file format as
// on the desktop. Returns {key: value}.
async function readSave(page, tag) {
  const files = await page.evaluate((folder) => {
    const out = {};
    for (const name of Module.FS.readdir(folder)) {
      if (!/^store\.db(-wal)?$/.test(name)) continue;
      const bytes = Module.FS.readFile(folder + '/' + name);
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      out[name] = btoa(text);
    }
    return out;
  }, saveFolder);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'arcflip-web-save-'));
  try {
    for (const [name, b64] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), Buffer.from(b64, 'base64'));
    if (!files['store.db']) return {};
    if (tag) for (const name of Object.keys(files)) fs.copyFileSync(path.join(dir, name), path.join(outDir, tag + '-' + name));
    const rows = execFileSync('sqlite3', ['-json', path.join(dir, 'store.db'), 'SELECT key, type, value FROM prefs'],
      { encoding: 'utf8' });
    const save = {};
    for (const r of rows.trim() ? JSON.parse(rows) : []) save[r.key] = r.value;
    return save;
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

async function frameFigures(page, seconds) {
  const a = await page.evaluate(() => ({ n: Module.arcflipFrames, ms: Module.arcflipFrameMs, t: performance.now() }));
  await sleep(seconds * 1000);
  const b = await page.evaluate(() => ({ n: Module.arcflipFrames, ms: Module.arcflipFrameMs, t: performance.now() }));
  const frames = b.n - a.n;
  return { fps: frames / ((b.t - a.t) / 1000), cpuMs: frames ? (b.ms - a.ms) / frames : NaN };
}

// The pictures Chromium actually composites (its screencast sends one for each new
// compositor frame), beside the frames the game ran, at 1x and at 4x CPU throttling.
async function shownFps(page, seconds) {
  const cdp = await page.target().createCDPSession();
  let pictures = 0;
  cdp.on('Page.screencastFrame', (e) => {
    pictures++;
    cdp.send('Page.screencastFrameAck', { sessionId: e.sessionId }).catch(() => {});
  });
  await cdp.send('Page.startScreencast', { format: 'jpeg', quality: 5, maxWidth: 160, maxHeight: 90, everyNthFrame: 1 });
  const out = {};
  for (const rate of [1, 4]) {
    await cdp.send('Emulation.setCPUThrottlingRate', { rate });
    await sleep(500);
    const a = { p: pictures, f: await page.evaluate(() => Module.arcflipFrames), t: Date.now() };
    await sleep(seconds * 1000);
    const b = { p: pictures, f: await page.evaluate(() => Module.arcflipFrames), t: Date.now() };
    const s = (b.t - a.t) / 1000;
    out['x' + rate] = { shown: (b.p - a.p) / s, game: (b.f - a.f) / s };
  }
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  await cdp.send('Page.stopScreencast');
  await cdp.detach();
  return out;
}
function reportShownLine(what, f) {
  console.log('figures: shown_fps ' + what + ' ' + f.x1.shown.toFixed(1) + ' at 1x CPU, ' + f.x4.shown.toFixed(1) + ' at 4x');
}
// The rate itself depends on the machine and is a figure (the target is 58 or more); what
// is checked is that every frame the game draws is also shown: a loop off the animation
// frames once ran 150 frames a second and showed one.
function reportShown(what, f) {
  for (const rate of ['x1', 'x4']) {
    const r = f[rate];
    console.log('shown_fps ' + what + ' ' + rate.slice(1) + 'x CPU: ' + r.shown.toFixed(1) +
      (r.shown >= 58 ? ' (target 58 met)' : ' (below the target of 58)') + '; the game ran ' + r.game.toFixed(1) + ' frames a second');
    check(r.game > 0 && r.shown >= 0.9 * r.game && r.game <= 62,
      what + ' at ' + rate.slice(1) + 'x CPU: each frame the game ran was shown, on the animation frames');
  }
}

async function shot(page, name) {
  const file = path.join(outDir, name);
  await page.screenshot({ path: file });
  console.log('     screenshot ' + file);
}

// The game's own answers through the page (app/page_probe_web.cpp).
async function scene(page) {
  return page.evaluate(() => (window.Module && Module.calledRun ? Module.ccall('arcflip_scene', 'string', [], []) : ''));
}
// Where a named UI object is on the page, in CSS pixels, or null when none is active:
// the canvas's 1280x720 units inside the game's 16:9 letterbox.
async function uiRect(page, name) {
  const at = await page.evaluate((name) => Module.ccall('arcflip_ui_rect', 'string', ['string'], [name]), name);
  if (!at) return null;
  const [x, y, w, h] = at.split(' ').map(Number);
  return { x, y, w, h };
}
async function gamePointer(page) {
  const [x, y] = (await page.evaluate(() => Module.ccall('arcflip_pointer', 'string', [], []))).split(' ').map(Number);
  return { x, y };
}
async function storeInt(page, key) {
  return page.evaluate((key) => (window.Module && Module.calledRun ? Module.ccall('arcflip_store_int', 'number', ['string'], [key]) : -1), key);
}
// A canvas point (1280x720 units, y up) on the page, in CSS pixels.
async function pagePoint(page, cx, cy) {
  return page.evaluate((cx, cy) => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    const s = Math.min(r.width / 1280, r.height / 720);
    const left = r.left + (r.width - 1280 * s) / 2, top = r.top + (r.height - 720 * s) / 2;
    return { x: left + cx * s, y: top + (720 - cy) * s, scale: s };
  }, cx, cy);
}
async function uiPoint(page, name) {
  return page.evaluate((name) => {
    const at = Module.ccall('arcflip_ui_point', 'string', ['string'], [name]);
    if (!at) return null;
    const [cx, cy] = at.split(' ').map(Number);
    const r = document.getElementById('canvas').getBoundingClientRect();
    const s = Math.min(r.width / 1280, r.height / 720);
    const left = r.left + (r.width - 1280 * s) / 2, top = r.top + (r.height - 720 * s) / 2;
    return { x: left + cx * s, y: top + (720 - cy) * s };
  }, name);
}
async function until(what, fn, timeoutMs) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) return check(false, what + ' (timed out after ' + timeoutMs / 1000 + ' s)') && null;
    await sleep(250);
  }
}
async function waitScene(page, name, timeoutMs) {
  let last = '';
  const got = await until('scene ' + name, async () => (last = await scene(page)) === name, timeoutMs);
  if (!got) console.log('     the scene on show: ' + JSON.stringify(last));
  if (got) check(true, 'scene ' + name);
  return got;
}
// A player's tap on a named UI object: the mouse on the desktop, a finger on the phone.
async function tapUi(page, name, timeoutMs = 10000) {
  const at = await until('the ' + name + ' shows', () => uiPoint(page, name), timeoutMs);
  if (!at) return false;
  if (page.hasTouch) await page.touchscreen.tap(at.x, at.y);
  else await page.mouse.click(at.x, at.y);
  return true;
}

(async () => {
  const { server, served, net } = await serve(webDir);
  const base = 'http://127.0.0.1:' + server.address().port + '/index.html';
  const figures = {};
  let browser = await launch(webgl);
  try {
    // Desktop-sized window, WebGL, a fresh save.
    const desk = { width: 1280, height: 720 };
    let page = await open(browser, base + '?seed=7', desk);
    figures.firstFrameMs = await firstFrame(page, 'desktop');
    figures.firstLoadEnd = Date.now();
    await waitScene(page, 'Launch', 5000);
    await sleep(1000);
    await shot(page, 'launch.png');
    check(page.lines.some((l) => /render: drawing with opengles2/.test(l)), 'WebGL draws the game (SDL\'s GLES2 renderer)');
    check(await page.evaluate(() => !document.getElementById('fullscreen').hidden), 'the fullscreen button shows');
    check(await page.evaluate(() => document.getElementById('loading').classList.contains('done')),
      'the loading screen gave way to the game');
    const size = await page.evaluate(() => [canvas.width, canvas.height, canvas.clientWidth, canvas.clientHeight]);
    check(size[0] === size[2] && size[1] === size[3] && size[1] === desk.height && size[0] >= desk.width - 120,
      'the canvas fills the window but for the buttons\' strip: ' + size.slice(0, 2).join('x'));
    // A 16:9 window has no bars: the page's buttons must still keep off the game's picture.
    const clear = await page.evaluate(() => {
      const c = canvas.getBoundingClientRect(), t = document.getElementById('tools').getBoundingClientRect();
      const s = Math.min(c.width / 1280, c.height / 720);
      const gx = c.left + (c.width - 1280 * s) / 2, gy = c.top + (c.height - 720 * s) / 2;
      const over = t.left < gx + 1280 * s && t.right > gx && t.top < gy + 720 * s && t.bottom > gy;
      return [over, Math.round(t.left), Math.round(gx + 1280 * s)];
    });
    check(!clear[0], 'the page\'s buttons sit beside the picture, not on it (buttons from x ' + clear[1] + ', picture to x ' + clear[2] + ')');
    await page.click('#fullscreen');
    await sleep(300);
    check(await page.evaluate(() => document.fullscreenElement === document.getElementById('stage')),
      'the fullscreen button puts the game in full screen');
    await page.click('#fullscreen');
    await sleep(300);
    check(await page.evaluate(() => !document.fullscreenElement), 'and takes it out again');
    const audio = () => page.evaluate(() => (typeof AL !== 'undefined' && AL.currentCtx ? AL.currentCtx.audioCtx.state : 'none'));
    // Headless Chromium lets audio start without a gesture whatever the policy says; the
    // context is put back where a player's browser keeps it until the first gesture.
    await page.evaluate(() => AL.currentCtx && AL.currentCtx.audioCtx.suspend());
    const audioBefore = await audio();

    // The first start as it stands: the launch screen's button, the installer's language
    // (three presses), its error box, the installation and the story, then the tutorial.
    await tapUi(page, 'StartButton');
    await sleep(300);
    const audioAfter = await audio();
    check(audioBefore === 'suspended' && audioAfter === 'running',
      'sound starts at the first tap (audio ' + audioBefore + ' -> ' + audioAfter + ')');
    await waitScene(page, 'ZIKU_ARKADE', 10000);
    for (let i = 0; i < 3; i++) {
      await tapUi(page, 'EnglishButton');
      await sleep(700);
    }
    await tapUi(page, 'ErrorIgnore');
    await sleep(1500);
    await shot(page, 'installer.png');
    await waitScene(page, 'Tutorial', 45000);
    await sleep(1000);

    // A run: the keyboard's Space is the one button, as on the desktop.
    check(!!(await uiPoint(page, 'Hint')), 'the tutorial waits for the first press');
    await page.keyboard.press('Space');
    await sleep(500);
    check(!(await uiPoint(page, 'Hint')), 'Space started the run');
    figures.webgl = await frameFigures(page, 2);
    figures.shownWebgl = await shownFps(page, 2.5);
    reportShown('WebGL 1280x720', figures.shownWebgl);
    await shot(page, 'run-desktop.png');

    // ... to its loss: left alone, the ship meets a bomb; a lost run counts a try, which
    // reaches the save within 2 s.
    let save = {};
    await until('the run is lost (tryCount 1 in the save)', async () => {
      await sleep(1000);
      save = await readSave(page);
      return Number(save.tryCount) >= 1;
    }, 90000);
    check(Number(save.tryCount) === 1, 'a run was played to its loss (tryCount ' + save.tryCount + ')');
    await sleep(1000);
    await shot(page, 'loss.png');
    save = await readSave(page, 'before-reload');
    const savesBefore = await page.evaluate(() => Module.arcflipSaves | 0);
    check(savesBefore > 0, 'the save was written back to IndexedDB (' + savesBefore + ' times)');

    // A second tab on the same save is refused in the page.
    const second = await open(browser, base, desk);
    try {
      await second.waitForFunction('window.arcflipMessage !== undefined', { timeout: 20000 });
    } catch (e) {
      // checked below
    }
    const refusal = await second.evaluate(() => window.arcflipMessage || '');
    check(/already running/.test(refusal) && !(await second.evaluate(() => window.Module && Module.calledRun)),
      'a second tab is refused: "' + refusal + '"');
    await shot(second, 'second-tab.png');
    await second.close();

    // A reload resumes from the save in IndexedDB: the file is the one left before, and a
    // later start opens the scene recorded in LVL (or the installer, which connects to
    // the arc in SavedLVL).
    const resumed = String(save.LVL || save.SavedLVL || 'arc_TEMP0');
    await page.reload();
    await firstFrame(page, 'after reload');
    const reloaded = await readSave(page, 'after-reload');
    const keys = Object.keys(save).sort();
    check(keys.length > 0 && keys.every((k) => String(reloaded[k]) === String(save[k])),
      'the save after the reload holds what it held before (' + keys.length + ' keys, tryCount ' + reloaded.tryCount +
      ', LVL ' + reloaded.LVL + ')');
    await waitScene(page, 'Launch', 5000);
    await waitScene(page, resumed, 45000);
    await sleep(1000);
    await shot(page, 'reload.png');
    // Each flush empties the write-ahead log into the file: a load after a normal visit
    // is not taken for a start after a crash, and keeps no copy aside.
    const folder = await page.evaluate((f) => Module.FS.readdir(f).filter((n) => n[0] !== '.').map((n) =>
      n + ' ' + Module.FS.stat(f + '/' + n).size), saveFolder);
    check(!page.lines.some((l) => /write-ahead log/.test(l)) && !folder.some((n) => /before-wal/.test(n)) &&
      folder.every((n) => !/^store\.db-wal [1-9]/.test(n)),
      'a load after a normal visit finds an empty write-ahead log and keeps no copy aside (' + folder.join(', ') + ')');

    // Served gzipped, and what the first picture waits for is at most 1 MB of it.
    const firstLoad = net.log.filter((e) => e.at <= figures.firstLoadEnd);
    const needed = ['index.html', 'page.css', 'page.js', 'arcflip.js', 'arcflip.wasm', 'arcflip.data'];
    let firstBytes = 0;
    for (const n of needed) {
      const e = firstLoad.find((x) => x.name === n);
      if (e) firstBytes += e.bytes;
      check(!!e && e.gzip, n + ' is served gzipped (' + (e ? e.bytes : '?') + ' bytes)');
    }
    figures.firstFrameBytes = firstBytes;
    console.log('first_frame_bytes: ' + firstBytes + ' gzipped (' + needed.join(', ') + ')');
    check(firstBytes <= 1000000, 'the first picture needs at most 1,000,000 bytes gzipped');

    // The page is an installable app whose service worker keeps the game.
    const cdp = await page.target().createCDPSession();
    const inst = await cdp.send('Page.getInstallabilityErrors');
    const manifest = await cdp.send('Page.getAppManifest');
    await cdp.detach();
    check(inst.installabilityErrors.length === 0, 'installable: ' + (inst.installabilityErrors.map((e) => e.errorId).join(', ') || 'no errors'));
    const m = JSON.parse(manifest.data || '{}');
    check(m.name === 'arcflip' && m.display === 'fullscreen' && m.orientation === 'landscape' &&
      (m.icons || []).some((i) => i.sizes === '512x512'), 'the manifest names the game, full screen, landscape, with icons');
    check(await page.evaluate(() => window.arcflipInstallOffered === true && !document.getElementById('install').hidden),
      'the install button shows where the browser offers it');
    await shot(page, 'install-button.png');
    check(await until('the service worker is ready', () => page.evaluate(() => window.arcflipServiceWorker === 'ready'), 20000),
      'the service worker is ready');
    // Warm: the files come from the worker's cache.
    await page.reload();
    figures.firstFrameWarmMs = await firstFrame(page, 'warm load');
    console.log('first_frame_ms cold: ' + Math.round(figures.firstFrameMs) + ', warm: ' + Math.round(figures.firstFrameWarmMs));

    // The network cut: the game starts from the worker's cache and plays.
    net.offline = true;
    const beforeOffline = net.log.length;
    await page.reload();
    const offlineAt = await firstFrame(page, 'offline');
    await waitScene(page, resumed, 45000);
    await sleep(1000);
    await page.keyboard.press('Space');
    const f0 = await page.evaluate(() => Module.arcflipFrames);
    await sleep(1500);
    const f1 = await page.evaluate(() => Module.arcflipFrames);
    figures.offlineStart = offlineAt !== undefined && f1 - f0 > 5 && net.log.length === beforeOffline;
    console.log('offline_start: ' + (figures.offlineStart ? 'yes' : 'no') + ' (first frame ' + Math.round(offlineAt || -1) +
      ' ms, ' + (f1 - f0) + ' frames in 1.5 s of play, ' + (net.log.length - beforeOffline) + ' files from the network)');
    check(figures.offlineStart, 'with the network cut, the game starts and plays from the service worker\'s cache');
    await shot(page, 'offline.png');
    net.offline = false;

    // A new build served: the next visit fetches it, the one after runs it.
    net.build = 2;
    await page.reload();
    await firstFrame(page, 'new build served');
    const updated = await until('the new build is cached', () => page.evaluate(() =>
      caches.keys().then((k) => k.some((n) => /-2$/.test(n)) && !k.some((n) => /^arcflip-[0-9a-f]+$/.test(n)))), 20000);
    await page.reload();
    await firstFrame(page, 'after the update');
    const build = await page.evaluate(() => (document.querySelector('meta[name=arcflip-build]') || {}).content || '1');
    check(!!updated && build === '2', 'a new build is fetched and then run (page of build ' + build + ')');
    net.build = 1;
    await page.close();


    // Phone-sized, touch: one finger is the button. Held upright, a screen asks to turn
    // the phone and the game waits behind it.
    const phone = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
    const sidewaysPhone = { width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
    page = await open(browser, base + '?seed=11', phone);
    page.hasTouch = true;
    await firstFrame(page, 'phone');
    await sleep(500);
    const frames = () => page.evaluate(() => Module.arcflipFrames);
    const rotateScreen = () => page.evaluate(() => {
      const r = document.getElementById('rotate');
      const box = r.getBoundingClientRect();
      return { shown: !r.hidden && getComputedStyle(r).display !== 'none', covers: box.left <= 0 && box.top <= 0 &&
        box.right >= innerWidth && box.bottom >= innerHeight, atCentre: document.elementFromPoint(innerWidth / 2, innerHeight / 2) };
    });
    // The smallest text the page shows in front (the game's own text counts where the
    // canvas is what shows).
    const smallestPageText = () => page.evaluate(() => {
      let px = Infinity, what = '';
      const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
      for (let n = walker.nextNode(); n; n = walker.nextNode()) {
        if (!n.textContent.trim()) continue;
        const el = n.parentElement, st = getComputedStyle(el), r = el.getBoundingClientRect();
        if (el.closest('[hidden]') || st.display === 'none' || st.visibility === 'hidden' || r.width === 0 ||
            parseFloat(getComputedStyle(el.closest('#loading') || el).opacity) === 0) continue;
        const top = document.elementFromPoint(Math.min(innerWidth - 1, Math.max(0, r.left + r.width / 2)),
          Math.min(innerHeight - 1, Math.max(0, r.top + r.height / 2)));
        if (!top || !(el.contains(top) || top.contains(el))) continue;
        const size = parseFloat(st.fontSize);
        if (size < px) { px = size; what = n.textContent.trim().slice(0, 40); }
      }
      return { px, what };
    });
    const canvasShows = () => page.evaluate(() => {
      const c = document.elementFromPoint(innerWidth / 2, innerHeight / 2);
      return c === document.getElementById('canvas');
    });
    const smallest = async () => (await page.evaluate(() => Module.ccall('arcflip_min_text_units', 'number', [], []))) *
      (await pagePoint(page, 0, 0)).scale;
    const up = await rotateScreen();
    const u0 = await frames();
    await sleep(1000);
    const u1 = await frames();
    check(up.shown && up.covers && u1 === u0,
      'upright, the whole screen asks to turn the phone and the game waits behind it (' + (u1 - u0) + ' frames in 1 s)');
    const upText = await smallestPageText();
    const gameUpright = await canvasShows();
    figures.minTextPortrait = gameUpright ? Math.min(upText.px, await smallest()) : upText.px;
    await shot(page, 'run-phone.png');

    // Turned sideways: the game goes on, fills the height, and a finger starts the run.
    await page.setViewport(sidewaysPhone);
    await sleep(500);
    const side = await rotateScreen();
    const s0 = await frames();
    await sleep(1000);
    const s1 = await frames();
    check(!side.shown && (await canvasShows()) && s1 - s0 > 20,
      'turned sideways, the screen gives way and the game goes on (' + (s1 - s0) + ' frames in 1 s)');
    const phoneSize = await page.evaluate(() => [canvas.width, canvas.height]);
    check(phoneSize[0] === 1688 && phoneSize[1] === 780, 'the canvas fills the phone at its pixel ratio: ' + phoneSize.join('x'));
    await waitScene(page, resumed, 45000);
    await sleep(1000);
    check(!!(await uiPoint(page, 'Hint')), 'the arc waits for the first tap');
    await tapUi(page, 'TapArea');
    await sleep(500);
    check(!(await uiPoint(page, 'Hint')), 'a finger on the tap area started the run');
    check(await page.evaluate(() => window.arcflipWakeLocked === true), 'the screen is kept awake during the run');
    figures.phone = await frameFigures(page, 2);
    const sideText = await smallestPageText();
    figures.minTextLandscape = Math.min(sideText.px, await smallest());
    await shot(page, 'run-phone-landscape.png');
    // Turned upright in the middle of the run: it waits, and goes on when turned back.
    await page.setViewport(phone);
    await sleep(500);
    const r0 = await frames();
    await sleep(1000);
    const r1 = await frames();
    await page.setViewport(sidewaysPhone);
    await sleep(1000);
    const r2 = await frames();
    check(r1 === r0 && r2 - r1 > 20 && (await scene(page)) === resumed,
      'turned upright mid-run the game waits (' + (r1 - r0) + ' frames in 1 s) and goes on when turned back (' + (r2 - r1) + ')');
    console.log('text: the smallest text in front is ' + figures.minTextPortrait.toFixed(1) + ' CSS px upright ("' +
      (gameUpright ? 'the game' : upText.what) + '"), ' + figures.minTextLandscape.toFixed(1) + ' CSS px sideways on a 390 px phone');
    check(figures.minTextPortrait >= 12 && figures.minTextLandscape >= 12, 'the text a phone player sees is 12 CSS px or more, upright and sideways');

    // A hidden page (another tab in front) neither plays nor sounds, and goes on when shown.
    await page.evaluate(() => AL.currentCtx && AL.currentCtx.audioCtx.resume());
    const other = await browser.newPage();
    await other.goto('about:blank');
    await other.bringToFront();
    await sleep(300);
    const h0 = await page.evaluate(() => [document.visibilityState, Module.arcflipFrames, AL.currentCtx.audioCtx.state]);
    await sleep(2000);
    const h1 = await page.evaluate(() => [document.visibilityState, Module.arcflipFrames, AL.currentCtx.audioCtx.state]);
    await other.close();
    await page.bringToFront();
    await sleep(1000);
    const h2 = await page.evaluate(() => [document.visibilityState, Module.arcflipFrames, AL.currentCtx.audioCtx.state,
      window.arcflipWakeLocked]);
    check(h0[0] === 'hidden' && h1[1] === h0[1] && h1[2] === 'suspended',
      'hidden, the game stops (' + (h1[1] - h0[1]) + ' frames in 2 s) and its sound is ' + h1[2]);
    check(h2[0] === 'visible' && h2[1] - h1[1] > 20 && h2[2] === 'running' && (await scene(page)) === resumed && h2[3] === true,
      'shown again, the run goes on (' + (h2[1] - h1[1]) + ' frames in 1 s), sound ' + h2[2] + ', the screen kept awake again');

    await page.close();
    await browser.close();

    // A browser without WebGL: the software renderer, and a note in the page.
    browser = await launch(['--disable-webgl', '--disable-3d-apis']);
    // A link may open an arc directly, as --scene does.
    page = await open(browser, base + '?scene=arc_TEMP0&seed=7', desk);
    await firstFrame(page, 'without WebGL');
    await waitScene(page, 'arc_TEMP0', 5000);
    await sleep(1000);
    check(page.lines.some((l) => /render: drawing with software/.test(l)), 'without WebGL the software renderer draws');
    check(await page.evaluate(() => !document.getElementById('note').hidden), 'and the page says so');
    await page.keyboard.press('Space');
    await sleep(1000);
    figures.software = await frameFigures(page, 2);
    figures.shownSoftware = await shownFps(page, 2.5);
    reportShown('software 1280x720', figures.shownSoftware);
    await shot(page, 'software.png');
    const soft = await page.evaluate(() => {
      const r = canvas.getBoundingClientRect();
      return [canvas.width, canvas.height, r.width, r.height];
    });
    check(soft[0] * soft[1] <= 512 * 288 * 1.01 && soft[2] >= desk.width - 120 && soft[3] === desk.height,
      'drawn in software, the picture has ' + soft[0] + 'x' + soft[1] + ' pixels, stretched over ' + Math.round(soft[2]) + 'x' + Math.round(soft[3]) + ' of the page');
    await page.close();
    // The mouse on the smaller picture lands where it is on the page.
    page = await open(browser, base + '?scene=MainMenu', desk);
    await firstFrame(page, 'software menu');
    await waitScene(page, 'MainMenu', 10000);
    await sleep(800);
    await shot(page, 'software-menu.png');
    let softHits = 0, softTaps = 0;
    for (const name of ['MusicButton', 'TerminalButton']) {
      const r = await uiRect(page, name);
      if (!r) continue;
      for (const [fx, fy] of [[0.5, 0.5], [0.2, 0.2], [0.8, 0.8]]) {
        const at = await pagePoint(page, r.x + r.w * fx, r.y + r.h * fy);
        await page.mouse.click(at.x, at.y);
        await sleep(120);
        const p = await gamePointer(page);
        softTaps++;
        if (p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h) softHits++;
      }
    }
    check(softTaps === 6 && softHits === softTaps, 'drawn in software, clicks land on their buttons (' + softHits + ' of ' + softTaps + ')');
    await page.close();

    // A browser without WebAssembly gets a message instead of a broken page.
    page = await browser.newPage();
    await page.evaluateOnNewDocument(() => { delete window.WebAssembly; });
    await page.goto(base);
    const noWasm = await page.evaluate(() => window.arcflipMessage || '');
    check(/WebAssembly/.test(noWasm), 'without WebAssembly the page says so: "' + noWasm + '"');
    await page.close();
    await browser.close();

    // Fingers and the mouse on real buttons, on every shape of window: the game must see
    // the pointer inside the button that was tapped (near its centre and its corners).
    browser = await launch(webgl);
    const shapes = [
      ['tablet upright 768x1024', { width: 768, height: 1024, deviceScaleFactor: 2, isMobile: true, hasTouch: true }],
      ['phone sideways 844x390', { width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true }],
      ['window 1280x720', { width: 1280, height: 720, hasTouch: true }],
      ['window tall 900x900', { width: 900, height: 900, hasTouch: true }],
      ['window wide 1600x600', { width: 1600, height: 600, hasTouch: true }],
    ];
    const buttons = ['MusicButton', 'SoundButton', 'GraphicsButton', 'TerminalButton'];
    const table = [];
    for (const [shapeName, viewport] of shapes) {
      page = await open(browser, base + '?scene=MainMenu', viewport);
      await firstFrame(page, shapeName);
      await waitScene(page, 'MainMenu', 10000);
      await sleep(800);
      for (const name of buttons) {
        const r = await uiRect(page, name);
        if (!check(!!r, shapeName + ': ' + name + ' is on show')) continue;
        for (const kind of ['finger', 'mouse']) {
          let hits = 0;
          const spots = [[0.5, 0.5], [0.2, 0.2], [0.8, 0.8]];
          for (const [fx, fy] of spots) {
            const at = await pagePoint(page, r.x + r.w * fx, r.y + r.h * fy);
            if (kind === 'finger') await page.touchscreen.tap(at.x, at.y);
            else await page.mouse.click(at.x, at.y);
            await sleep(120);
            const p = await gamePointer(page);
            if (p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h) hits++;
          }
          table.push({ shape: shapeName, button: name, kind, hits, of: spots.length });
        }
      }
      if (shapeName === 'phone sideways 844x390') await shot(page, 'map-phone-landscape.png');
      await page.close();
    }
    console.log('finger table (taps the game saw inside the button tapped):');
    for (const t of table) console.log('     ' + t.shape.padEnd(24) + t.button.padEnd(16) + t.kind.padEnd(8) + t.hits + '/' + t.of);
    const missed = table.filter((t) => t.hits !== t.of);
    check(table.length === shapes.length * buttons.length * 2 && missed.length === 0,
      'every finger and mouse tap landed on its button (' + (table.length - missed.length) + ' of ' + table.length + ' cases)');

    // Leaving right after a loss keeps it: closed, reloaded or navigated away 0, 100 and
    // 1,000 ms after the run was lost, on a fresh save each time. The first case also
    // looks at the screen lock and the vibration, the second switches vibration off.
    const leave = [];
    let n = 0;
    for (const how of ['close', 'reload', 'navigate']) {
      for (const delay of [0, 100, 1000]) {
        n++;
        const ctx = await browser.createBrowserContext();
        page = await ctx.newPage();
        page.lines = [];
        page.on('console', (msg) => page.lines.push(msg.text()));
        await page.evaluateOnNewDocument(() => {
          window.vibrations = [];
          navigator.vibrate = (p) => { window.vibrations.push(p); return true; };
        });
        await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
        await page.goto(base + '?scene=arc_TEMP0&seed=' + (20 + n));
        await firstFrame(page, how + ' ' + delay + ' ms');
        await waitScene(page, 'arc_TEMP0', 10000);
        await sleep(500);
        if (n === 2) await page.click('#vibration');
        const before = await storeInt(page, 'tryCount');
        await page.keyboard.press('Space');
        await sleep(300);
        const awake = await page.evaluate(() => window.arcflipWakeLocked === true);
        // S runs the game five times faster: the loss comes sooner.
        await page.keyboard.down('s');
        let lost = false;
        const end = Date.now() + 90000;
        while (Date.now() < end && !(lost = (await storeInt(page, 'tryCount')) > before)) await sleep(15);
        const after = await page.evaluate(() => ({ v: window.vibrations.length, awake: window.arcflipWakeLocked }));
        if (n === 1) {
          check(awake && after.awake === false, 'the screen is kept awake during the run and let go at the loss');
          check(after.v === 1, 'a short vibration at the loss (' + after.v + ')');
        }
        if (n === 2) check(after.v === 0, 'with vibration switched off, none at the loss (' + after.v + ')');
        if (delay) await sleep(delay);
        if (how === 'close') {
          await page.close({ runBeforeUnload: false });
        } else if (how === 'reload') {
          await page.reload({ waitUntil: 'domcontentloaded' });
          await page.close();
        } else {
          await page.evaluate(() => { location.href = 'elsewhere.html'; });
          await page.waitForNavigation({ waitUntil: 'domcontentloaded' }).catch(() => {});
          await page.close();
        }
        page = await ctx.newPage();
        page.lines = [];
        page.on('console', (msg) => page.lines.push(msg.text()));
        await page.goto(base + '?scene=arc_TEMP0');
        await firstFrame(page, 'after ' + how);
        const kept = await readSave(page);
        leave.push({ how, delay, lost, tries: Number(kept.tryCount || 0), want: before + 1,
          vibration: kept.NoVibration === undefined ? 'on' : (Number(kept.NoVibration) === 1 ? 'off' : 'on') });
        await page.close();
        await ctx.close();
      }
    }
    console.log('leave-after-loss table (tryCount in the save after leaving):');
    for (const l of leave) console.log('     ' + l.how.padEnd(10) + String(l.delay).padStart(5) + ' ms   ' +
      (l.lost ? 'lost' : 'NOT LOST') + '   tryCount ' + l.tries + ' of ' + l.want + (l.tries === l.want ? '   kept' : '   LOST'));
    check(leave.every((l) => l.lost && l.tries === l.want),
      'a loss is kept however soon the page goes (' + leave.filter((l) => l.lost && l.tries === l.want).length + ' of ' + leave.length + ')');
    check(leave[1] && leave[1].vibration === 'off', 'the vibration switch is kept in the save');
  } catch (e) {
    check(false, 'the test ran to its end: ' + (e && e.stack ? e.stack : e));
  } finally {
    await browser.close();
    server.close();
  }
  // elsewhere.html is where the leave table's link goes.
  const outside = served.filter((n) => n !== 'elsewhere.html' && !fs.existsSync(path.join(webDir, n)));
  check(outside.length === 0, 'the page asked only for its own files');
  const fmt = (f) => (f ? f.fps.toFixed(1) + ' fps, ' + f.cpuMs.toFixed(2) + ' ms of CPU a frame' : 'n/a');
  console.log('figures: first frame ' + (figures.firstFrameMs ? Math.round(figures.firstFrameMs) + ' ms after navigation' : 'n/a'));
  console.log('figures: WebGL 1280x720 ' + fmt(figures.webgl));
  console.log('figures: WebGL phone 1688x780 ' + fmt(figures.phone));
  console.log('figures: software 1280x720 ' + fmt(figures.software));
  if (figures.shownWebgl) reportShownLine('WebGL', figures.shownWebgl);
  if (figures.shownSoftware) reportShownLine('software', figures.shownSoftware);
  fs.writeFileSync(path.join(outDir, 'figures.json'), JSON.stringify(figures, null, 2));
  console.log(failures ? failures + ' check(s) failed' : 'web test passed');
  process.exit(failures ? 1 : 0);
})();
