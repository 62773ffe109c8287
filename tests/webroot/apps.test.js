// The Apps and Modes screens and saving: what the page writes is what the
// daemon's own reader resolves, and a file with more in it than the layout
// is never rewritten silently.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  answerDialog, appRow, browserSuite, CONFIG, pickMode, pressSave, resolve, showScreen, skipReason, text, toastText,
  visible, waitFor, withPage,
} from './harness/index.js';
import { REPO } from './harness/paths.js';
import { renderLayout } from '../../packaging/webroot/toml.js';

const skip = skipReason();
const TEMPLATE = fs.readFileSync(path.join(REPO, 'packaging/config.toml'), 'utf8');
// The default file with apps in its lists, written by hand (one line per list).
const withLists = (lists) => TEMPLATE.replace(/^\[(\w+)\]\n((?:#.*\n)*)list = \[\]$/gm, (all, table, comments) =>
  lists[table] ? `[${table}]\n${comments}list = [${lists[table].map((name) => `'${name}'`).join(', ')}]` : all);
// The same as the page writes it.
const inLayout = (apps) => renderLayout(TEMPLATE, { onscreen: 'balance', offscreen: 'powersave', apps: new Map(Object.entries(apps)) });

const savedRows = (page) => page.$$eval('#app-list li.changed', (items) => items.map((li) => li.dataset.package));

describe('apps and modes', { skip }, () => {
  const suite = browserSuite({ before, after });
  const prepare = (device) =>
    device.setPackages({ user: ['com.example.game', 'com.example.maps', 'org.example.reader'], system: ['com.android.settings'] });

  const rows = [
    { name: 'an app to fast', config: TEMPLATE, pick: ['com.example.game', 'fast'], expect: { 'com.example.game': 'fast' } },
    { name: 'an app to powersave', config: TEMPLATE, pick: ['org.example.reader', 'powersave'], expect: { 'org.example.reader': 'powersave' } },
    {
      name: 'an app from performance back to the default',
      config: inLayout({ 'com.example.maps': 'performance', 'com.example.game': 'performance' }),
      pick: ['com.example.maps', ''],
      expect: { 'com.example.game': 'performance' },
    },
    {
      name: 'a system app, shown behind the switch',
      config: TEMPLATE,
      system: true,
      pick: ['com.android.settings', 'balance'],
      expect: { 'com.android.settings': 'balance' },
    },
  ];

  for (const row of rows) {
    test(`picking ${row.name} and saving writes what the reader resolves`, async () => {
      await withPage(suite, { config: row.config, prepare }, async ({ page, device }) => {
        await showScreen(page, 'apps');
        if (row.system) await page.click('#system-apps');
        const [name, mode] = row.pick;
        await pickMode(page, name, mode);
        assert.deepEqual(await savedRows(page), [name], 'the changed row is marked');
        assert.equal(await visible(page, '#save-bar'), true);
        await pressSave(page);
        assert.equal(await toastText(page), 'Saved');
        const resolved = await resolve(device);
        assert.equal(resolved.ok, true, JSON.stringify(resolved));
        assert.deepEqual(resolved.apps, row.expect);
        assert.match(device.read(CONFIG), /^# quillon configuration\n/, 'the default layout, with its comments');
        assert.deepEqual(await savedRows(page), [], 'no row is marked once saved');
        assert.equal(await visible(page, '#save-bar'), false);
        assert.equal(device.exists(`${CONFIG}.bak`), false, 'no backup of a file that the layout holds whole');
        assert.equal(device.exists(`${CONFIG}.draft`), false);
      });
    });
  }

  test('the two default modes, each any of the seven', async () => {
    await withPage(suite, { prepare }, async ({ page, device }) => {
      await showScreen(page, 'modes');
      assert.deepEqual(await page.$$eval('#onscreen-mode option', (o) => o.map((x) => x.value)),
        ['init', 'standby', 'powersave', 'balance', 'performance', 'fast', 'pedestal']);
      assert.equal((await page.$$('#mode-meanings dd')).length, 7);
      await page.select('#onscreen-mode', 'pedestal');
      await page.select('#offscreen-mode', 'standby');
      await showScreen(page, 'apps');
      await appRow(page, 'com.example.game');
      assert.match(await text(page, '#apps-count'), /default: pedestal/);
      await pressSave(page);
      assert.equal(await toastText(page), 'Saved');
      const resolved = await resolve(device);
      assert.equal(resolved.onscreen_mode, 'pedestal');
      assert.equal(resolved.offscreen_mode, 'standby');
    });
  });

  test('search finds apps by name and by the label the manager offers', async () => {
    const labels = { 'com.example.maps': 'Atlas', 'com.example.game': 'Star Racer' };
    await withPage(suite, { prepare, labels }, async ({ page }) => {
      await showScreen(page, 'apps');
      await appRow(page, 'com.example.game');
      const shown = () => page.$$eval('#app-list li', (items) => items.map((li) => li.dataset.package));
      assert.deepEqual(await shown(), ['com.example.maps', 'org.example.reader', 'com.example.game'], 'sorted by label');
      await page.type('#search', 'atl');
      assert.deepEqual(await shown(), ['com.example.maps']);
      await page.$eval('#search', (input) => (input.value = ''));
      await page.type('#search', 'READER');
      assert.deepEqual(await shown(), ['org.example.reader']);
    });
  });

  test('a file with more than the layout holds is kept as config.toml.bak, after asking', async () => {
    const config = `${withLists({ fast: ['com.example.game'] })}\n# my own note\n[extra]\ncolour = 'blue'\n`;
    await withPage(suite, { config, prepare }, async ({ page, device }) => {
      await pickMode(page, 'com.example.maps', 'performance');

      await pressSave(page);
      await page.waitForSelector('#dialog[open]');
      assert.match(await text(page, '#dialog-detail'), /^Not in the new file:\n# my own note\n\[extra\]\ncolour = 'blue'$/);
      await answerDialog(page, 'cancel');
      assert.equal(device.read(CONFIG), config, 'cancelled: untouched');

      await pressSave(page);
      await answerDialog(page, 'save');
      assert.equal(await toastText(page), 'Saved; the old file is config.toml.bak');
      assert.equal(device.read(`${CONFIG}.bak`), config);
      const resolved = await resolve(device);
      assert.deepEqual(resolved.apps, { 'com.example.game': 'fast', 'com.example.maps': 'performance' });
      assert.doesNotMatch(device.read(CONFIG), /my own note/);
    });
  });
});
