// "race" on the day's board sails the entry's day with its recording as a
// ghost: fetched from the board's own origin before the game starts, its
// yacht drawn in magenta over the chart, the debrief ending with the splits
// the native program gives for the same two recordings, and the race itself
// the one the native program sails without a ghost. After a post the page
// offers to race the day's leader. A ghost's address on another origin is
// never fetched. On a phone the same race is tapped to its results.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { PROGRAM, SET_UP, debriefShown, readPicture, replayNatively, screenOf, sleep, tapKey, watchStatuses } from './support.mjs';
import { DAY, boardAndBrowserForTheTests, boardPage, boardLine, downloaded, sailToTheResults } from './board_support.mjs';

const shared = boardAndBrowserForTheTests();
const GHOST_MAGENTA = 0xff55ff;
const leaderRecording = `format 3\nseed ${DAY}\n${SET_UP}end 13\n`;

// The leader on the board, and the day's board's "race" link to it.
async function raceLink() {
  const posted = await fetch(`${shared.board.url}/api/days/${DAY}/entries?name=Leader`, { method: 'POST', body: leaderRecording });
  assert.ok(posted.status === 201 || posted.status === 200, await posted.text());
  const html = await (await fetch(`${shared.board.url}/days/${DAY}`)).text();
  return html.match(/href="(\/\?ghost=[^"]+)">race</)[1];
}

// The native program's debrief of `recording` sailed beside `ghost`.
function debriefBesideNatively(recording, ghost) {
  const folder = mkdtempSync(join(tmpdir(), 'kelvano-web-'));
  try {
    writeFileSync(join(folder, 'recording.txt'), recording);
    writeFileSync(join(folder, 'ghost.txt'), ghost);
    execFileSync(PROGRAM, ['--headless', '--play', join(folder, 'recording.txt'), '--ghost', join(folder, 'ghost.txt'),
      '--debrief', join(folder, 'debrief.txt')]);
    return readFileSync(join(folder, 'debrief.txt'), 'utf8');
  } finally {
    rmSync(folder, { recursive: true });
  }
}

// Watches the canvas while the race runs: how many of its looks showed the ghost's magenta on the chart.
function watchForTheGhost(page) {
  let looks = 0, seen = 0, done = false;
  const watching = (async () => {
    while (!done) {
      const picture = await readPicture(page).catch(() => null);
      if (picture) {
        ++looks;
        if (screenOf(picture).includes(GHOST_MAGENTA)) ++seen;
      }
      await sleep(150);
    }
  })();
  return async () => {
    done = true;
    await watching;
    return { looks, seen };
  };
}

test('"race" sails the day against the entry as a ghost, to the splits the native program gives, and then offers the leader', async () => {
  const link = await raceLink();
  assert.equal(link, '/?ghost=/entries/1/recording');
  const page = await boardPage(shared, link + '&debug=trace', { before: watchStatuses });
  await page.waitForFunction(() => /^KELVANO - day /.test(document.title));
  assert.equal(await page.title(), `KELVANO - day ${DAY}`, 'the ghost\'s day');
  assert.match(await boardLine(page), new RegExp(`^Day ${DAY} against a ghost, the magenta diamond on the chart`));
  const stop = watchForTheGhost(page);
  await sailToTheResults(page, (k) => page.keyboard.press(k));
  const { looks, seen } = await stop();
  assert.ok(seen > 0, `the ghost showed on the chart (${seen} of ${looks} looks)`);
  // Beside the ghost the status line still says how to take the helm.
  const statuses = await page.evaluate(() => window.statusesSeen);
  assert.ok(statuses.some((t) => t.endsWith('any key: take the helm')), statuses.join('\n'));

  const recording = await downloaded(page, shared.folder);
  const shown = await debriefShown(page);
  assert.match(shown.text, /\nAgainst the ghost:\n/);
  assert.equal(shown.text, debriefBesideNatively(recording, leaderRecording));
  // The race is the one the native program sails from the same keys without a ghost.
  const native = replayNatively(recording);
  try {
    const trace = await page.evaluate(() => window.kelvanoTrace);
    assert.deepEqual(trace, native.trace);
  } finally {
    native.remove();
  }

  // Posted, the page offers the day's leader to race next.
  await page.evaluate(() => localStorage.setItem('kelvano-board-name', 'Racer'));
  await (await page.waitForSelector('#post:not([hidden])')).click();
  await page.waitForFunction(() => /^On the board/.test(document.getElementById('board').textContent), { timeout: 60000 });
  const day = await (await fetch(`${shared.board.url}/api/days/${DAY}`)).json();
  const leader = await page.$eval('#board', (e) => [...e.querySelectorAll('a')].find((a) => a.textContent === 'Race the leader')?.getAttribute('href'));
  assert.equal(leader, '/?ghost=' + day.entries[0].recording);
  assert.deepEqual(await page.violations(), []);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a ghost\'s address on another origin is never fetched, and the race sails without one', async () => {
  const page = await boardPage(shared, '/?ghost=' + encodeURIComponent('http://127.0.0.2:9/entries/1/recording'), {
    before: () => {
      window.kelvanoFetched = [];
      const real = window.fetch.bind(window);
      window.fetch = (url, ...rest) => {
        window.kelvanoFetched.push(String(url));
        return real(url, ...rest);
      };
    },
  });
  const requests = [];
  page.on('request', (r) => requests.push(r.url()));
  await page.waitForFunction(() => /no ghost/.test(document.getElementById('status').textContent), { timeout: 30000 });
  assert.match(await page.$eval('#status', (e) => e.textContent), /no ghost: its address is not one of this board.s own/);
  assert.deepEqual(await page.evaluate(() => window.kelvanoFetched), []);
  assert.deepEqual(requests.filter((u) => !u.startsWith(shared.board.url)), []);
  await page.close();
});

test('on a phone, "race" from the day\'s board is tapped to the results against the ghost', async () => {
  await raceLink();
  const page = await boardPage(shared, `/days/${DAY}`, { width: 390, height: 844, touch: true });
  await (await page.$('a[href^="/?ghost="]')).tap();
  await page.waitForFunction(() => /against a ghost/.test(document.getElementById('board')?.textContent || ''), { timeout: 60000 });
  const stop = watchForTheGhost(page);
  await sailToTheResults(page, (k) => tapKey(page, k));
  const { seen } = await stop();
  assert.ok(seen > 0, 'the ghost showed on the phone\'s chart');
  assert.match((await debriefShown(page)).text, /\nAgainst the ghost:\n/);
  assert.deepEqual(page.errors, []);
  await page.close();
});
