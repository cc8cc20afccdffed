// Serves the browser build on the loopback as a web server should: each file's gzipped
// twin (NAME.gz, made by web/pack.sh) in its place where the browser takes gzip.
// Standalone: node web/test/serve.js WEB_DIR [PORT]
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

// The build's folder, served as is, a file's gzipped twin (NAME.gz) in its place where the
// browser takes gzip. `net.offline` cuts every connection (the network is gone);
// `net.build` > 1 serves a changed build (a new version of the service worker and page).
function serve(dir, port = 0) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
    '.css': 'text/css', '.svg': 'image/svg+xml', '.data': 'application/octet-stream',
    '.webmanifest': 'application/manifest+json', '.png': 'image/png' };
  const served = [], net = { offline: false, build: 1, log: [] };
  const server = http.createServer((req, res) => {
    if (net.offline) {
      req.socket.destroy();
      return;
    }
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.join(dir, name);
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      served.push(name);
      res.writeHead(404);
      res.end();
      return;
    }
    served.push(name);
    let body = fs.readFileSync(file);
    if (net.build > 1 && (name === 'sw.js' || name === 'index.html')) {
      body = Buffer.from(String(body).replace(/var version = '([0-9a-f]+)'/, "var version = '$1-" + net.build + "'")
        .replace('<title>arcflip</title>', '<title>arcflip</title><meta name="arcflip-build" content="' + net.build + '">'));
    }
    const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' };
    const gz = /\bgzip\b/.test(req.headers['accept-encoding'] || '') && net.build === 1 && fs.existsSync(file + '.gz');
    if (gz) {
      body = fs.readFileSync(file + '.gz');
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    net.log.push({ name, bytes: body.length, gzip: gz, at: Date.now() });
    res.writeHead(200, headers);
    res.end(body);
  });
  return new Promise((resolve) => server.listen(port, '127.0.0.1', () => resolve({ server, served, net })));
}

module.exports = { serve };

if (require.main === module) {
  const dir = path.resolve(process.argv[2] || '.');
  serve(dir, Number(process.argv[3] || 8000)).then(({ server }) => {
    console.log('arcflip: http://127.0.0.1:' + server.address().port + '/index.html');
  });
}
