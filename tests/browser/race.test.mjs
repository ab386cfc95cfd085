// A whole race played in the page by real key events, to the results; the
// recording the page offers replays natively to the same trace, transcript
// and debrief, and the canvas shows the screens the transcript names.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import {
  pageAndBrowserForTheTests, openPage, nextScreen, typeLine, readPicture, frameIs, screenOf,
  readFramePng, replayNatively, recordingOffered, debriefNatively, debriefShown, RGBI, sameLines, playToTheResults,
} from './support.mjs';

const site = pageAndBrowserForTheTests();

const DAY = 7, SPEED = 20;

test('a race played by key events replays natively to the same trace and debrief, and the canvas shows its screens', async () => {
  // The picture at least twice its size, so that the middle of each of its pixels shows its own colour.
  const page = await openPage(site.browser, site.server.url, `day=${DAY}&speed=${SPEED}&debug=trace`, { width: 720, height: 660 });
  const pictures = {};  // what the canvas showed at some of the waits, with the screen's number
  const player = { press: (key) => page.keyboard.press(key), type: (line) => typeLine(page, line), helm: () => page.keyboard.press('x') };
  const state = await playToTheResults(page, player, async (s, { setUpDone }) => {
    const screen = s.last;
    if (screen.wait === 'end') pictures.results ??= { number: s.count, screen, picture: await readPicture(page) };
    if (screen.mode === 'text' && screen.wait === 'key' && !pictures.forecast)
      pictures.forecast = { number: s.count, screen, picture: await readPicture(page) };
    if (screen.mode === 'graphics' && screen.wait === 'key')
      pictures.chart = { number: s.count, screen, picture: await readPicture(page) };
    if (setUpDone && screen.mode === 'graphics' && screen.wait === 'pause' && !pictures.step) {
      // A step of the race holds its picture for a moment only: read it
      // again when the game has gone on meanwhile.
      const picture = await readPicture(page);
      const still = await nextScreen(page, s.count - 1);
      if (still.count === s.count) pictures.step = { number: s.count, screen, picture };
    }
  });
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
