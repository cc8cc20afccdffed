// make web-test: plays the browser build in headless Chromium on the loopback, looks at
// its screens and its save. Usage: node web-test.js WEB_DIR OUT_DIR
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const puppeteer = require('puppeteer-core');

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

// The build's folder, served as is.
function serve(dir) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
    '.css': 'text/css', '.svg': 'image/svg+xml', '.data': 'application/octet-stream' };
  const served = [];
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.join(dir, name);
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    served.push(name);
    const body = fs.readFileSync(file);
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Content-Length': body.length, 'Cache-Control': 'no-store' });
    res.end(body);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({ server, served })));
}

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
  const { server, served } = await serve(webDir);
  const base = 'http://127.0.0.1:' + server.address().port + '/index.html';
  const figures = {};
  let browser = await launch(webgl);
  try {
    // Desktop-sized window, WebGL, a fresh save.
    const desk = { width: 1280, height: 720 };
    let page = await open(browser, base + '?seed=7', desk);
    figures.firstFrameMs = await firstFrame(page, 'desktop');
    await waitScene(page, 'Launch', 5000);
    await sleep(1000);
    await shot(page, 'launch.png');
    check(page.lines.some((l) => /render: drawing with opengles2/.test(l)), 'WebGL draws the game (SDL\'s GLES2 renderer)');
    check(await page.evaluate(() => !document.getElementById('fullscreen').hidden), 'the fullscreen button shows');
    check(await page.evaluate(() => document.getElementById('loading').classList.contains('done')),
      'the loading screen gave way to the game');
    const size = await page.evaluate(() => [canvas.width, canvas.height]);
    check(size[0] === desk.width && size[1] === desk.height, 'the canvas fills the window: ' + size.join('x'));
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
    figures.webgl = await frameFigures(page, 4);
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
    await page.close();

    // Phone-sized, touch: one finger is the button.
    const phone = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
    page = await open(browser, base + '?seed=11', phone);
    page.hasTouch = true;
    await firstFrame(page, 'phone');
    const phoneSize = await page.evaluate(() => [canvas.width, canvas.height]);
    check(phoneSize[0] === 780 && phoneSize[1] === 1688, 'the canvas fills the phone at its pixel ratio: ' + phoneSize.join('x'));
    await waitScene(page, resumed, 45000);
    await sleep(1000);
    check(!!(await uiPoint(page, 'Hint')), 'the arc waits for the first tap');
    await tapUi(page, 'TapArea');
    await sleep(500);
    check(!(await uiPoint(page, 'Hint')), 'a finger on the tap area started the run');
    figures.phone = await frameFigures(page, 3);
    await shot(page, 'run-phone.png');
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
    figures.software = await frameFigures(page, 3);
    await shot(page, 'software.png');
    await page.close();

    // A browser without WebAssembly gets a message instead of a broken page.
    page = await browser.newPage();
    await page.evaluateOnNewDocument(() => { delete window.WebAssembly; });
    await page.goto(base);
    const noWasm = await page.evaluate(() => window.arcflipMessage || '');
    check(/WebAssembly/.test(noWasm), 'without WebAssembly the page says so: "' + noWasm + '"');
    await page.close();
  } catch (e) {
    check(false, 'the test ran to its end: ' + (e && e.stack ? e.stack : e));
  } finally {
    await browser.close();
    server.close();
  }
  const outside = served.filter((n) => !fs.existsSync(path.join(webDir, n)));
  check(outside.length === 0, 'the page asked only for its own files');
  const fmt = (f) => (f ? f.fps.toFixed(1) + ' fps, ' + f.cpuMs.toFixed(2) + ' ms of CPU a frame' : 'n/a');
  console.log('figures: first frame ' + (figures.firstFrameMs ? Math.round(figures.firstFrameMs) + ' ms after navigation' : 'n/a'));
  console.log('figures: WebGL 1280x720 ' + fmt(figures.webgl));
  console.log('figures: WebGL phone 780x1688 ' + fmt(figures.phone));
  console.log('figures: software 1280x720 ' + fmt(figures.software));
  fs.writeFileSync(path.join(outDir, 'figures.json'), JSON.stringify(figures, null, 2));
  console.log(failures ? failures + ' check(s) failed' : 'web test passed');
  process.exit(failures ? 1 : 0);
})();
