// Serves the page folder on a loopback port the way the desktop host serves
// its embedded asset table, so browser tests see the same keys, fallbacks and
// content types as the window does.
import { createServer } from 'node:http';
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { BUILT_FILES, PAGE_FOLDER } from './page-files.mjs';

const TYPES_BY_EXTENSION = {
  html: 'text/html',
  js: 'text/javascript',
  css: 'text/css',
  svg: 'image/svg+xml',
};

const utf8 = new TextDecoder('utf-8');

/**
 * Starts the server over the files under root and the extra files (key -> file);
 * resolves to { url, close() } with url ending in "/".
 */
export async function startPageServer({ root = PAGE_FOLDER, files = BUILT_FILES } = {}) {
  const server = createServer((request, response) => {
    answer(root, files, request.url).then(
      ({ status, type, body }) => {
        response.writeHead(status, { 'Content-Type': type, 'Content-Length': body.length });
        response.end(body);
      },
      (error) => {
        response.writeHead(500, { 'Content-Type': 'text/plain' });
        response.end(String(error));
      },
    );
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    close() {
      server.closeAllConnections();
      return new Promise((resolve) => server.close(resolve));
    },
  };
}

async function answer(root, files, requestUrl) {
  const table = await assetTable(root, files);
  let requested = requestUrl.replace(/[?#].*$/s, '');
  if (requested.endsWith('/')) requested = requested.slice(0, -1);
  requested = percentDecode(requested);
  requested = requested === '' ? 'index.html' : requested.replace(/^\//, '');

  const key = '/' + requested.split(/[/\\]/).filter(Boolean).join('/');
  const matched = [key, `${key}.html`, `${key}/index.html`, '/index.html'].find((k) => table.has(k));
  if (!matched) return { status: 404, type: 'text/plain', body: Buffer.from('not found') };

  let body = await readFile(table.get(matched));
  if (matched.endsWith('.html')) body = Buffer.from(utf8.decode(body));
  return { status: 200, type: contentType(body, requested), body };
}

// Every file under root, keyed "/dir/file" with the case of the file system, and
// the extra files; built from the folder itself so that no key can reach outside it.
async function assetTable(root, files) {
  const entries = await readdir(root, { recursive: true, withFileTypes: true });
  const table = new Map();
  for (const entry of entries) {
    if (!entry.isFile()) continue;
    const file = path.join(entry.parentPath, entry.name);
    table.set('/' + path.relative(root, file).split(path.sep).join('/'), file);
  }
  for (const [key, file] of Object.entries(files)) table.set(key, file);
  return table;
}

// Request targets arrive as byte strings; invalid UTF-8 after decoding turns
// into U+FFFD rather than failing.
function percentDecode(text) {
  const bytes = [];
  for (let i = 0; i < text.length; i += 1) {
    const hex = text.slice(i + 1, i + 3);
    if (text[i] === '%' && /^[0-9a-fA-F]{2}$/.test(hex)) {
      bytes.push(parseInt(hex, 16));
      i += 2;
    } else {
      bytes.push(text.charCodeAt(i) & 0xff);
    }
  }
  return utf8.decode(Uint8Array.from(bytes));
}

function contentType(body, requested) {
  const name = requested.split(/[/\\]/).pop();
  const dot = name.lastIndexOf('.');
  const extension = dot === -1 ? '' : name.slice(dot + 1).toLowerCase();
  if (extension === 'svg') return TYPES_BY_EXTENSION.svg;
  const sniffed = sniff(body);
  if (sniffed) return sniffed;
  if (extension === '') return 'application/octet-stream';
  return TYPES_BY_EXTENSION[extension] ?? 'text/html';
}

// The content kinds the host recognises that this page can contain.
function sniff(body) {
  const magic = body.subarray(0, 4).toString('latin1');
  if (['\0\x01\0\0', 'true', 'OTTO'].includes(magic)) return 'application/font-sfnt';
  if (/^\s*<(!doctype html|html)[\s>]/i.test(body.subarray(0, 512).toString('latin1'))) return 'text/html';
  return undefined;
}
