// A whole race played in the page by real key events, to the results; the
// recording the page offers replays natively to the same trace, transcript
// and debrief, and the canvas shows the screens the transcript names.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import {
  pageAndBrowserForTheTests, openPage, nextScreen, typeLine, promptOf, readPicture, frameIs, screenOf,
  readFramePng, replayNatively, recordingOffered, debriefNatively, debriefShown, RGBI,
} from './support.mjs';

const site = pageAndBrowserForTheTests();

const DAY = 7, SPEED = 20;

// The page's lines are the native replay's, byte for byte; else the first that differs.
function sameLines(page, native, what) {
  const first = page.findIndex((line, i) => line !== native[i]);
  if (first === -1 && page.length === native.length) return;
  const at = first === -1 ? Math.min(page.length, native.length) : first;
  assert.fail(`${what}: line ${at + 1} of ${page.length} (native ${native.length}) differs:\n page:   ${page[at]}\n native: ${native[at]}`);
}

// What the player answers: the set-up's answers, yes to the first tack, no to the rest.
function answer(screen, state) {
  if (screen.wait === 'key') return { key: 'Enter' };
  const prompt = promptOf(screen);
  if (/1 TO 10/.test(prompt)) return { line: '5' };
  if (/C OR B/.test(prompt)) return { line: 'B' };
  if (/40 TO 50/.test(prompt)) return { line: '45' };
  if (/1,2,3,4,5,6 OR 7/.test(prompt)) return { line: '1' };
  if (/H OR L/.test(prompt)) return { line: 'H' };
  if (/ENTER ANGLE/.test(prompt)) return { line: '30' };
  if (/Y OR N/.test(prompt)) {
    const tack = !state.tacked && screen.rows.some((r) => r.startsWith('WANT TO TACK?'));
    state.tacked ||= tack;
    return { line: tack ? 'Y' : 'N' };
  }
  throw new Error('no answer for ' + prompt);
}

test('a race played by key events replays natively to the same trace and debrief, and the canvas shows its screens', async () => {
  const page = await openPage(site.browser, site.server.url, `day=${DAY}&speed=${SPEED}&debug=trace`);
  const pictures = {};  // what the canvas showed at some of the waits, with the screen's number
  const state = { tacked: false, raceKey: false, setUpDone: false };
  let seen = 0;
  for (;;) {
    let s = await nextScreen(page, seen, 60000);
    const screen = s.last;
    if (screen.wait === 'end') {
      pictures.results ??= { number: s.count, screen, picture: await readPicture(page) };
      break;
    }
    if (screen.mode === 'text' && screen.wait === 'key' && !pictures.forecast)
      pictures.forecast = { number: s.count, screen, picture: await readPicture(page) };
    if (screen.mode === 'graphics' && screen.wait === 'key')
      pictures.chart = { number: s.count, screen, picture: await readPicture(page) };
    if (state.setUpDone && screen.mode === 'graphics' && screen.wait === 'pause') {
      if (!pictures.step) {
        // A step of the race holds its picture for a moment only: read it
        // again when the game has gone on meanwhile.
        const picture = await readPicture(page);
        const still = await nextScreen(page, s.count - 1);
        if (still.count === s.count) pictures.step = { number: s.count, screen, picture };
      }
      if (!state.raceKey) {
        await page.keyboard.press('x');  // a key in the race opens the helm's dialog
        state.raceKey = true;
      }
    }
    seen = s.count;
    if (screen.wait === 'pause') continue;
    const a = answer(screen, state);
    if (screen.mode === 'text' && /1,2,3,4,5,6 OR 7/.test(promptOf(screen))) state.setUpDone = true;
    if (a.key) await page.keyboard.press(a.key);
    else await typeLine(page, a.line);
  }
  assert.ok(state.tacked, 'the race key opened the tack dialog');
  assert.ok(pictures.step, 'a step of the race was read from the canvas');

  const recording = await recordingOffered(page);
  assert.match(recording, new RegExp(`^seed ${DAY}$`, 'm'));
  const title = await page.title();
  assert.equal(title, `KELVANO - day ${DAY}`);
  assert.equal(await page.$eval('#again', (a) => a.textContent), `Sail day ${DAY} again`);
  // The player's result and the debrief, as the native replay prints them.
  const debrief = debriefNatively(recording);
  assert.match(debrief.line, new RegExp(`^KELVANO day ${DAY}: \\d\\w\\w of 6, ahead of \\d, score \\d+, race \\d h \\d+ min$`));
  assert.deepEqual(await debriefShown(page), debrief);
  assert.match(debrief.text, /^Your helm: \d\d:\d\d tack/m, 'the debrief names the tack the player chose');

  const pageTrace = await page.evaluate(() => window.kelvanoTrace);
  const pageTranscript = await page.evaluate(() => window.kelvanoTranscript);
  const native = replayNatively(recording);
  try {
    assert.ok(pageTrace.length > 1000);
    sameLines(pageTrace, native.trace, 'the trace');
    // The native transcript names the frames it saved; the page saves none.
    sameLines(pageTranscript, native.transcript.map((l) => l.replace(/"png":"[^"]*"/, '"png":null')), 'the transcript');

    // The graphics screens on the canvas are the frames the native replay saved, pixel for pixel.
    const screenLines = native.transcript.filter((l) => l.startsWith('{"type":"screen"'));
    for (const name of ['chart', 'step']) {
      const { number, picture } = pictures[name];
      const line = JSON.parse(screenLines[number - 1]);
      assert.equal(line.mode, 'graphics', name);
      const frame = readFramePng(line.png);
      assert.ok(frameIs(picture, frame.palette[0]), `${name}: the frame shows the background colour`);
      const shown = screenOf(picture);
      const wrong = shown.filter((p, i) => p !== frame.pixels[i]).length;
      assert.equal(wrong, 0, `${name}: ${wrong} of 64000 pixels differ from the native frame`);
    }
    // The text screens: the border in its colour around the screen, the text in its colours.
    for (const name of ['forecast', 'results']) {
      const { number, screen, picture } = pictures[name];
      assert.equal(JSON.stringify(screen), JSON.stringify(JSON.parse(screenLines[number - 1])), name);
      assert.ok(frameIs(picture, RGBI[screen.border]), `${name}: the border`);
      const colours = new Set(screenOf(picture));
      assert.deepEqual([...colours].sort(), [RGBI[screen.fg], RGBI[screen.bg]].sort(), `${name}: the text in its colours`);
    }
    // 4:3 with the overscan around it, within 1%.
    const { box } = pictures.forecast.picture;
    const screenAspect = (box.w * 320 / 352) / (box.h * 200 / 228);
    assert.ok(Math.abs(screenAspect / (4 / 3) - 1) < 0.01, `the screen is ${box.w}x${box.h} with its frame: ${screenAspect}`);
  } finally {
    native.remove();
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});
