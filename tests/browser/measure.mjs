// The page's budgets, measured in headless Chromium on this machine
// (scripts/measure-web): its size, how soon the title is drawn, the
// processor time of a held screen, and how soon a key is echoed.
import { readFileSync, readdirSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { servePage, startBrowser, openPage, nextScreen, sleep, PAGE } from './support.mjs';

const html = readFileSync(PAGE);
console.log(`size: ${html.length} bytes, ${gzipSync(html, { level: 9 }).length} gzip-compressed`);

const server = await servePage();
const browser = await startBrowser();

// Every picture put on the canvas, with its time since the navigation began.
const watchDrawing = () => {
  window.drawn = [];
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    window.drawn.push(performance.now());
    return put.apply(this, args);
  };
  // A key's echo is in time when it is drawn before the next animation frame.
  window.echoes = [];
  window.addEventListener('keydown', () => {
    const pressed = performance.now();
    requestAnimationFrame(() => window.echoes.push(window.drawn.some((t) => t >= pressed)));
  });
};

const titles = [];
for (let run = 0; run < 5; run++) {
  const page = await openPage(browser, server.url, 'day=1', { before: watchDrawing, width: 1024, height: 768 });
  while (!(await page.evaluate(() => window.drawn.length))) await sleep(10);
  titles.push(await page.evaluate(() => window.drawn[0]));
  await page.close();
}
titles.sort((a, b) => a - b);
console.log(`title drawn after navigation: median ${titles[2].toFixed(0)} ms, slowest ${titles[4].toFixed(0)} ms of 5`);

// The renderer processes' processor time, from /proc.
function rendererTicks() {
  let ticks = 0;
  for (const pid of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const cmdline = readFileSync(`/proc/${pid}/cmdline`, 'latin1');
      if (!cmdline.includes('chromium') || !cmdline.includes('--type=renderer')) continue;
      const fields = readFileSync(`/proc/${pid}/stat`, 'latin1').split(') ')[1].split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);  // utime, stime
    } catch {
      // gone meanwhile
    }
  }
  return ticks;
}
async function heldShare(seconds) {
  const before = rendererTicks(), start = Date.now();
  await sleep(seconds * 1000);
  return (rendererTicks() - before) / 100 / ((Date.now() - start) / 1000);  // ticks of 1/100 s
}

{
  // A long pause on the title at a tenth of the speed, then the blinking cursor of a key wait.
  const page = await openPage(browser, server.url, 'day=1&speed=0.1&debug=trace', { before: watchDrawing, width: 1024, height: 768 });
  await nextScreen(page, 0);
  await sleep(1000);
  console.log(`a pause held: ${(100 * await heldShare(8)).toFixed(1)}% of one core in the renderer`);
  let s = await nextScreen(page, 0, 60000);
  while (s.last.wait !== 'line') s = await nextScreen(page, s.count, 60000);
  await sleep(1000);
  console.log(`a line entry with its blinking cursor held: ${(100 * await heldShare(8)).toFixed(1)}% of one core in the renderer`);
  for (const key of '12345678') {
    await page.keyboard.press(key);
    await sleep(150);
  }
  for (let i = 0; i < 8; i++) {
    await page.keyboard.press('Backspace');
    await sleep(150);
  }
  const echoes = await page.evaluate(() => window.echoes);
  console.log(`keys echoed before the next animation frame: ${echoes.filter((e) => e).length} of ${echoes.length}`);
  await page.close();
}
await browser.close();
await server.close();
