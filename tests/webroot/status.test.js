// The Status screen: the supervisor's state in words, the app on top with
// its mode, the last error and the log; refreshed only while visible.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { browserSuite, LOG, skipReason, STATUS, text, visible, waitFor, withPage } from './harness/index.js';

const skip = skipReason();

describe('status screen', { skip }, () => {
  const suite = browserSuite({ before, after });
  const now = () => Math.floor(Date.now() / 1000);

  const rows = [
    {
      name: 'running',
      status: { state: 'running', pid: '4242', since: now() - 125, restarts: '2', error: '', reason: '' },
      title: 'Running',
      reason: 'The daemon runs as process 4242.',
      since: /^2 min \(since /,
      restarts: '2',
      startAgain: false,
    },
    {
      name: 'waiting',
      status: { state: 'waiting', pid: '', since: now() - 30, restarts: '0', error: '', reason: 'no power profile installed: /data/powercfg.json is missing' },
      title: 'Waiting',
      reason: 'no power profile installed: /data/powercfg.json is missing',
      since: /^[3-5]\d s \(since /,
      restarts: '0',
      startAgain: true,
    },
    {
      name: 'restarting',
      status: {
        state: 'restarting', pid: '', since: now() - 5, restarts: '7',
        error: 'Error: TOML parse error at line 6, column 8', reason: 'quillon stopped with an error; it starts again in 10 s',
      },
      title: 'Restarting',
      reason: 'quillon stopped with an error; it starts again in 10 s',
      since: /^\d\d? s \(since /,
      restarts: '7',
      lastError: 'Error: TOML parse error at line 6, column 8',
      startAgain: true,
    },
    {
      name: 'stopped',
      status: { state: 'stopped', pid: '', since: now() - 7200, restarts: '1', error: '', reason: 'the module is disabled in the root manager' },
      title: 'Stopped',
      reason: 'the module is disabled in the root manager',
      since: /^2 h 0 min \(since /,
      restarts: '1',
      startAgain: true,
    },
    {
      name: 'no status file',
      status: null,
      title: 'Stopped',
      reason: 'The module’s service has not started yet: there is no status file.',
      since: /^–$/,
      restarts: '–',
      startAgain: true,
    },
  ];

  for (const row of rows) {
    test(`renders ${row.name}`, async () => {
      const prepare = (device) => {
        if (row.status) device.setStatus(row.status);
        device.setForeground('org.example.reader', 3100);
        device.write(LOG, '2026-12-21 10:00:00 quillon 0.1.0 starting\n2026-12-21 10:00:05 Error: To many retries!\n');
      };
      await withPage(suite, { prepare }, async ({ page }) => {
        await waitFor('the state', async () => (await text(page, '#state-name')) === row.title);
        assert.equal(await text(page, '#state-reason'), row.reason);
        assert.match(await text(page, '#state-since'), row.since);
        assert.equal(await text(page, '#state-restarts'), row.restarts);
        assert.equal(await visible(page, '#start-again'), row.startAgain);
        assert.equal(await visible(page, '#last-error-card'), Boolean(row.lastError));
        if (row.lastError) assert.equal(await text(page, '#last-error'), row.lastError);
        await waitFor('the app on top', async () => (await text(page, '#now-app')) === 'org.example.reader');
        assert.equal(await text(page, '#now-mode'), 'gets balance');
        assert.match(await text(page, '#log'), /starting\n.*To many retries!$/);
      });
    });
  }

  test('refreshes while visible, and not while hidden', async () => {
    const prepare = (device) => device.setStatus({ state: 'running', pid: '10', since: now(), restarts: '0', error: '', reason: '' });
    await withPage(suite, { prepare }, async ({ page, device }) => {
      await waitFor('the first refresh', async () => (await text(page, '#state-name')) === 'Running');
      device.setStatus({ state: 'restarting', pid: '', since: now(), restarts: '1', error: 'Error: x', reason: 'it starts again in 10 s' });
      await waitFor('the next refresh', async () => (await text(page, '#state-name')) === 'Restarting', 5000);

      const setHidden = (hidden) =>
        page.evaluate((value) => {
          Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (value ? 'hidden' : 'visible') });
          document.dispatchEvent(new Event('visibilitychange'));
        }, hidden);
      await setHidden(true);
      await new Promise((resolve) => setTimeout(resolve, 500)); // a refresh under way ends
      const before = device.commands.length;
      await new Promise((resolve) => setTimeout(resolve, 4000));
      assert.equal(device.commands.length, before, 'commands ran while the page was hidden');

      await setHidden(false);
      await waitFor('a refresh once visible again', () => device.commands.length > before, 2000);
    });
  });
});
