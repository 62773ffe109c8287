// Each screen at phone size, light and dark, on a device whose supervisor
// runs the daemon: a screenshot of each, and what the page must never do
// (ask for anything outside webroot/, throw, outgrow its budget).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  browserSuite, CONFIG, LOG, MODDIR, PHONE, pickMode, pressSave, screenshot, showScreen, skipReason, text, toastText, visible, waitFor,
  withPage,
} from './harness/index.js';
import { REPO } from './harness/paths.js';
import { renderLayout } from '../../packaging/webroot/toml.js';

const skip = skipReason();
const TEMPLATE = fs.readFileSync(path.join(REPO, 'packaging/config.toml'), 'utf8');
const APPS = {
  'com.example.game': ['Star Racer', 'fast'],
  'com.example.maps': ['Atlas Maps', 'performance'],
  'org.example.reader': ['Reader', 'powersave'],
  'org.example.chat': ['Chat', null],
  'org.example.camera': ['Camera', null],
  'org.example.music': ['Music', 'balance'],
};

describe('every screen', { skip }, () => {
  const suite = browserSuite({ before, after });

  test('the staged webroot/ stays under 100 KB', () => {
    const bytes = fs.readdirSync(suite.webroot).reduce((sum, name) => sum + fs.statSync(path.join(suite.webroot, name)).size, 0);
    assert.ok(bytes < 100 * 1024, `${bytes} bytes`);
  });

  for (const dark of [false, true]) {
    const theme = dark ? 'dark' : 'light';
    test(`in the ${theme} theme at ${PHONE.width}x${PHONE.height}`, async (t) => {
      const apps = new Map(Object.entries(APPS).filter(([, [, mode]]) => mode).map(([name, [, mode]]) => [name, mode]));
      const config = renderLayout(TEMPLATE, { onscreen: 'balance', offscreen: 'powersave', apps });
      const labels = Object.fromEntries(Object.entries(APPS).map(([name, [label]]) => [name, label]));
      const prepare = (device) => {
        device.setPackages({ user: Object.keys(APPS), system: ['com.android.settings'] });
        device.setForeground('com.example.maps', 5120);
      };
      await withPage(suite, { config, labels, dark, prepare }, async ({ page, device, outside }) => {
        await device.exec(`sh ${MODDIR}/service.sh`);
        await waitFor('the daemon to run', async () => (await text(page, '#state-name')) === 'Running', 15000);
        await waitFor('the log', async () => /starting/.test(await text(page, '#log')), 5000);
        await waitFor('the app on top', async () => (await text(page, '#now-mode')) === 'gets performance', 5000);
        const shots = [await screenshot(page, `status-${theme}`)];

        await pickMode(page, 'org.example.chat', 'performance');
        assert.equal(await visible(page, '#save-bar'), true);
        shots.push(await screenshot(page, `apps-${theme}`));

        await showScreen(page, 'modes');
        await page.select('#offscreen-mode', 'standby');
        shots.push(await screenshot(page, `modes-${theme}`));

        await page.click('#discard');
        await showScreen(page, 'file');
        await page.$eval('#editor', (area) => {
          area.value = area.value.replace("list = [\n  'com.example.game',\n]", "list = [\n  'com.example.game'\n  'com.example.maps',\n]");
          area.dispatchEvent(new Event('input'));
        });
        await pressSave(page);
        assert.equal(await toastText(page), 'Not saved: the draft has an error');
        await page.$eval('#toast', (node) => (node.hidden = true));
        shots.push(await screenshot(page, `file-${theme}`));

        assert.deepEqual(outside, [], 'nothing fetched from outside webroot/');
        assert.ok(device.exists(LOG));
        assert.match(device.read(CONFIG), /'com\.example\.game',/, 'the refused draft left the file alone');
        t.diagnostic(`screenshots: ${shots.join(' ')}`);
      });
    });
  }
});
