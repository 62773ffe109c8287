// A configuration changed on disk after the page read it is never
// overwritten blindly: the page shows the file as it is now and asks.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  answerDialog, browserSuite, CONFIG, pickMode, pressSave, resolve, showScreen, skipReason, text, toastText, visible, waitFor,
  withPage,
} from './harness/index.js';
import { REPO } from './harness/paths.js';
import { renderLayout } from '../../packaging/webroot/toml.js';

const skip = skipReason();
const TEMPLATE = fs.readFileSync(path.join(REPO, 'packaging/config.toml'), 'utf8');
const inLayout = (apps) => renderLayout(TEMPLATE, { onscreen: 'balance', offscreen: 'powersave', apps: new Map(Object.entries(apps)) });

describe('a concurrent change on disk', { skip }, () => {
  const suite = browserSuite({ before, after });
  const prepare = (device) => device.setPackages({ user: ['com.example.game', 'com.example.maps'] });
  const theirs = inLayout({ 'com.example.maps': 'powersave' });

  const rows = [
    { answer: 'cancel', file: theirs, pending: true },
    { answer: 'load', file: theirs, pending: false, apps: { 'com.example.maps': 'powersave' } },
    { answer: 'overwrite', file: inLayout({ 'com.example.game': 'fast' }), pending: false },
  ];

  for (const row of rows) {
    test(`is shown, and "${row.answer}" does what it says`, async () => {
      await withPage(suite, { prepare }, async ({ page, device }) => {
        await pickMode(page, 'com.example.game', 'fast');
        device.write(CONFIG, theirs, 0o664); // someone else saves meanwhile
        await pressSave(page);
        await page.waitForSelector('#dialog[open]');
        assert.equal(await text(page, '#dialog-title'), 'config.toml changed on disk');
        assert.equal(await text(page, '#dialog-detail'), theirs);
        assert.equal(device.read(CONFIG), theirs, 'nothing written while asking');
        await answerDialog(page, row.answer);
        if (row.answer !== 'cancel') await toastText(page);
        assert.equal(device.read(CONFIG), row.file);
        assert.equal(await visible(page, '#save-bar'), row.pending);
        if (row.apps) {
          await showScreen(page, 'apps');
          await waitFor('the rows from disk', async () =>
            (await page.$$eval('#app-list li', (items) => items.map((li) => li.querySelector('select').value))).join() === ',powersave');
        }
        assert.equal((await resolve(device)).ok, true);
      });
    });
  }

  test('also for an edit on the File screen', async () => {
    await withPage(suite, {}, async ({ page, device }) => {
      await showScreen(page, 'file');
      const mine = `${TEMPLATE}# mine\n`;
      await page.$eval('#editor', (area, value) => {
        area.value = value;
        area.dispatchEvent(new Event('input'));
      }, mine);
      device.write(CONFIG, `${TEMPLATE}# theirs\n`, 0o664);
      await pressSave(page);
      await answerDialog(page, 'overwrite');
      assert.equal(await toastText(page), 'Saved');
      assert.equal(device.read(CONFIG), mine);
    });
  });
});
