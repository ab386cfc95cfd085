// The page on a phone (390 x 844, touched): a tap on the picture brings up
// the keyboard, and a whole race is played by taps on the page's row of the
// game's keys alone, whose recording replays natively to the same trace.
// The picture, the keys and the status line fit the phone's width and
// height, and the results and the debrief fit it with no sideways scrolling.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  pageAndBrowserForTheTests, openPage, nextScreen, screens, promptOf, replayNatively, recordingOffered,
  sameLines, playToTheResults, watchStatuses, tapKey,
} from './support.mjs';

const site = pageAndBrowserForTheTests();

const PHONE = { width: 390, height: 844, touch: true };

// The key row's keys that are not dimmed, in the row's order.
const litKeys = (page) => page.$$eval('#keys button:not(.dim)', (keys) => keys.map((k) => k.dataset.key));

// Where an element lies in the window, in CSS pixels.
const box = (page, selector) => page.$eval(selector, (e) => {
  const r = e.getBoundingClientRect();
  return { top: r.top, bottom: r.bottom, left: r.left, right: r.right, width: r.width, lines: e.getClientRects().length };
});

// The contrast of an element's text on the bar's background, by the relative luminance of sRGB colours.
const contrastOnTheBar = (page, selector) => page.evaluate((selector) => {
  const rgb = (e, what) => getComputedStyle(e)[what].match(/\d+/g).slice(0, 3).map(Number);
  const luminance = ([r, g, b]) => {
    const linear = (c) => (c /= 255) <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
  };
  const [a, b] = [luminance(rgb(document.querySelector(selector), 'color')), luminance(rgb(document.getElementById('bar'), 'backgroundColor'))];
  return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
}, selector);

async function untilLineEntry(page) {
  let s = await nextScreen(page, 0);
  while (s.last.wait !== 'line') s = await nextScreen(page, s.count);
  return s;
}

test('a tap on the picture leaves the hidden entry focused, and what the keyboard types there reaches the game', async () => {
  const page = await openPage(site.browser, site.server.url, 'day=3&debug=trace', PHONE);
  const s = await untilLineEntry(page);
  assert.match(promptOf(s.last), /1 TO 10/);
  const stage = await box(page, '#stage');
  await page.evaluate(() => {
    window.entryBlurs = 0;
    document.getElementById('touch').addEventListener('focusout', () => window.entryBlurs++);
  });
  // The tap's mouse events, which follow its touch events, take the focus nowhere.
  await page.touchscreen.tap(stage.left + stage.width / 2, (stage.top + stage.bottom) / 2);
  await page.keyboard.sendCharacter('0');
  assert.deepEqual(await page.evaluate(() => [document.activeElement.id, window.entryBlurs]), ['touch', 0]);
  await tapKey(page, 'Enter');
  const after = await nextScreen(page, s.count);
  assert.ok(after.last.rows.some((r) => r.trimEnd() === 'ENTER A NUMBER FROM 1 TO 10 :0'), 'the 0 typed reached the entry');

  // Help shows the help, whose pages go on and back turn, until Back: the
  // status line names the keys by the labels the phone taps.
  await tapKey(page, 'F1');
  assert.equal(await page.$eval('#status', (e) => e.textContent), 'help: Help or Back goes back to the game');
  assert.deepEqual(await litKeys(page), ['F1', 'Escape', 'Backspace', 'Space']);
  await tapKey(page, 'Escape');
  // The 0 was refused: the status line says what the question takes.
  assert.equal(await page.$eval('#status', (e) => e.textContent),
    'not taken: it takes a whole number from 1 to 10 \u00b7 tap your answer, then Enter');
  assert.deepEqual(await litKeys(page), ['1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '.', '-', 'F1', 'Backspace', 'Enter']);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a race played by taps on the key row alone replays natively to the same trace, and the phone shows it all', async () => {
  const DAY = 7;
  const page = await openPage(site.browser, site.server.url, `day=${DAY}&speed=20&debug=trace`, { ...PHONE, before: watchStatuses });
  const tapLine = async (line) => {
    for (const c of line) await tapKey(page, c);
    await tapKey(page, 'Enter');
  };
  const player = { press: () => tapKey(page, 'Space'), type: tapLine, helm: () => tapKey(page, 'Space') };
  const lit = {};  // the keys lit at some of the waits
  const state = await playToTheResults(page, player, async (s) => {
    const prompt = s.last.wait === 'line' ? promptOf(s.last) : '';
    if (/Y OR N/.test(prompt)) lit.yesOrNo ??= await litKeys(page);
    if (/40 TO 50/.test(prompt)) lit.number ??= await litKeys(page);
    if (s.last.wait === 'key') lit.key ??= await litKeys(page);
  });
  assert.ok(state.tacked, 'the race key opened the tack dialog');
  // A screen that any key moves on lights Enter too.
  assert.deepEqual(lit, {
    key: ['F1', 'Space', 'Enter'],
    number: ['1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '.', '-', 'F1', 'Backspace', 'Enter'],
    yesOrNo: ['Y', 'N', 'F1', 'Backspace', 'Enter'],
  });

  // The results: the picture and the key row as wide as the phone, the
  // status line in sight, saying what the keys do, readable on its bar.
  await page.waitForFunction(() => !document.getElementById('after').hidden);
  const [stage, keys, status] = [await box(page, '#stage'), await box(page, '#keys'), await box(page, '#status')];
  assert.equal(stage.width, 390);
  assert.equal(keys.width, 390);
  assert.ok(stage.bottom <= keys.top && keys.bottom <= status.top && status.bottom <= 844, `picture to ${stage.bottom}, keys ${keys.top}-${keys.bottom}, status ${status.top}-${status.bottom}`);
  // The results give the place and the race's time, and name the phone's keys.
  assert.match(await page.$eval('#status', (e) => e.textContent),
    /^[1-6](st|nd|rd|th) of 6 \u00b7 race \d+ h \d+ min \u00b7 Enter: another day \u00b7 Help: help \u00b7 below: the debrief$/);
  // In the race the status line said how the phone takes the helm, and no key of a keyboard.
  const statuses = await page.evaluate(() => window.statusesSeen);
  assert.ok(statuses.includes('tap: take the helm'), statuses.join('\n'));
  for (const text of statuses) assert.doesNotMatch(text, /F1|Escape|PgDn|F11|Ctrl|any key|Page Down/, text);
  const contrast = await contrastOnTheBar(page, '#status');
  assert.ok(contrast >= 4.5, `the status line's contrast is ${contrast.toFixed(2)}`);
  assert.deepEqual(await litKeys(page), ['F1', 'Enter']);
  // The offers each on one line; the debrief as wide as the phone at most.
  for (const offer of ['#again', '#download', '#to-debrief']) assert.equal((await box(page, offer)).lines, 1, offer);
  // On the phone the debrief comes in its narrow form, each leg under the one before, at 14 pixels.
  const fits = await page.evaluate(() => {
    const [wide, text] = ['debrief-text', 'debrief-narrow'].map((id) => document.getElementById(id));
    return { page: document.documentElement.scrollWidth, text: text.scrollWidth, shown: text.clientWidth,
      font: parseFloat(getComputedStyle(text).fontSize), wideShown: wide.offsetParent !== null, lines: text.textContent.split('\n') };
  });
  assert.ok(fits.page <= 390 && fits.text <= fits.shown, `the page is ${fits.page} pixels wide, the debrief ${fits.text} of ${fits.shown}`);
  assert.ok(fits.font >= 14, `the debrief's font is ${fits.font} pixels`);
  assert.equal(fits.wideShown, false);
  const title = (words) => fits.lines.indexOf(' '.repeat(10) + words);
  assert.ok(title('windward mark') > 0 && title('windward mark') < title('wing mark') && title('wing mark') < title('finish'), fits.lines.join('\n'));

  const recording = await recordingOffered(page);
  assert.match(recording, new RegExp(`^seed ${DAY}$`, 'm'));
  const pageTrace = await page.evaluate(() => window.kelvanoTrace);
  const native = replayNatively(recording);
  try {
    assert.ok(pageTrace.length > 1000);
    sameLines(pageTrace, native.trace, 'the trace');
  } finally {
    native.remove();
  }

  // Enter after the results sails another day.
  const seen = (await screens(page)).count;
  await tapKey(page, 'Enter');
  await page.waitForFunction(() => document.getElementById('after').hidden && document.getElementById('debrief').hidden);
  await nextScreen(page, seen);
  assert.match(await page.title(), /^KELVANO - day \d+$/);
  assert.deepEqual(page.errors, []);
  await page.close();
});
