// "watch" on the day's board plays the entry's recording at the speed its
// viewer chooses (16 to begin with; Space pauses, + goes faster), and
// waits no real time at a question: only the race's own pauses are paced.
// The recording's player took minutes over the set-up, as one made at
// --speed 50 does; the page's clock is the test's own, whose time passes
// only as the page's timers ask, at once.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sleep } from './support.mjs';
import { DAY, boardAndBrowserForTheTests, boardPage, boardLine } from './board_support.mjs';

const shared = boardAndBrowserForTheTests();

// The set-up's answers at difficulty 10, each after a minute's thought.
const ANSWERS = [['1', '0', 'Enter'], ['Enter'], ['Enter'], ['Enter'], ['Enter'], ['B', 'Enter'], ['4', '5', 'Enter'], ['1', 'Enter']];
const THOUGHT_SECONDS = 60;
const recording = `# a game of KELVANO, recorded\nversion 0.1.0\nformat 3\nseed ${DAY}\n` +
  ANSWERS.map((keys) => `wait ${THOUGHT_SECONDS}.000000\n` + keys.map((k) => `key ${k}\n`).join('')).join('') +
  `end ${ANSWERS.flat().length}\n`;

// Every timer the page sets is kept, with the wait of the screen the game
// shows as it is set; each fires at once, the page's clock (its real time
// and the delays so far) moving on by its delay.
function testClock() {
  let offset = 0, seen = 0, wait = null;
  const realNow = performance.now.bind(performance), realTimeout = window.setTimeout.bind(window);
  performance.now = () => realNow() + offset;
  window.kelvanoTimers = [];
  window.kelvanoClock = () => performance.now();
  const screenWait = () => {
    const lines = window.kelvanoTranscript || [];
    for (; seen < lines.length; seen++) if (lines[seen].startsWith('{"type":"screen"')) wait = JSON.parse(lines[seen]).wait;
    return wait;
  };
  window.setTimeout = (call, ms = 0, ...rest) => {
    window.kelvanoTimers.push({ ms, wait: screenWait(), replay: document.title.includes('replay') });
    return realTimeout(() => {
      offset += ms;
      call(...rest);
    }, 0);
  };
}

async function watchLink() {
  const posted = await fetch(`${shared.board.url}/api/days/${DAY}/entries?name=Cy`, { method: 'POST', body: recording });
  assert.ok(posted.status === 201 || posted.status === 200, await posted.text());
  const html = await (await fetch(`${shared.board.url}/days/${DAY}`)).text();
  return html.match(/href="(\/\?watch=[^"]+)">watch</)[1].replaceAll('&amp;', '&');
}

test('a watch waits no real time at the set-up\'s questions and paces the race at 16 times its speed', async () => {
  const page = await boardPage(shared, (await watchLink()) + '&debug=trace', { before: testClock });
  await page.waitForFunction(() => /^Watching/.test(document.getElementById('board').textContent), { timeout: 60000 });
  assert.equal(await boardLine(page), `Watching Cy\u2019s race, rank 1 on the board of day ${DAY}. The board of day ${DAY}`);
  assert.equal(await page.$eval('#speed', (e) => e.textContent), '16\u00d7');
  const startedAt = await page.evaluate(() => window.kelvanoClock());
  await page.waitForFunction(() => !document.getElementById('debrief').hidden, { timeout: 300000 });
  const { timers, took, screens } = await page.evaluate(() => ({
    timers: window.kelvanoTimers, took: window.kelvanoClock(),
    screens: window.kelvanoTranscript.filter((l) => l.startsWith('{"type":"screen"')).map((l) => JSON.parse(l)),
  }));
  // The replay's screens: from its title to its results.
  const replay = screens.slice(screens.findLastIndex((s, i) => i > 0 && s.t === 0));
  const atQuestions = timers.filter((t) => t.replay && (t.wait === 'key' || t.wait === 'line') && t.ms > 0);
  assert.deepEqual(atQuestions, [], 'no paced delay at a question');
  // The race's own pauses, at 16 times their speed, are all the time the watch took.
  let paced = 0;
  for (let i = 0; i + 1 < replay.length; i++) if (replay[i].wait === 'pause') paced += replay[i + 1].t - replay[i].t;
  const seconds = (took - startedAt) / 1000;
  const virtual = replay[replay.length - 1].t;
  // (the first thought runs on under the title, which holds for a moment by itself)
  assert.ok(virtual - paced > (ANSWERS.length - 1) * THOUGHT_SECONDS, `the replay's questions held its player's thought (${virtual - paced} s)`);
  // (The page's clock runs on in real time too, as the page works: a busy machine moves it either way a little.)
  assert.ok(Math.abs(seconds - paced / 16) < 5, `the watch took ${seconds} s of the page's clock, the race's pauses ${paced / 16} s`);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a watch pauses and goes on with Space and goes faster with +', async () => {
  const page = await boardPage(shared, (await watchLink()) + '&debug=trace');
  await page.waitForFunction(() => document.title.includes('replay'), { timeout: 60000 });
  const count = () => page.evaluate(() => window.kelvanoTranscript.length);
  await page.keyboard.press('+');
  assert.equal(await page.$eval('#speed', (e) => e.textContent), '32\u00d7');
  await page.keyboard.press(' ');
  assert.equal(await page.$eval('#pause', (e) => e.textContent), 'Go on');
  const held = await count();
  await sleep(1500);
  assert.equal(await count(), held, 'paused, the race stands still');
  await page.keyboard.press(' ');
  await page.waitForFunction((held) => window.kelvanoTranscript.length > held, { timeout: 10000 }, held);
  assert.equal(await page.$eval('#pause', (e) => e.textContent), 'Pause');
  assert.deepEqual(page.errors, []);
  await page.close();
});
