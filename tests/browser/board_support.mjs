// What the board's browser tests share: the real kelvano-board on the
// loopback address, its clock held by KELVANO_BOARD_TIME and its page the
// one scripts/web built beside it; pages of the board's with every policy
// violation kept; and a player who reads the screens as a screen reader
// hears them (the page's live region) and answers the set-up by keys or by
// taps, so that the page needs nothing in its address.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { before, after } from 'node:test';
import { startBrowser, openPage, sleep } from './support.mjs';

export const BOARD = process.env.KELVANO_BOARD;  // kelvano-board
if (!BOARD) throw new Error('KELVANO_BOARD names the board program (scripts/test-web)');

// Day 9855 is 2026-12-25: its board takes posts from 2026-12-24T10:00:00Z until 2026-12-26T12:00:00Z.
export const DAY = 9855, NOW = '2026-12-25T10:00:00Z', CLOSED = '2026-12-26T12:00:00Z';

// The board in `folder`, on `port` (0: one the system chooses), its clock held at `time`.
export async function startBoard(folder, time, port = 0) {
  const board = spawn(BOARD, ['--listen', `127.0.0.1:${port}`, '--database', join(folder, 'board.sqlite'),
    '--posts-per-minute', '0', '--log', join(folder, 'requests.log')],
  { cwd: folder, env: { ...process.env, KELVANO_BOARD_TIME: time }, stdio: ['ignore', 'pipe', 'pipe'] });
  let errors = '';
  board.stderr.on('data', (chunk) => { errors += chunk; });
  const url = await new Promise((resolve, reject) => {
    let said = '';
    board.stdout.on('data', (chunk) => {
      said += chunk;
      const m = said.match(/serving (http:\/\/127\.0\.0\.1:\d+)\//);
      if (m) resolve(m[1]);
    });
    board.on('exit', (code) => reject(new Error(`the board ended with ${code}: ${said}${errors}`)));
  });
  return {
    url, port: Number(new URL(url).port),
    stop: () => new Promise((resolve) => { board.on('exit', resolve); board.kill('SIGTERM'); }),
  };
}

// A test file's board (at NOW) and browser, for its tests.
export function boardAndBrowserForTheTests() {
  const shared = {};
  before(async () => {
    shared.folder = mkdtempSync(join(tmpdir(), 'kelvano-board-web-'));
    shared.board = await startBoard(shared.folder, NOW);
    shared.browser = await startBrowser();
  });
  after(async () => {
    await shared.browser?.close();
    await shared.board?.stop();
    if (shared.folder) rmSync(shared.folder, { recursive: true });
  });
  return shared;
}

// A page of the board's at `path`, every policy violation and page error kept.
export async function boardPage(shared, path, options = {}) {
  const violations = [];
  const page = await openPage(shared.browser, shared.board.url + path.replace(/\?.*/, ''), path.replace(/^[^?]*\??/, ''), {
    ...options,
    before: [() => {
      document.addEventListener('securitypolicyviolation', (e) => {
        (window.kelvanoViolations ||= []).push(e.violatedDirective + ' ' + e.blockedURI);
      });
    }].concat(options.before || []),
  });
  page.on('console', (m) => { if (/Content.Security.Policy/i.test(m.text())) violations.push(m.text()); });
  page.violations = async () => violations.concat(await page.evaluate(() => window.kelvanoViolations || []));
  return page;
}

// The words of the text screen shown, as the page gives them to screen readers.
const heard = (page) => page.$eval('#said', (e) => e.textContent);

// Waits until the screen's words are new and include `words`.
async function untilHeard(page, before, words, timeoutMs = 60000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const now = await heard(page);
    if (now !== before && now.includes(words)) return now;
    if (page.errors.length) throw new Error('the page failed: ' + page.errors.join('; '));
    if (Date.now() > end) throw new Error(`never heard "${words}"; the screen says: ${now}`);
    await sleep(20);
  }
}

// The set-up answered as each question comes, at difficulty 10 (the race's
// screens stay up the shortest): then the race sails itself to the results.
// `key(name)` presses a key, by the keyboard or by a tap.
export async function sailToTheResults(page, key) {
  const line = async (text) => {
    for (const c of text) await key(c);
    await key('Enter');
  };
  let words = await untilHeard(page, '', '1 TO 10');
  await line('10');
  // The forecast, the tide table and the wind at the line, each a key.
  for (const what of ['FORECAST', 'TIDE', 'WIND']) {
    words = await untilHeard(page, words, '');
    if (!words.toUpperCase().includes(what)) throw new Error(`no ${what.toLowerCase()} screen: ${words}`);
    await key('Space');
  }
  // The chart, which says nothing to a screen reader, waits for a key too.
  await sleep(200);
  await key('Space');
  words = await untilHeard(page, words, 'C OR B');
  await line('B');
  words = await untilHeard(page, words, '40 TO 50');
  await line('45');
  await untilHeard(page, words, '1,2,3,4,5,6 OR 7');
  await line('1');
  await page.waitForSelector('#after:not([hidden])', { timeout: 600000 });
}

// The recording the page offers to download, as the browser saves it.
export async function downloaded(page, folder) {
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder, eventsEnabled: true });
  const done = new Promise((resolve) => cdp.on('Browser.downloadProgress', (e) => e.state === 'completed' && resolve()));
  const name = await page.$eval('#download', (a) => (a.hidden ? null : a.download));
  if (name === null) return null;
  await page.click('#download');
  await done;
  return readFileSync(join(folder, name), 'utf8');
}

export const boardLine = (page) => page.$eval('#board', (e) => (e.hidden ? null : e.textContent));
