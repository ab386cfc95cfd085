// The page as a regatta board serves it: a race played by key events is
// posted with the offer after the results, under a name asked once; the
// board's own replay gives the result the page then shows, the board lists
// it, and "watch" plays the stored recording on the page, all under the
// board's Content-Security-Policy.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startBrowser, openPage, nextScreen, typeLine, promptOf, debriefNatively, debriefShown, sleep } from './support.mjs';

const BOARD = process.env.KELVANO_BOARD;  // kelvano-board, with the page built in
if (!BOARD) throw new Error('KELVANO_BOARD names the board program (scripts/test-web)');
const DAY = 9855, NOW = '2026-12-25T10:00:00Z', NAME = 'Ann <b>';

// The board on a port of its own, its clock held on day 9855, until the tests end.
async function startBoard(folder) {
  const board = spawn(BOARD, ['--listen', '127.0.0.1:0', '--database', join(folder, 'board.sqlite'), '--posts-per-minute', '0'],
    { cwd: folder, env: { ...process.env, KELVANO_BOARD_TIME: NOW }, stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    let said = '';
    board.stdout.on('data', (chunk) => {
      said += chunk;
      const m = said.match(/serving (http:\/\/127\.0\.0\.1:\d+)\//);
      if (m) resolve(m[1]);
    });
    board.on('exit', (code) => reject(new Error(`the board ended with ${code}: ${said}`)));
  });
  return { url, stop: () => new Promise((resolve) => { board.on('exit', resolve); board.kill('SIGTERM'); }) };
}

const shared = {};
before(async () => {
  shared.folder = mkdtempSync(join(tmpdir(), 'kelvano-board-web-'));
  shared.board = await startBoard(shared.folder);
  shared.browser = await startBrowser();
});
after(async () => {
  await shared.browser?.close();
  await shared.board?.stop();
  if (shared.folder) rmSync(shared.folder, { recursive: true });
});

// A page of the board's, every policy violation and page error kept.
async function boardPage(query) {
  const violations = [];
  const page = await openPage(shared.browser, shared.board.url + '/', query, {
    before: () => document.addEventListener('securitypolicyviolation', (e) => {
      (window.kelvanoViolations ||= []).push(e.violatedDirective + ' ' + e.blockedURI);
    }),
  });
  page.on('console', (m) => { if (/Content.Security.Policy/i.test(m.text())) violations.push(m.text()); });
  page.violations = async () => violations.concat(await page.evaluate(() => window.kelvanoViolations || []));
  return page;
}

// The set-up's answers, then no to every dialog: the race sails itself.
function answer(screen) {
  if (screen.wait === 'key') return { key: 'Enter' };
  const prompt = promptOf(screen);
  if (/1 TO 10/.test(prompt)) return { line: '4' };
  if (/C OR B/.test(prompt)) return { line: 'B' };
  if (/40 TO 50/.test(prompt)) return { line: '45' };
  if (/1,2,3,4,5,6 OR 7/.test(prompt)) return { line: '1' };
  if (/Y OR N/.test(prompt)) return { line: 'N' };
  if (/H OR L/.test(prompt)) return { line: 'H' };
  if (/ENTER ANGLE/.test(prompt)) return { line: '30' };
  throw new Error('no answer for ' + prompt);
}

test('a race played on the board\'s page is posted, verified by the board, listed, and watched again', async () => {
  const page = await boardPage(`day=${DAY}&speed=20&debug=trace`);
  let seen = 0;
  for (;;) {
    const s = await nextScreen(page, seen, 60000);
    seen = s.count;
    if (s.last.wait === 'end') break;
    if (s.last.wait === 'pause') continue;
    const a = answer(s.last);
    if (a.key) await page.keyboard.press(a.key);
    else await typeLine(page, a.line);
  }
  const offer = await page.waitForSelector('#post:not([hidden])');
  assert.equal(await offer.evaluate((b) => b.textContent), `Post to the board of day ${DAY}`);
  // The name is asked once, and kept.
  const asked = [];
  page.on('dialog', (d) => {
    asked.push(d.message());
    d.accept(NAME);
  });
  // A proxy's own error page is named by its status, and the post may be made again.
  await page.setRequestInterception(true);
  const proxyDown = (r) => (r.method() === 'POST'
    ? r.respond({ status: 502, contentType: 'text/html', body: '<html><body>Bad Gateway</body></html>' })
    : r.continue());
  page.on('request', proxyDown);
  await offer.click();
  await page.waitForFunction(() => /^The board could not/.test(document.getElementById('posted').textContent),
    { timeout: 60000 });
  assert.equal(await page.$eval('#posted', (e) => e.textContent), 'The board could not take it: 502 Bad Gateway');
  assert.equal(await offer.evaluate((b) => b.disabled), false);
  page.off('request', proxyDown);
  await page.setRequestInterception(false);
  await offer.click();
  await page.waitForFunction(() => /^The board (sailed|refused)/.test(document.getElementById('posted').textContent),
    { timeout: 60000 });
  const posted = await page.$eval('#posted', (e) => e.textContent);
  assert.equal(asked.length, 1);
  assert.match(asked[0], /a name is not a login/);
  assert.equal(await page.evaluate(() => localStorage.getItem('kelvano-board-name')), NAME);

  // The board's entry is the native replay of the recording it stored.
  const day = await (await fetch(`${shared.board.url}/api/days/${DAY}`)).json();
  assert.equal(day.total, 1);
  const entry = day.entries[0];
  assert.equal(entry.name, NAME);
  assert.equal(entry.difficulty, 4);
  const recording = await (await fetch(shared.board.url + entry.recording)).text();
  assert.match(recording, new RegExp(`^seed ${DAY}$`, 'm'));
  const native = debriefNatively(recording);
  assert.ok(native.line.includes(`: ${entry.placeText}, `) && native.line.includes(`, score ${entry.score}, `), native.line);
  assert.equal(posted, `The board sailed it: ${entry.placeText}, score ${entry.score}, rank 1 on day ${DAY} The board`);
  assert.equal((await debriefShown(page)).line, native.line);
  // Posting it again is the same entry, and asks no name.
  await page.$eval('#post', (b) => { b.disabled = false; });
  await page.click('#post');
  await page.waitForFunction(() => /posted before/.test(document.getElementById('posted').textContent), { timeout: 60000 });
  assert.equal(asked.length, 1);
  assert.deepEqual(await page.violations(), []);
  assert.deepEqual(page.errors, []);

  // The board's page shows the name as text and links to watch it.
  await page.goto(`${shared.board.url}/days/${DAY}`);
  assert.equal(await page.$eval('td.name', (e) => e.textContent), NAME);
  const watch = await page.$eval('a[href^="/?watch="]', (a) => a.getAttribute('href'));
  assert.equal(watch, entry.watch);
  assert.deepEqual(await page.violations(), []);
  await page.close();

  // Watching plays the stored recording on the page, to the same result.
  const watching = await boardPage(`watch=${entry.recording}&speed=1000`);
  await watching.waitForFunction(() => !document.getElementById('debrief').hidden, { timeout: 120000 });
  assert.deepEqual(await debriefShown(watching), native);
  assert.equal(await watching.$eval('#post', (b) => b.hidden), true, 'a watched race is not offered again');
  assert.deepEqual(await watching.violations(), []);
  assert.deepEqual(watching.errors, []);
  await watching.close();
});

test('a recording of another site is never fetched to watch', async () => {
  const page = await boardPage('watch=//example.invalid/recording&debug=trace');
  await nextScreen(page, 0, 60000);
  const fetched = await page.evaluate(() => performance.getEntriesByType('resource').map((r) => r.name));
  assert.deepEqual(fetched.filter((u) => !u.startsWith(shared.board.url)), []);
  assert.deepEqual(await page.violations(), []);
  assert.deepEqual(page.errors, []);
  await page.close();
});
