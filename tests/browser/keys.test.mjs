// The page's own keys never reach the game; the browser's shortcuts stay the browser's.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { servePage, startBrowser, openPage, nextScreen, promptOf } from './support.mjs';

let server, browser;
before(async () => {
  server = await servePage();
  browser = await startBrowser();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

// Which keys the page kept from the browser, as a listener after the page's sees them.
const watchKeys = () => page => page.evaluate(() => {
  window.keysSeen = [];
  window.addEventListener('keydown', (e) => window.keysSeen.push([e.key, e.ctrlKey, e.defaultPrevented]));
});

test('F11 and Ctrl+M never reach the game, Ctrl+R is left to the browser', async () => {
  const page = await openPage(browser, server.url, 'day=3&debug=trace');
  let s = await nextScreen(page, 0);
  while (s.last.wait !== 'line') s = await nextScreen(page, s.count);
  assert.match(promptOf(s.last), /1 TO 10/);
  await watchKeys()(page);

  await page.keyboard.press('F11');
  await page.keyboard.down('Control');
  await page.keyboard.press('m');
  await page.keyboard.press('r');
  await page.keyboard.up('Control');
  await page.keyboard.press('0');  // out of the range: asked again below it
  await page.keyboard.press('Enter');

  const after = await nextScreen(page, s.count);
  assert.equal(after.count, s.count + 1, 'only Enter ended the entry');
  // The entry echoed the 0 alone: neither F11 nor the letters of Ctrl+M and Ctrl+R reached it.
  const echoed = after.last.rows.find((r) => r.startsWith('ENTER A NUMBER FROM 1 TO 10 :0'));
  assert.equal(echoed.trimEnd(), 'ENTER A NUMBER FROM 1 TO 10 :0');
  assert.match(promptOf(after.last), /1 TO 10/);
  const seen = await page.evaluate(() => window.keysSeen.filter(([key]) => key !== 'Control'));
  assert.deepEqual(seen, [['F11', false, true], ['m', true, true], ['r', true, false], ['0', false, true], ['Enter', false, true]]);
  assert.equal(await page.$eval('#mute', (b) => b.textContent), 'Sound on', 'Ctrl+M muted the sound');
  assert.deepEqual(page.errors, []);
  await page.close();
});
