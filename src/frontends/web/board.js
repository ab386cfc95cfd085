// The page's side of a regatta board, when one serves it (it marks the page
// with <meta name="kelvano-board" content="ITS CLOCK">): with no day in the
// address the page sails the board's today; before a race a line says which
// board it is for, or that its day's board is closed and the race is for
// practice; after the results the offer to post the race, under a name
// asked once, kept and shown beside it, and then the leader's race to race;
// ?watch=/entries/ID/recording, a recording of the board's played at once;
// and ?ghost=/entries/ID/recording, one fetched before the game starts and
// raced as its ghost. Nothing of this runs elsewhere.
var kelvanoBoard = (function () {
  'use strict';
  const mark = document.querySelector('meta[name="kelvano-board"]');
  const served = mark !== null;
  const NAME_KEY = 'kelvano-board-name';
  const query = new URLSearchParams(location.search);
  let markReady = null;
  const ready = new Promise((resolve) => { markReady = resolve; });

  // The board's clock as it served the page, going on with the page's own,
  // and the board's rule for the days it takes: from 14 hours before a day
  // begins in UTC until 12 hours after it ends.
  const servedAt = served ? Number(mark.content) : 0, loadedAt = performance.now();
  const DAY_ZERO = 946684800, DAY = 86400, HOUR = 3600;
  const boardNow = () => servedAt + (performance.now() - loadedAt) / 1000;
  const today = () => Math.floor((boardNow() - DAY_ZERO) / DAY);
  const begins = (day) => DAY_ZERO + day * DAY;
  const closes = (day) => begins(day) + DAY + 12 * HOUR;
  const takesPosts = (day) => boardNow() >= begins(day) - 14 * HOUR && boardNow() < closes(day);
  const utc = (seconds) => new Date(seconds * 1000).toISOString().slice(0, 16).replace('T', ' ') + ' UTC';
  const boardName = location.host;

  // The page's arguments: the board's today when the address names no day
  // (with a ghost, the day is the ghost's).
  function address(search) {
    if (!served) return search;
    const q = new URLSearchParams(search);
    if (q.has('day') || q.has('ghost')) return search;
    q.set('day', String(today()));
    return '?' + q.toString();
  }

  // A recording of this board's own: a path on the page's own origin, never another site's.
  const ownPath = (path) => path !== null && path.startsWith('/') && !path.startsWith('//') &&
    new URL(path, location.href).origin === location.origin;
  const fetchRecording = (path) => fetch(path, { credentials: 'omit', redirect: 'error' }).then((r) => {
    if (!r.ok) throw new Error('the board has no such recording');
    return r.text();
  });
  const watched = served ? query.get('watch') : null;
  let watching = null;  // whose race the watch is, once its recording plays
  if (ownPath(watched)) {
    Promise.all([fetchRecording(watched), ready]).then(([text]) => setTimeout(() => {
      watching = { by: query.get('by'), rank: query.get('rank') };
      kelvanoPage.openRecording(text, true);
    }, 0), (e) => kelvanoPage.status('cannot watch: ' + e.message));
  }

  // The ghost to race, fetched before the game starts (page.js waits for it):
  // its recording's text, or why there is none.
  const ghostAddress = served ? query.get('ghost') : null;
  const raced = { text: null, fault: null };
  const ghostFetched = ghostAddress === null ? Promise.resolve()
    : !ownPath(ghostAddress) ? Promise.resolve().then(() => { raced.fault = 'no ghost: its address is not one of this board\u2019s own'; })
    : fetchRecording(ghostAddress).then((text) => { raced.text = text; }, (e) => { raced.fault = 'no ghost: ' + e.message; });

  const element = (tag, properties) => Object.assign(document.createElement(tag), properties);
  const line = document.getElementById('board');
  let button = null, who = null, nameForm = null, nameInput = null, nameDone = null;
  function parts() {
    if (button) return;
    button = element('button', { type: 'button', id: 'post' });
    who = element('span', { id: 'posting-as' });
    document.getElementById('after').append(' ', button, ' ', who);
    nameInput = element('input', { id: 'board-name', type: 'text', autocomplete: 'nickname', spellcheck: false });
    nameDone = element('button', { type: 'button', id: 'name-done' });
    nameForm = element('span', { id: 'name-form', hidden: true });
    const label = element('label', { htmlFor: 'board-name', textContent: 'Your name on the board, 1 to 24 characters (a name is not a login): ' });
    nameForm.append(label, nameInput, ' ', nameDone);
  }
  // The line's words, and links after them.
  function say(text, ...links) {
    line.replaceChildren(text);
    for (const [href, words] of links) line.append(' ', element('a', { href, textContent: words }));
    line.hidden = false;
  }
  const todaysRace = () => ['/', 'Sail today\'s race'];
  const dayBoard = (day) => ['/days/' + day, 'The board of day ' + day];

  // Before each game: what it is for; `ghost`: it sails beside one.
  function playing(day, replay, ghost) {
    if (!served) return;
    if (button) button.hidden = who.hidden = true;
    if (replay) {
      if (watching && watching.by)
        say('Watching ' + watching.by + '\u2019s race' + (watching.rank ? ', rank ' + watching.rank : '') +
          ' on the board of day ' + day + '.', dayBoard(day));
      else line.hidden = true;
      watching = null;
    } else if (ghost) {
      say('Day ' + day + ' against a ghost, the magenta diamond on the chart: the race it sailed, at the same race time' +
        (takesPosts(day) ? '; the board at ' + boardName + ' takes posts until ' + utc(closes(day)) : '') +
        '.', dayBoard(day));
    } else if (takesPosts(day)) {
      say('Day ' + day + ', for the board at ' + boardName + ': it takes posts until ' +
        utc(closes(day)) + '.', dayBoard(day));
    } else {
      say('Day ' + day + '\u2019s board is closed: this race is for practice.', todaysRace());
    }
  }

  const storedName = () => localStorage.getItem(NAME_KEY) || '';
  function showName() {
    const name = storedName();
    who.replaceChildren();
    if (!name) return;
    const change = element('a', { href: '#', textContent: 'change' });
    change.addEventListener('click', (e) => {
      e.preventDefault();
      askName(null);
    });
    who.append('posting as ' + name + ' \u00b7 ', change);
  }
  // The name, asked in the board's line; `then` posts under it once given.
  function askName(then, why) {
    const said = [...line.childNodes], shown = !line.hidden;
    line.replaceChildren(nameForm);
    if (why) line.prepend(why + ' ');
    line.hidden = false;
    nameForm.hidden = false;
    nameInput.value = storedName();
    nameDone.textContent = then ? 'Post' : 'Keep';
    const done = () => {
      const name = nameInput.value.trim();
      if (!name) return;
      localStorage.setItem(NAME_KEY, name);
      nameForm.hidden = true;
      // What the line said before, back again.
      line.replaceChildren(...said);
      line.hidden = !shown;
      showName();
      if (then) then(name);
    };
    nameDone.onclick = done;
    nameInput.onkeydown = (e) => {
      if (e.key === 'Enter') done();
    };
    nameInput.focus();
  }

  async function post(day, recording, name) {
    button.disabled = true;
    say('Posting to the board at ' + boardName + '...');
    try {
      const r = await fetch('/api/days/' + day + '/entries?name=' + encodeURIComponent(name), {
        method: 'POST', body: recording, headers: { 'Content-Type': 'text/plain' }, credentials: 'omit',
      });
      // A proxy in front of the board may answer with a page of its own
      // (502, 504): then the status is all there is to say.
      const said = await r.json().catch(() => null);
      if (said === null) {
        say('The board could not take it: ' + r.status + (r.statusText ? ' ' + r.statusText : '') +
          '. The recording is yours to download.', todaysRace());
        button.disabled = false;
      } else if (r.ok) {
        button.hidden = who.hidden = true;
        // The day's first entry, to race next as a ghost.
        const board = await fetch('/api/days/' + said.day, { credentials: 'omit' }).then((d) => d.ok ? d.json() : null)
          .catch(() => null);
        const leader = board && board.entries && board.entries.length ? [['/?ghost=' + board.entries[0].recording, 'Race the leader']] : [];
        if (r.status === 200) say('Already on the board as ' + said.name + ', rank ' + said.rank + '.', dayBoard(said.day), ...leader);
        else say('On the board: ' + said.placeText + ', score ' + said.score + ', rank ' + said.rank + ' of day ' +
          said.day + '.', dayBoard(said.day), ...leader);
      } else if (r.status === 400 && /name/.test(said.error)) {
        // The name: asked again.
        button.disabled = false;
        askName((again) => post(day, recording, again), 'The board refused the name: ' + said.error + '.');
      } else {
        say('The board refused it: ' + said.error + '. The recording is yours to download.', todaysRace());
        // A day the board no longer takes is never offered again.
        button.hidden = who.hidden = !takesPosts(day) || r.status === 403 || r.status === 410 || r.status === 422;
        button.disabled = false;
      }
    } catch (e) {
      say('Cannot reach the board at ' + boardName + ': ' + e.message + '.', todaysRace());
      button.disabled = false;
    }
  }

  // After a game: the offer, for a race of the player's own that finished,
  // on a day the board takes now.
  function offer(day, recording, result) {
    if (!served) return;
    parts();
    const own = recording !== null && result !== null;
    button.hidden = who.hidden = !own || !takesPosts(day);
    button.disabled = false;
    if (own && !takesPosts(day)) say('Day ' + day + '\u2019s board is closed: this race was for practice.', todaysRace());
    button.textContent = 'Post to the board of day ' + day;
    showName();
    button.onclick = () => {
      button.blur();
      const name = storedName();
      if (name) post(day, recording, name);
      else askName((given) => post(day, recording, given));
    };
  }

  return { ready: () => markReady(), address, playing, offer, ghostFetched: () => ghostFetched, ghost: () => raced };
})();
