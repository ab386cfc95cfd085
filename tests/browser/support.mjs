// What the page's tests share: the page served from 127.0.0.1, Debian's
// chromium driven headless, the game's screens read from the transcript the
// page keeps (?debug=trace), the canvas read back, and the native program
// replaying the page's recordings.
import { createServer } from 'node:http';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { inflateSync } from 'node:zlib';
import { before, after } from 'node:test';
import assert from 'node:assert/strict';
import puppeteer from 'puppeteer-core';

export const PAGE = process.env.KELVANO_PAGE;        // kelvano.html
export const PROGRAM = process.env.KELVANO_PROGRAM;  // the native kelvano
if (!PAGE || !PROGRAM) throw new Error('KELVANO_PAGE and KELVANO_PROGRAM name the page and the program (scripts/test-web)');

// The page on a server of its own, on the loopback address only.
export async function servePage() {
  const html = readFileSync(PAGE);
  const server = createServer((request, response) => {
    if (new URL(request.url, 'http://127.0.0.1').pathname !== '/kelvano.html') {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': 'text/html; charset=utf-8' }).end(html);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const url = `http://127.0.0.1:${server.address().port}/kelvano.html`;
  return { url, close: () => new Promise((resolve) => server.close(resolve)) };
}

// Debian's chromium, headless; without its sandbox only when run as root, where it cannot have one.
// Keys scroll at once, so that a test never meets a scroll still running.
export async function startBrowser() {
  const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  const args = ['--autoplay-policy=no-user-gesture-required', '--disable-dev-shm-usage', '--disable-smooth-scrolling'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath, headless: true, args });
}

// A test file's page server and browser, started before its tests and ended
// after them: `server` and `browser` are there once its tests run.
export function pageAndBrowserForTheTests() {
  const shared = {};
  before(async () => {
    shared.server = await servePage();
    shared.browser = await startBrowser();
  });
  after(async () => {
    await shared.browser?.close();
    await shared.server?.close();
  });
  return shared;
}

// `touch`: a phone's screen, touched, not clicked.
export async function openPage(browser, url, query, { width = 720, height = 600, touch = false, before } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: 1, hasTouch: touch, isMobile: touch });
  // `before`: a script, or several, run in the page before its own.
  for (const script of [].concat(before || [])) await page.evaluateOnNewDocument(script);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.errors = errors;
  await page.goto(`${url}?${query}`);
  return page;
}

// Every text the status line shows from the page's start on, for a test to
// read as window.statusesSeen: give it as openPage's `before`.
export function watchStatuses() {
  window.statusesSeen = [];
  document.addEventListener('DOMContentLoaded', () => {
    const line = document.getElementById('status');
    new MutationObserver(() => window.statusesSeen.push(line.textContent)).observe(line, { childList: true, characterData: true, subtree: true });
  });
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Taps the key of the page's key row named `name`, as a finger on a phone does.
export const tapKey = async (page, name) => (await page.$(`#keys button[data-key="${name}"]`)).tap();

// A recording's answers to the set-up: difficulty 5, the forecast's screens,
// the buoy end of the line, 45 degrees and sail power 1; the race then sails itself.
export const SET_UP = 'line 5\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nline B\nline 45\nline 1\n';

// The page's screens so far, the last one parsed.
export async function screens(page) {
  return page.evaluate(() => {
    const lines = window.kelvanoTranscript || [];
    let count = 0, last = null;
    for (const line of lines) {
      if (line.startsWith('{"type":"screen"')) {
        count++;
        last = line;
      }
    }
    return { count, last: last && JSON.parse(last) };
  });
}

// Waits for a screen after the first `seen`.
export async function nextScreen(page, seen, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const s = await screens(page);
    if (s.count > seen) return s;
    if (page.errors.length) throw new Error('the page failed: ' + page.errors.join('; '));
    if (Date.now() > end) throw new Error(`no screen after screen ${seen}`);
    await sleep(5);
  }
}

export async function typeLine(page, text) {
  for (const c of text) await page.keyboard.press(c);
  await page.keyboard.press('Enter');
}

// The last row with something on it: the prompt of a line entry.
export const promptOf = (screen) => screen.rows.map((r) => r.trimEnd()).filter((r) => r).pop() || '';

// The picture on the canvas, read at the centre of each of its 352 x 228
// pixels, as 0xRRGGBB; and where the picture lies on the canvas: inside
// the black bars, found along the middle row and column.
export async function readPicture(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const w = canvas.width, h = canvas.height;
    const data = canvas.getContext('2d').getImageData(0, 0, w, h).data;
    const at = (x, y) => {
      const i = (y * w + x) * 4;
      return (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    };
    let left = 0, right = w - 1, top = 0, bottom = h - 1;
    const midY = h >> 1, midX = w >> 1;
    while (left < w && at(left, midY) === 0) left++;
    while (right > 0 && at(right, midY) === 0) right--;
    while (top < h && at(midX, top) === 0) top++;
    while (bottom > 0 && at(midX, bottom) === 0) bottom--;
    const box = { x: left, y: top, w: right - left + 1, h: bottom - top + 1 };
    const pixels = [];
    for (let py = 0; py < 228; py++)
      for (let px = 0; px < 352; px++)
        pixels.push(at(Math.floor(box.x + (px + 0.5) * box.w / 352), Math.floor(box.y + (py + 0.5) * box.h / 228)));
    return { canvas: { w, h }, box, pixels };
  });
}

export const FRAME_X = 16, FRAME_Y = 14;

// Whether every pixel of the overscan frame around the 320 x 200 screen is `colour`.
export function frameIs(picture, colour) {
  for (let y = 0; y < 228; y++)
    for (let x = 0; x < 352; x++) {
      const inside = x >= FRAME_X && x < FRAME_X + 320 && y >= FRAME_Y && y < FRAME_Y + 200;
      if (!inside && picture.pixels[y * 352 + x] !== colour) return false;
    }
  return true;
}

// The 320 x 200 screen inside the frame.
export function screenOf(picture) {
  const out = [];
  for (let y = 0; y < 200; y++)
    for (let x = 0; x < 320; x++) out.push(picture.pixels[(y + FRAME_Y) * 352 + x + FRAME_X]);
  return out;
}

// An 8-bit indexed PNG as written for the transcript's frames: its pixels as 0xRRGGBB.
export function readFramePng(path) {
  const png = readFileSync(path);
  let offset = 8, width = 0, height = 0, palette = [];
  const idat = [];
  while (offset < png.length) {
    const length = png.readUInt32BE(offset), type = png.toString('latin1', offset + 4, offset + 8);
    const body = png.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') [width, height] = [body.readUInt32BE(0), body.readUInt32BE(4)];
    if (type === 'PLTE') for (let i = 0; i < body.length; i += 3) palette.push((body[i] << 16) | (body[i + 1] << 8) | body[i + 2]);
    if (type === 'IDAT') idat.push(body);
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const rows = [];
  let previous = new Uint8Array(width);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (width + 1)];
    const line = Uint8Array.from(raw.subarray(y * (width + 1) + 1, (y + 1) * (width + 1)));
    for (let x = 0; x < width; x++) {
      const a = x > 0 ? line[x - 1] : 0, b = previous[x], c = x > 0 ? previous[x - 1] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      line[x] = (line[x] + predictor) & 0xff;
    }
    rows.push(line);
    previous = line;
  }
  return { palette, pixels: rows.flatMap((row) => Array.from(row, (i) => palette[i])) };
}

// The native program replays a recording headless: its trace and transcript lines, and its frames' folder.
export function replayNatively(recording) {
  const folder = mkdtempSync(join(tmpdir(), 'kelvano-web-'));
  writeFileSync(join(folder, 'recording.txt'), recording);
  execFileSync(PROGRAM, ['--headless', '--play', join(folder, 'recording.txt'), '--trace', join(folder, 'trace'),
    '--transcript', join(folder, 'transcript'), '--frames', join(folder, 'frames')]);
  const lines = (name) => readFileSync(join(folder, name), 'utf8').split('\n').slice(0, -1);
  return { trace: lines('trace'), transcript: lines('transcript'), folder, remove: () => rmSync(folder, { recursive: true }) };
}

// The native program replays a recording headless: the debrief it writes as
// text (what `--debrief -` prints after the result line), and the player's
// result line from its JSON debrief, empty when the race did not finish. A
// recording that runs out mid-race still gives its debrief.
export function debriefNatively(recording) {
  const folder = mkdtempSync(join(tmpdir(), 'kelvano-web-'));
  try {
    writeFileSync(join(folder, 'recording.txt'), recording);
    const run = (debrief) => spawnSync(PROGRAM, ['--headless', '--play', join(folder, 'recording.txt'), '--debrief', debrief],
      { encoding: 'utf8' });
    run(join(folder, 'debrief.txt'));
    const text = readFileSync(join(folder, 'debrief.txt'), 'utf8');
    run(join(folder, 'debrief.json'));
    const json = JSON.parse(readFileSync(join(folder, 'debrief.json'), 'utf8'));
    return { text, line: json.result ? json.result.line : '' };
  } finally {
    rmSync(folder, { recursive: true });
  }
}

// What the page shows after a game: the result line and the debrief, each
// null while hidden.
export async function debriefShown(page) {
  return page.evaluate(() => {
    const shown = (id) => !document.getElementById(id).hidden;
    const section = shown('debrief');
    return {
      line: section && shown('result-line') ? document.getElementById('result').textContent : null,
      text: section ? document.getElementById('debrief-text').textContent : null,
    };
  });
}

// The native program plays a script headless: its transcript lines.
export function playNatively(script, seed) {
  const folder = mkdtempSync(join(tmpdir(), 'kelvano-web-'));
  writeFileSync(join(folder, 'script.txt'), script);
  try {
    execFileSync(PROGRAM, ['--headless', '--script', join(folder, 'script.txt'), '--seed', String(seed),
      '--transcript', join(folder, 'transcript')]);
  } catch (e) {
    // A script that runs out still leaves its transcript.
  }
  const transcript = readFileSync(join(folder, 'transcript'), 'utf8').split('\n').slice(0, -1);
  rmSync(folder, { recursive: true });
  return transcript;
}

// The text screen's colours as the monitor shows them.
export const RGBI = [0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
  0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff];

export async function recordingOffered(page) {
  return page.evaluate(async () => {
    const link = document.getElementById('download');
    return link.hidden ? null : (await fetch(link.href)).text();
  });
}

// The page's lines are the native replay's, byte for byte; else the first that differs.
export function sameLines(page, native, what) {
  const first = page.findIndex((line, i) => line !== native[i]);
  if (first === -1 && page.length === native.length) return;
  const at = first === -1 ? Math.min(page.length, native.length) : first;
  assert.fail(`${what}: line ${at + 1} of ${page.length} (native ${native.length}) differs:\n page:   ${page[at]}\n native: ${native[at]}`);
}

// What the player answers: the set-up's answers, yes to the first tack, no to the rest.
export function answer(screen, state) {
  if (screen.wait === 'key') return { key: 'Enter' };
  const prompt = promptOf(screen);
  if (/1 TO 10/.test(prompt)) return { line: '5' };
  if (/C OR B/.test(prompt)) return { line: 'B' };
  if (/40 TO 50/.test(prompt)) return { line: '45' };
  if (/1,2,3,4,5,6 OR 7/.test(prompt)) return { line: '1' };
  if (/H OR L/.test(prompt)) return { line: 'H' };
  if (/ENTER ANGLE/.test(prompt)) return { line: '30' };
  if (/Y OR N/.test(prompt)) {
    const tack = !state.tacked && screen.rows.some((r) => r.startsWith('WANT TO TACK?'));
    state.tacked ||= tack;
    return { line: tack ? 'Y' : 'N' };
  }
  throw new Error('no answer for ' + prompt);
}

// Plays a race to its results as `player` answers: `press(key)` at a key
// wait, `type(line)` at an entry, and `helm()` once, early in the race, for
// the key that opens the helm's dialog. `look(s, state)` sees each screen
// before the player answers it. Returns whether the player tacked.
export async function playToTheResults(page, player, look = async () => {}) {
  const state = { tacked: false, raceKey: false, setUpDone: false };
  let seen = 0;
  for (;;) {
    const s = await nextScreen(page, seen, 60000);
    const screen = s.last;
    await look(s, state);
    if (screen.wait === 'end') return state;
    if (state.setUpDone && screen.mode === 'graphics' && screen.wait === 'pause' && !state.raceKey) {
      await player.helm();
      state.raceKey = true;
    }
    seen = s.count;
    if (screen.wait === 'pause') continue;
    const a = answer(screen, state);
    if (screen.mode === 'text' && /1,2,3,4,5,6 OR 7/.test(promptOf(screen))) state.setUpDone = true;
    if (a.key) await player.press(a.key);
    else await player.type(a.line);
  }
}
