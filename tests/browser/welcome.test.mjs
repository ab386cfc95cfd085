// A first visit: the page says what it is, a few words under the picture
// say how to play until the first key, and each new text screen is read
// out once to a screen reader, from a live region that holds its words.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pageAndBrowserForTheTests, openPage, nextScreen, typeLine } from './support.mjs';

const site = pageAndBrowserForTheTests();

// The words under the picture as they show, or null when hidden.
const intro = (page) => page.$eval('#intro', (e) => (e.checkVisibility() ? e.innerText.replace(/\s+/g, ' ').trim() : null));

test('the page describes itself, and until the first key says how to play, on a desk and on a phone', async () => {
  const desk = await openPage(site.browser, site.server.url, 'day=3&debug=trace');
  assert.match(await desk.$eval('meta[name="description"]', (m) => m.content), /^KELVANO: a sailing race .*typed/i);
  await nextScreen(desk, 0);
  const words = await intro(desk);
  assert.match(words, /sailing race/);
  assert.match(words, /typing/);
  assert.match(words, /F1: help\.$/);
  await desk.keyboard.press('Enter');
  assert.equal(await intro(desk), null, 'the first key takes the words away');
  assert.deepEqual(desk.errors, []);
  await desk.close();

  // A desktop's page is as tall as its window, with the words under the picture or without: nothing scrolls.
  const wide = await openPage(site.browser, site.server.url, 'day=3&debug=trace', { width: 1280, height: 800 });
  await nextScreen(wide, 0);
  const tall = () => wide.evaluate(() => [document.documentElement.scrollHeight, document.documentElement.scrollWidth]);
  assert.deepEqual(await tall(), [800, 1280]);
  await wide.keyboard.press('Enter');
  assert.deepEqual(await tall(), [800, 1280]);
  await wide.close();

  const phone = await openPage(site.browser, site.server.url, 'day=3&debug=trace', { width: 390, height: 844, touch: true });
  await nextScreen(phone, 0);
  assert.match(await intro(phone), /typing.*Tap the keys under the picture; Help shows the help\.$/);
  // The bar's buttons share one row on the phone.
  const tops = await phone.$$eval('#bar > label, #bar > button', (all) => all.map((e) => e.getBoundingClientRect().top));
  assert.equal(new Set(tops).size, 1, `the bar's buttons at ${tops.join(', ')}`);
  assert.deepEqual(phone.errors, []);
  await phone.close();
});

// A text screen's words as the page gives them: its rows with something on them, without trailing blanks.
const wordsOf = (screen) => screen.rows.map((r) => r.trimEnd()).filter((r) => r).join('\n');

test('each new text screen is put into the live region once, its words as the screen shows them', async () => {
  const page = await openPage(site.browser, site.server.url, 'day=3&debug=trace', {
    before: () => {
      window.said = [];
      document.addEventListener('DOMContentLoaded', () => {
        const region = document.getElementById('said');
        new MutationObserver(() => window.said.push(region.textContent)).observe(region, { childList: true, characterData: true, subtree: true });
      });
    },
  });
  assert.equal(await page.$eval('#said', (e) => e.getAttribute('aria-live')), 'polite');
  let s = await nextScreen(page, 0);
  while (s.last.wait !== 'line') s = await nextScreen(page, s.count);
  // Typing echoes on the screen, which is not a new one; a wrong answer asks again, which is.
  await typeLine(page, '0');
  s = await nextScreen(page, s.count);
  await typeLine(page, '5');
  // The forecast's screens, a key each, to the next question.
  for (s = await nextScreen(page, s.count); s.last.wait !== 'line'; s = await nextScreen(page, s.count))
    if (s.last.wait === 'key') await page.keyboard.press('Enter');

  const textScreens = (await page.evaluate(() => window.kelvanoTranscript))
    .filter((l) => l.startsWith('{"type":"screen"')).map((l) => JSON.parse(l)).filter((j) => j.mode === 'text').map(wordsOf);
  const expected = textScreens.filter((words, i) => i === 0 || words !== textScreens[i - 1]);
  assert.ok(expected.some((words) => words.endsWith('TO 10 :0\nENTER A NUMBER FROM 1 TO 10 :')), 'the question asked again is read again');
  assert.deepEqual(await page.evaluate(() => window.said), expected);
  assert.deepEqual(page.errors, []);
  await page.close();
});
