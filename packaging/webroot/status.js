// The first screen: what the supervisor says of the daemon, the app on top
// and the mode it gets, the last error and the latest log lines.
import { explainLive, readLog, readStatus, startAgain } from './device.js';
import { $, formatSince } from './ui.js';

const STATE_NAMES = { running: 'Running', waiting: 'Waiting', restarting: 'Restarting', stopped: 'Stopped' };
const LOG_LINES = 12;

// One key=value per line; values hold no line feeds.
export function parseStatus(text) {
  const status = {};
  for (const line of text.split('\n')) {
    const equals = line.indexOf('=');
    if (equals > 0) status[line.slice(0, equals)] = line.slice(equals + 1);
  }
  return status;
}

function showDaemon(status) {
  const state = status ? status.state : 'stopped';
  $('daemon').dataset.state = STATE_NAMES[state] ? state : 'unknown';
  $('state-name').textContent = STATE_NAMES[state] ?? `Unknown state “${state}”`;
  let reason;
  if (!status) reason = 'The module’s service has not started yet: there is no status file.';
  else if (state === 'running') reason = status.pid ? `The daemon runs as process ${status.pid}.` : 'The daemon runs.';
  else reason = status.reason || 'No reason given.';
  $('state-reason').textContent = reason;
  $('state-since').textContent = status ? formatSince(Number(status.since)) : '–';
  $('state-restarts').textContent = status?.restarts || (status ? '0' : '–');
  $('start-again').hidden = state === 'running';
  $('last-error-card').hidden = !status?.error;
  $('last-error').textContent = status?.error ?? '';
}

function showNow(answer) {
  if (!answer.ok) {
    $('now-app').textContent = answer.problem || 'quillon-check found a problem';
    $('now-mode').textContent = '';
    $('now-reason').textContent = answer.message || answer.error || '';
    return;
  }
  $('now-app').textContent = answer.package ? answer.package : 'No app on top';
  $('now-mode').replaceChildren('gets ', Object.assign(document.createElement('b'), { textContent: answer.mode }));
  const facts = [answer.reason];
  if (answer.charging === true) facts.push('charging');
  $('now-reason').textContent = facts.filter(Boolean).join(' · ');
}

export async function refreshStatus() {
  const [status, answer, log] = await Promise.allSettled([readStatus(), explainLive(), readLog(LOG_LINES)]);
  if (status.status === 'fulfilled') showDaemon(status.value === null ? null : parseStatus(status.value));
  else $('state-reason').textContent = status.reason.message;
  if (answer.status === 'fulfilled') showNow(answer.value);
  else showNow({ ok: false, problem: 'Cannot ask quillon-check', message: answer.reason.message });
  if (log.status === 'fulfilled') $('log').textContent = log.value === null ? 'No log yet.' : log.value.trimEnd() || 'The log is empty.';
  else $('log').textContent = log.reason.message;
}

// Refreshes every few seconds while the page is visible and this screen is
// shown; nothing runs otherwise.
const PERIOD_MS = 3000;
let timer = null;
let refreshing = false;
let active = false;

const shouldRun = () => active && document.visibilityState === 'visible';

async function tick() {
  timer = null;
  refreshing = true;
  try {
    await refreshStatus();
  } finally {
    refreshing = false;
    if (shouldRun() && timer === null) timer = setTimeout(tick, PERIOD_MS);
  }
}

// Called when the screen is shown or left and when the page's visibility
// changes.
export function setStatusActive(shown) {
  active = shown;
  if (!shouldRun()) {
    clearTimeout(timer);
    timer = null;
  } else if (timer === null && !refreshing) {
    tick();
  }
}

export function initStatus() {
  $('start-again').addEventListener('click', async () => {
    const button = $('start-again');
    button.disabled = true;
    try {
      const result = await startAgain();
      const output = $('action-output');
      output.hidden = false;
      output.textContent = (result.stdout + (result.stderr ? `\n${result.stderr}` : '')).trim();
      await refreshStatus();
    } finally {
      button.disabled = false;
    }
  });
}
