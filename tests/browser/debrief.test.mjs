// After a game the page shows the player's result line and the debrief under
// the picture, as the native replay of the same recording prints them; while
// the next game plays they are hidden, and its own replace them.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  pageAndBrowserForTheTests, openPage, nextScreen, screens, debriefNatively, debriefShown, sleep, SET_UP,
} from './support.mjs';

const site = pageAndBrowserForTheTests();
let folder;
before(() => {
  folder = mkdtempSync(join(tmpdir(), 'kelvano-debrief-'));
});
after(() => {
  if (folder) rmSync(folder, { recursive: true });
});

const SPEED = 200;
// Keys in the race open the helm's dialog, every question answered no, until
// the recording runs out in the middle of the race.
const CUT_SHORT = SET_UP + 'line N\n'.repeat(14);

async function open(page, name, recording) {
  writeFileSync(join(folder, name), recording);
  await (await page.$('#open')).uploadFile(join(folder, name));
}

// Waits until the replay of `day` has ended: the page offers to sail it again.
async function gameOver(page, day, timeoutMs = 120000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const over = await page.evaluate((d) => document.title === `KELVANO - replay of day ${d}` && !document.getElementById('after').hidden, day);
    if (over) return;
    if (page.errors.length) throw new Error('the page failed: ' + page.errors.join('; '));
    if (Date.now() > end) throw new Error(`day ${day} did not end`);
    await sleep(50);
  }
}

// Where an element lies on the page, in CSS pixels.
const box = (page, id) => page.$eval('#' + id, (e) => {
  const r = e.getBoundingClientRect();
  return { top: r.top + window.scrollY, bottom: r.bottom + window.scrollY, left: r.left, right: r.right };
});

test('a replayed race ends with the result line and the debrief under the picture, hidden again while the next game plays', async () => {
  const page = await openPage(site.browser, site.server.url, `speed=${SPEED}&debug=trace`, { width: 800, height: 700 });
  await nextScreen(page, 0);
  assert.deepEqual(await debriefShown(page), { line: null, text: null }, 'nothing before a game has ended');
  const playedOn = await box(page, 'stage');

  const first = `seed 3\n${SET_UP}`;
  await open(page, 'day-3.txt', first);
  // While it plays, the page's title and its status line say it is a replay.
  await page.waitForFunction(() => document.title === 'KELVANO - replay of day 3' &&
    document.getElementById('status').textContent === 'replay of day 3', { polling: 'mutation', timeout: 60000 });
  await gameOver(page, 3);
  const native = debriefNatively(first);
  assert.match(native.line, /^KELVANO day 3: \dth of 6, ahead of \d, score \d+, race \d h \d+ min$/);
  assert.match(native.text, /^KELVANO day 3 debrief: /);
  assert.deepEqual(await debriefShown(page), native);

  // Under the picture and the bar, clear of both, in a monospace font; the
  // picture keeps the size it was played at.
  const [stage, bar, debrief] = [await box(page, 'stage'), await box(page, 'bar'), await box(page, 'debrief')];
  assert.deepEqual(stage, playedOn);
  assert.ok(stage.bottom <= bar.top && bar.bottom <= debrief.top, `picture ${stage.bottom}, bar ${bar.top}-${bar.bottom}, debrief from ${debrief.top}`);
  const text = await page.$eval('#debrief-text', (e) => {
    const style = getComputedStyle(e);
    return { font: style.fontFamily, colour: style.color, width: e.scrollWidth, shown: e.clientWidth };
  });
  assert.equal(text.font, 'monospace');
  assert.equal(text.colour, 'rgb(204, 204, 204)');
  assert.ok(text.width <= text.shown, `its 80 columns fit the page: ${text.width} of ${text.shown} pixels`);

  // The game is over: the keys scroll the page down to it, as on any page.
  assert.equal(await page.evaluate(() => window.scrollY), 0);
  await page.keyboard.press('PageDown');
  await page.waitForFunction(() => window.scrollY > 0);
  await page.evaluate(() => window.scrollTo({ top: 0, behavior: 'instant' }));
  await page.waitForFunction(() => window.scrollY === 0);

  // The bar's link to it brings it into view.
  await page.click('#to-debrief');
  await page.waitForFunction(() => window.scrollY > 0 && document.getElementById('debrief').getBoundingClientRect().top < innerHeight / 2);

  // The result line's button puts it on the clipboard.
  await site.browser.defaultBrowserContext().overridePermissions(new URL(site.server.url).origin, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  await page.click('#copy');
  await page.waitForFunction(() => document.getElementById('copy').textContent === 'Copied');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), native.line);

  // The next game hides them from its first screen on, through its race:
  // whether the debrief showed is noted at every screen the game shows.
  const seen = (await screens(page)).count;
  await page.evaluate(() => {
    window.debriefAtScreens = [];
    window.kelvanoTranscript.push = function (line) {
      if (line.startsWith('{"type":"screen"'))
        window.debriefAtScreens.push({ mode: JSON.parse(line).mode, hidden: document.getElementById('debrief').hidden });
      return Array.prototype.push.call(this, line);
    };
  });
  const second = `seed 11\n${CUT_SHORT}`;
  await open(page, 'day-11.txt', second);
  await gameOver(page, 11);
  const shownAt = await page.evaluate(() => window.debriefAtScreens);
  assert.equal((await screens(page)).count, seen + shownAt.length);
  assert.ok(shownAt.filter((at) => at.mode === 'graphics').length >= 5, 'the next game sailed some of its race');
  assert.deepEqual(shownAt.filter((at) => !at.hidden), [], 'the debrief is hidden at every screen of the next game');

  // It stops in the middle of the race: its debrief says so, and there is no result to share.
  const cut = debriefNatively(second);
  assert.equal(cut.line, '');
  assert.match(cut.text, /^KELVANO day 11 debrief: the race did not finish; it stopped after /);
  assert.deepEqual(await debriefShown(page), { line: null, text: cut.text });
  assert.deepEqual(page.errors, []);
  await page.close();
});
