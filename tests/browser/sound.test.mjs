// A recording opened on the page plays at the page's speed, and its tones
// reach Web Audio at their times and frequencies: the speaker as in the window.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pageAndBrowserForTheTests, openPage, nextScreen, playNatively, sleep, SET_UP } from './support.mjs';

const site = pageAndBrowserForTheTests();

// Keys in the race open the helm's dialog, every question answered no.
const SAILED = SET_UP + 'line N\n'.repeat(12);
const TICK_SECONDS = 1 / 18.2, SPEED = 25;

// The speaker's tones of a native run: when each starts and how long it lasts, in virtual seconds.
function tonesOf(transcript) {
  let busyUntil = 0;
  return transcript.map((l) => JSON.parse(l)).filter((j) => j.type === 'tone').map((j) => {
    const length = Math.round(j.ticks * TICK_SECONDS * 1e6) / 1e6;
    const start = Math.max(j.t, busyUntil);
    busyUntil = start + length;
    return { hz: j.hz, start, length, queued: j.t };
  });
}

// Three computer yachts round a mark, then the player: 330 Hz three times, then 988 Hz.
const ROUNDING = [330, 330, 330, 988];
function roundingIn(tones) {
  return tones.findIndex((_, i) => ROUNDING.every((hz, k) => tones[i + k]?.hz === hz));
}

test('the tones of a mark rounding are scheduled at their times and frequencies', async () => {
  let day = 0, tones, first;
  for (; day < 200; day++) {
    tones = tonesOf(playNatively(SAILED, day));
    first = roundingIn(tones);
    if (first >= 0) break;
  }
  assert.ok(first >= 0, 'a day with three computer roundings before the player\'s');

  // Every oscillator the page makes is watched: its frequencies with their times, and its stop.
  const page = await openPage(site.browser, site.server.url, `speed=${SPEED}&debug=trace`, {
    before: () => {
      window.waves = [];
      const create = AudioContext.prototype.createOscillator;
      AudioContext.prototype.createOscillator = function () {
        const wave = create.call(this), watched = { type: null, frequencies: [], stop: null };
        window.waves.push(watched);
        const set = wave.frequency.setValueAtTime.bind(wave.frequency);
        wave.frequency.setValueAtTime = (hz, at) => (watched.frequencies.push({ hz, at }), set(hz, at));
        const stop = wave.stop.bind(wave);
        wave.stop = (at) => ((watched.stop = at), stop(at));
        const start = wave.start.bind(wave);
        wave.start = (at) => ((watched.type = wave.type), start(at));
        return wave;
      };
    },
  });
  await nextScreen(page, 0);
  const folder = mkdtempSync(join(tmpdir(), 'kelvano-sound-'));
  try {
    writeFileSync(join(folder, 'day.txt'), `seed ${day}\n${SAILED}`);
    await (await page.$('#open')).uploadFile(join(folder, 'day.txt'));
    const wanted = first + ROUNDING.length;
    const end = Date.now() + 60000;
    let heard = [];
    while (heard.length < wanted) {
      assert.ok(Date.now() < end, `${heard.length} of ${wanted} tones scheduled`);
      await sleep(100);
      // A tone lasts to the next one on its oscillator, the last one to its stop.
      heard = await page.evaluate(() => window.waves.flatMap((w) => w.frequencies.map((f, i) =>
        ({ hz: f.hz, start: f.at, end: i + 1 < w.frequencies.length ? w.frequencies[i + 1].at : w.stop, type: w.type }))));
    }
    assert.equal(await page.title(), `KELVANO - replay of day ${day}`, 'the recording\'s day plays');
    const stretch = 1 / SPEED;
    for (let k = first; k < wanted; k++) {
      const [virtual, real] = [tones[k], heard[k]];
      assert.equal(real.hz, virtual.hz, `tone ${k}`);
      assert.equal(real.type, 'square');
      assert.ok(Math.abs((real.end - real.start) - virtual.length * stretch) < 1e-6, `tone ${k} lasts 10 ticks`);
      if (k === first) continue;
      const gap = (virtual.start - tones[k - 1].start) * stretch, heardGap = real.start - heard[k - 1].start;
      // Tones queued while another sounds follow it exactly; the others keep the game's time.
      const tolerance = virtual.queued < tones[k - 1].start + tones[k - 1].length ? 1e-6 : 0.03;
      assert.ok(Math.abs(heardGap - gap) < tolerance, `tone ${k} starts ${heardGap} s after the one before, not ${gap}`);
    }
  } finally {
    rmSync(folder, { recursive: true });
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});
