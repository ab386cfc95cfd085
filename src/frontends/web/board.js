// The page's side of a regatta board, when one serves it (it marks the page
// with <meta name="kelvano-board">): after the results, the offer to post
// the race, under a name asked once and kept; and ?watch=/entries/ID/recording,
// a recording of the board's played at once. Nothing of this runs elsewhere.
var kelvanoBoard = (function () {
  'use strict';
  const served = document.querySelector('meta[name="kelvano-board"]') !== null;
  const NAME_KEY = 'kelvano-board-name';
  let markReady = null;
  const ready = new Promise((resolve) => { markReady = resolve; });

  // A recording of this board's own: a path on the page's own origin, never another site's.
  const watched = served ? new URLSearchParams(location.search).get('watch') : null;
  if (watched && watched.startsWith('/') && !watched.startsWith('//') &&
      new URL(watched, location.href).origin === location.origin) {
    Promise.all([fetch(watched, { credentials: 'omit', redirect: 'error' }).then((r) => {
      if (!r.ok) throw new Error('the board has no such recording');
      return r.text();
    }), ready]).then(([text]) => setTimeout(() => kelvanoPage.openRecording(text), 0),
      (e) => kelvanoPage.status('cannot watch: ' + e.message));
  }

  let button = null, answer = null;
  function parts() {
    if (button) return;
    const after = document.getElementById('after');
    button = document.createElement('button');
    button.type = 'button';
    button.id = 'post';
    answer = document.createElement('span');
    answer.id = 'posted';
    after.append(' ', button, ' ', answer);
  }

  function nameToPostUnder() {
    let name = localStorage.getItem(NAME_KEY);
    if (!name) {
      name = (prompt('Your name on the board, 1 to 24 characters (a name is not a login):') || '').trim();
      if (name) localStorage.setItem(NAME_KEY, name);
    }
    return name;
  }

  async function post(day, recording) {
    const name = nameToPostUnder();
    if (!name) return;
    button.disabled = true;
    answer.textContent = 'posting...';
    try {
      const r = await fetch('/api/days/' + day + '/entries?name=' + encodeURIComponent(name), {
        method: 'POST', body: recording, headers: { 'Content-Type': 'text/plain' }, credentials: 'omit',
      });
      // A proxy in front of the board may answer with a page of its own
      // (502, 504): then the status is all there is to say.
      const said = await r.json().catch(() => null);
      if (said === null) {
        answer.textContent = 'The board could not take it: ' + r.status + (r.statusText ? ' ' + r.statusText : '');
        button.disabled = false;
      } else if (r.ok) {
        answer.textContent = 'The board sailed it: ' + said.placeText + ', score ' + said.score + ', rank ' + said.rank +
          ' on day ' + said.day + (r.status === 200 ? ' (posted before, as ' + said.name + ')' : '');
        const board = document.createElement('a');
        board.href = '/days/' + said.day;
        board.textContent = 'The board';
        answer.append(' ', board);
      } else {
        if (r.status === 400) localStorage.removeItem(NAME_KEY);  // the name: asked again next time
        answer.textContent = 'The board refused it: ' + said.error;
        button.disabled = false;
      }
    } catch (e) {
      answer.textContent = 'cannot reach the board: ' + e.message;
      button.disabled = false;
    }
  }

  // After a game: the offer, for a race of the player's own that finished.
  function offer(day, recording, line) {
    if (!served) return;
    parts();
    button.hidden = recording === null || line === null;
    button.disabled = false;
    button.textContent = 'Post to the board of day ' + day;
    button.onclick = () => {
      button.blur();
      post(day, recording);
    };
    answer.textContent = '';
  }

  return { ready: () => markReady(), offer };
})();
