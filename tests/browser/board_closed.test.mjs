// The board's page never offers a post the board is bound to refuse: a day
// whose board is closed is said to be practice before the race, and offers
// no post after it; a day that closes while it is sailed (the board started
// again with its clock past the day's last posting time) shows the board's
// reason when posted, keeps the recording and offers today's race.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { DAY, CLOSED, boardAndBrowserForTheTests, boardPage, sailToTheResults, boardLine, startBoard, downloaded } from './board_support.mjs';

const shared = boardAndBrowserForTheTests();
const press = (page) => (k) => page.keyboard.press(k);

test('a closed day is sailed for practice and offers no post', async () => {
  const page = await boardPage(shared, '/?day=9850&speed=50');
  await page.waitForFunction(() => !document.getElementById('board').hidden);
  assert.equal(await boardLine(page), 'Day 9850\u2019s board is closed: this race is for practice. Sail today\'s race');
  await sailToTheResults(page, press(page));
  assert.equal(await page.$eval('#post', (b) => b.hidden), true, 'no post offered');
  assert.equal(await boardLine(page), 'Day 9850\u2019s board is closed: this race was for practice. Sail today\'s race');
  assert.match(await downloaded(page, shared.folder), /^seed 9850$/m);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a day that closes while it is sailed shows the board\'s refusal, keeps the recording and offers today\'s race', async () => {
  const page = await boardPage(shared, `/?day=${DAY}&speed=50`);
  await sailToTheResults(page, press(page));
  const offer = await page.waitForSelector('#post:not([hidden])');
  // The board is started again on its port, its clock past the day's last posting time.
  await shared.board.stop();
  shared.board = await startBoard(shared.folder, CLOSED, shared.board.port);
  await offer.click();
  await page.type('#board-name', 'Ann');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => /refused/.test(document.getElementById('board').textContent), { timeout: 60000 });
  assert.equal(await boardLine(page), `The board refused it: day ${DAY} is not today anywhere on Earth: its board takes posts ` +
    'from 2026-12-24T10:00:00Z until 2026-12-26T12:00:00Z. The recording is yours to download. Sail today\'s race');
  assert.equal(await offer.evaluate((b) => b.hidden), true, 'not offered again');
  assert.match(await downloaded(page, shared.folder), new RegExp(`^seed ${DAY}$`, 'm'));
  assert.equal((await (await fetch(`${shared.board.url}/api/days/${DAY}`)).json()).total, 0);
  // Today's race is the board's today now.
  await page.click('#board a');
  await page.waitForFunction(() => /^KELVANO - day /.test(document.title));
  assert.equal(await page.title(), `KELVANO - day ${DAY + 1}`);
  assert.deepEqual(page.errors, []);
  await page.close();
});
