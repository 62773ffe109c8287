// End to end on the simulated device: the module's real supervisor
// (service.sh) runs the real daemon, and the page drives both.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { browserSuite, CONFIG, MODDIR, pickMode, pressSave, skipReason, text, toastText, visible, waitFor, withPage } from './harness/index.js';

const skip = skipReason();
const DESCRIPTOR = '{"entry": "/data/powercfg.sh", "features": {"strict": true, "pedestal": false}}\n';

// The profile script's calls: [{at (seconds), mode, pkg}].
function calls(device) {
  if (!device.exists('/e2e/profile.calls')) return [];
  return device.read('/e2e/profile.calls').trim().split('\n').map((line) => {
    const [at, mode, pkg = ''] = line.split(' ');
    return { at: Number(at), mode, pkg };
  });
}

describe('on the simulated device', { skip }, () => {
  const suite = browserSuite({ before, after });

  test('the page moves an app to fast and the daemon calls the profile with fast within two ticks', async (t) => {
    const prepare = (device) => {
      device.setPackages({ user: ['com.example.game', 'com.example.maps'] });
      device.setForeground('com.example.game', 4711);
    };
    await withPage(suite, { prepare }, async ({ page, device }) => {
      await device.exec(`sh ${MODDIR}/service.sh`);
      await waitFor('the daemon to run', async () => (await text(page, '#state-name')) === 'Running', 15000);
      await waitFor('the first mode', () => calls(device).some((call) => call.mode === 'balance' && call.pkg === 'com.example.game'), 5000);
      await waitFor('the app on top', async () => (await text(page, '#now-app')) === 'com.example.game');
      assert.equal(await text(page, '#now-mode'), 'gets balance');

      await pickMode(page, 'com.example.game', 'fast');
      await pressSave(page);
      assert.equal(await toastText(page), 'Saved');
      // The rename over config.toml changed the file's ctime: the moment of the save.
      const saved = fs.statSync(device.at(CONFIG)).ctimeMs / 1000;
      const fast = await waitFor('the call with fast', () => calls(device).find((call) => call.mode === 'fast'), 5000);
      assert.equal(fast.pkg, 'com.example.game');
      t.diagnostic(`fast came ${(fast.at - saved).toFixed(2)} s after the save`);
      assert.ok(fast.at > saved && fast.at - saved < 2.5, `fast came ${(fast.at - saved).toFixed(2)} s after the save`);

      await page.click('[data-screen=status]');
      await waitFor('the new mode on the Status screen', async () => (await text(page, '#now-mode')) === 'gets fast', 5000);
    });
  });

  test('a waiting supervisor is started again from the Status screen', async () => {
    await withPage(suite, { descriptor: DESCRIPTOR }, async ({ page, device }) => {
      await device.exec('rm /data/powercfg.json');
      await device.exec(`sh ${MODDIR}/service.sh`);
      await waitFor('the waiting state', async () => (await text(page, '#state-name')) === 'Waiting', 15000);
      assert.match(await text(page, '#state-reason'), /powercfg\.json/);
      assert.equal(await visible(page, '#start-again'), true);

      device.write('/data/powercfg.json', DESCRIPTOR);
      await page.click('#start-again');
      await waitFor('the action to finish', () => visible(page, '#action-output'), 20000);
      assert.match(await text(page, '#action-output'), /Starting quillon again[\s\S]*State: running/);
      await waitFor('the running state', async () => (await text(page, '#state-name')) === 'Running', 5000);
      assert.equal(await visible(page, '#start-again'), false);
    });
  });
});
