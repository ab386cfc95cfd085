// The board's page as a player meets it: `/` with nothing in the address
// sails the board's today, played by key events to the results; the post
// goes under a name asked once and shown beside the offer; the board's own
// replay gives the result the page shows and the board lists, the native
// replay's; a post whose answer a proxy lost is, posted again, the entry
// already on the board; all under the board's Content-Security-Policy.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { debriefNatively, debriefShown } from './support.mjs';
import { DAY, boardAndBrowserForTheTests, boardPage, sailToTheResults, boardLine } from './board_support.mjs';

const shared = boardAndBrowserForTheTests();
const NAME = 'Ann <b>';

test('the board\'s page sails today, posts the race under a name asked once, and the board lists the native replay\'s result', async () => {
  const page = await boardPage(shared, '/');
  await page.waitForFunction(() => /^KELVANO - day /.test(document.title));
  assert.equal(await page.title(), `KELVANO - day ${DAY}`, 'the board\'s today');
  const host = new URL(shared.board.url).host;
  assert.equal(await boardLine(page),
    `Day ${DAY}, for the board at ${host}: it takes posts until 2026-12-26 12:00 UTC. The board of day ${DAY}`);
  await sailToTheResults(page, (k) => page.keyboard.press(k));
  const offer = await page.waitForSelector('#post:not([hidden])');
  assert.equal(await offer.evaluate((b) => b.textContent), `Post to the board of day ${DAY}`);
  assert.equal(await page.$eval('#posting-as', (e) => e.textContent), '', 'no name yet');

  // The first post asks the name, in the page; Enter there is the entry's, not the game's.
  await offer.click();
  await page.waitForSelector('#board-name');
  assert.match(await boardLine(page), /^Your name on the board, 1 to 24 characters \(a name is not a login\):/);
  await page.type('#board-name', NAME);
  // A proxy that loses the board's answer: the post reaches the board, the page hears 502.
  await page.setRequestInterception(true);
  let relayed = null;
  const lostAnswer = async (r) => {
    if (r.method() !== 'POST') return r.continue();
    relayed = await fetch(r.url(), { method: 'POST', body: r.postData(), headers: { 'Content-Type': 'text/plain' } });
    return r.respond({ status: 502, contentType: 'text/html', body: '<html><body>Bad Gateway</body></html>' });
  };
  page.on('request', lostAnswer);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => /could not take it/.test(document.getElementById('board').textContent), { timeout: 60000 });
  assert.equal(relayed.status, 201);
  assert.equal(await boardLine(page),
    'The board could not take it: 502 Bad Gateway. The recording is yours to download. Sail today\'s race');
  assert.equal(await page.$eval('#board a', (a) => a.getAttribute('href')), '/');
  assert.equal(await page.title(), `KELVANO - day ${DAY}`, 'Enter in the name did not sail another day');
  assert.equal(await page.$eval('#posting-as', (e) => e.textContent), `posting as ${NAME} \u00b7 change`);
  assert.equal(await page.evaluate(() => localStorage.getItem('kelvano-board-name')), NAME);
  page.off('request', lostAnswer);
  await page.setRequestInterception(false);

  // Posted again, it is the entry already there, under its first name.
  await offer.click();
  await page.waitForFunction(() => /^Already on the board/.test(document.getElementById('board').textContent), { timeout: 60000 });
  assert.equal(await boardLine(page), `Already on the board as ${NAME}, rank 1. The board of day ${DAY} Race the leader`);
  assert.equal(await page.$eval('#board a', (a) => a.getAttribute('href')), `/days/${DAY}`);
  assert.equal(await page.$eval('#board a:last-child', (a) => a.getAttribute('href')), '/?ghost=/entries/1/recording');
  assert.equal(await offer.evaluate((b) => b.hidden), true, 'posted: not offered again');

  // The board's entry is the native replay of the recording it stored, as the page shows it.
  const day = await (await fetch(`${shared.board.url}/api/days/${DAY}`)).json();
  assert.equal(day.total, 1);
  const entry = day.entries[0];
  assert.equal(entry.name, NAME);
  assert.equal(entry.difficulty, 10);
  const recording = await (await fetch(shared.board.url + entry.recording)).text();
  assert.match(recording, new RegExp(`^seed ${DAY}$`, 'm'));
  const native = debriefNatively(recording);
  assert.ok(native.line.includes(`: ${entry.placeText}, `) && native.line.includes(`, score ${entry.score}, `), native.line);
  assert.equal((await debriefShown(page)).line, native.line);
  assert.deepEqual(await page.violations(), []);
  assert.deepEqual(page.errors, []);

  // The board's page shows the name as text, and "watch" says whose race it is.
  await page.goto(`${shared.board.url}/days/${DAY}`);
  assert.equal(await page.$eval('td.name', (e) => e.textContent), NAME);
  assert.equal(await page.$eval('p.sail a', (a) => a.getAttribute('href')), `/?day=${DAY}`);
  const watch = await page.$eval('a[href^="/?watch="]', (a) => a.getAttribute('href'));
  assert.equal(watch, `${entry.watch}&by=${encodeURIComponent(NAME)}&rank=1`);
  assert.deepEqual(await page.violations(), []);
  await page.close();

  // Watching plays the stored recording on the page, to the same result.
  const watching = await boardPage(shared, watch + '&speed=1000');
  await watching.waitForFunction(() => /^Watching/.test(document.getElementById('board').textContent), { timeout: 60000 });
  assert.equal(await boardLine(watching), `Watching ${NAME}\u2019s race, rank 1 on the board of day ${DAY}. The board of day ${DAY}`);
  await watching.waitForFunction(() => !document.getElementById('debrief').hidden, { timeout: 120000 });
  assert.deepEqual(await debriefShown(watching), native);
  assert.equal(await watching.$eval('#post', (b) => b.hidden), true, 'a watched race is not offered again');
  assert.deepEqual(await watching.violations(), []);
  assert.deepEqual(watching.errors, []);
  await watching.close();
});

test('a recording of another site is never fetched to watch', async () => {
  const page = await boardPage(shared, '/?watch=//example.invalid/recording');
  await page.waitForFunction(() => document.getElementById('said').textContent !== '');
  const fetched = await page.evaluate(() => performance.getEntriesByType('resource').map((r) => r.name));
  assert.deepEqual(fetched.filter((u) => !u.startsWith(shared.board.url)), []);
  assert.deepEqual(await page.violations(), []);
  assert.deepEqual(page.errors, []);
  await page.close();
});
