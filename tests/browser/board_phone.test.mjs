// The board's page on a phone (390 x 844, touched): `/` with nothing in the
// address sails the board's today by taps on the key row alone, the name
// shown beside the offer is changed and the race posted by a tap; the board lists the native
// replay's result, and the day's board fits the phone's width, its rows
// folded, with no sideways scrolling.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { debriefNatively, tapKey } from './support.mjs';
import { DAY, boardAndBrowserForTheTests, boardPage, sailToTheResults, boardLine } from './board_support.mjs';

const shared = boardAndBrowserForTheTests();
const PHONE = { width: 390, height: 844, touch: true };
const NAME = 'Zoë';

// How much wider than the window the document is, in CSS pixels.
const overflow = (page) => page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);

test('a race tapped on a phone is posted under a name and listed with the native replay\'s result', async () => {
  // A name kept from an earlier visit, changed before the post.
  const page = await boardPage(shared, '/', { ...PHONE, before: () => localStorage.setItem('kelvano-board-name', 'Ann') });
  await sailToTheResults(page, (k) => tapKey(page, k));
  const offer = await page.waitForSelector('#post:not([hidden])');
  assert.equal(await page.$eval('#posting-as', (e) => e.textContent), 'posting as Ann \u00b7 change');
  await (await page.$('#posting-as a')).tap();
  const entry = await page.waitForSelector('#board-name');
  assert.equal(await entry.evaluate((e) => e.value), 'Ann');
  await entry.tap();
  await entry.evaluate((e) => e.select());
  await page.keyboard.type(NAME);
  await (await page.$('#name-done')).tap();
  assert.equal(await page.$eval('#posting-as', (e) => e.textContent), `posting as ${NAME} \u00b7 change`);
  assert.match(await boardLine(page), new RegExp(`^Day ${DAY}, for the board at `), 'the line says again what the race is for');
  await offer.tap();
  await page.waitForFunction(() => /^On the board/.test(document.getElementById('board').textContent), { timeout: 60000 });
  assert.equal(await page.$eval('#posting-as', (e) => e.textContent), `posting as ${NAME} \u00b7 change`);
  assert.equal(await overflow(page), 0, 'the page fits the phone\'s width');

  const day = await (await fetch(`${shared.board.url}/api/days/${DAY}`)).json();
  assert.equal(day.total, 1);
  const [listed] = day.entries;
  assert.equal(listed.name, NAME);
  const native = debriefNatively(await (await fetch(shared.board.url + listed.recording)).text());
  assert.ok(native.line.includes(`: ${listed.placeText}, `) && native.line.includes(`, score ${listed.score}, `), native.line);
  assert.equal(await boardLine(page),
    `On the board: ${listed.placeText}, score ${listed.score}, rank 1 of day ${DAY}. The board of day ${DAY} Race the leader`);
  assert.deepEqual(await page.violations(), []);
  assert.deepEqual(page.errors, []);

  // The day's board on the phone: no wider than it, each row's columns folded under the name.
  await page.goto(`${shared.board.url}/days/${DAY}`);
  assert.equal(await overflow(page), 0, 'the day\'s board fits the phone\'s width');
  const row = await page.$eval('tbody tr', (tr) => {
    const at = (selector) => tr.querySelector(selector).getBoundingClientRect();
    return { name: at('td.name').top, score: at('td[data-label="score"]').top, right: tr.getBoundingClientRect().right };
  });
  assert.ok(row.score > row.name, 'the score is under the name');
  assert.ok(row.right <= 390, 'the row fits');
  assert.deepEqual(await page.violations(), []);
  await page.close();
});
