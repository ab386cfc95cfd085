// The page's own keys never reach the game; the browser's shortcuts stay the browser's.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pageAndBrowserForTheTests, openPage, nextScreen, promptOf } from './support.mjs';

const site = pageAndBrowserForTheTests();

// Which keys the page kept from the browser, as a listener after the page's sees them.
const watchKeys = (page) => page.evaluate(() => {
  window.keysSeen = [];
  window.addEventListener('keydown', (e) => window.keysSeen.push([e.key, e.ctrlKey, e.defaultPrevented]));
});

test('F11 and Ctrl+M never reach the game, Ctrl+R is left to the browser', async () => {
  const page = await openPage(site.browser, site.server.url, 'day=3&debug=trace');
  let s = await nextScreen(page, 0);
  while (s.last.wait !== 'line') s = await nextScreen(page, s.count);
  assert.match(promptOf(s.last), /1 TO 10/);
  await watchKeys(page);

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
  // Ctrl+M muted the sound: the button shows it, and the status line says so for a few seconds.
  assert.deepEqual(await page.$eval('#mute', (b) => [b.textContent, b.getAttribute('aria-pressed')]), ['Sound: off', 'false']);
  assert.equal(await page.$eval('#status', (e) => e.textContent), 'sound off');
  // The 0 was refused: after the notice the status line says what the question takes.
  await page.waitForFunction(() => document.getElementById('status').textContent ===
    'not taken: it takes a whole number from 1 to 10 \u00b7 type your answer, then Enter', { timeout: 30000 });
  // The button turns it on again.
  await page.click('#mute');
  assert.deepEqual(await page.$eval('#mute', (b) => [b.textContent, b.getAttribute('aria-pressed')]), ['Sound: on', 'true']);
  assert.equal(await page.$eval('#status', (e) => e.textContent), 'sound on');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('F1 shows the help page over the game, whose keys are then its own, until Escape', async () => {
  const page = await openPage(site.browser, site.server.url, 'day=3&debug=trace');
  let s = await nextScreen(page, 0);
  while (s.last.wait !== 'line') s = await nextScreen(page, s.count);
  const status = () => page.$eval('#status', (e) => e.textContent);
  // The middle of the picture: the help page's blue, or the game's magenta.
  const middle = () => page.evaluate(() => {
    const c = document.getElementById('screen');
    const [r, g, b] = c.getContext('2d').getImageData(c.width >> 1, c.height >> 1, 1, 1).data;
    return (r << 16) | (g << 8) | b;
  });
  assert.equal(await middle(), 0xaa00aa);
  await page.keyboard.press('F1');
  assert.equal(await status(), 'help: F1 or Escape goes back to the game');
  assert.equal(await middle(), 0x0000aa);
  await page.keyboard.press('9');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Escape');
  assert.equal(await status(), 'takes 1 is easy, 10 is hard \u00b7 type your answer, then Enter');
  assert.equal(await middle(), 0xaa00aa);
  await page.keyboard.press('0');
  await page.keyboard.press('Enter');
  const after = await nextScreen(page, s.count);
  assert.equal(after.count, s.count + 1, 'the keys typed on the help page never reached the game');
  assert.ok(after.last.rows.some((r) => r.trimEnd() === 'ENTER A NUMBER FROM 1 TO 10 :0'));
  assert.deepEqual(page.errors, []);
  await page.close();
});
