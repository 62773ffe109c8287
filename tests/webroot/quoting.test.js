// Text from outside (package names from pm, file contents) stays inert on
// its way through command lines, the page and the file it writes.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { browserSuite, CONFIG, pickMode, pressSave, resolve, showScreen, skipReason, toastText, withPage } from './harness/index.js';

const skip = skipReason();

const HOSTILE = [
  "com.quote'; touch /tmp/pwned-quote; echo '",
  'com.subst$(touch /tmp/pwned-subst)',
  'com.back`touch /tmp/pwned-back`',
  'com.space name\tand tab',
  'com.new\nline; touch /tmp/pwned-newline',
  'com.markup<img src=x onerror="window.pwned=1">',
  'com.escapes"\\\\n\\u0041',
];
const MODES = ['powersave', 'balance', 'performance', 'fast'];

describe('untrusted text', { skip }, () => {
  const suite = browserSuite({ before, after });
  const canaries = (device) => ['quote', 'subst', 'back', 'newline'].filter((name) => device.exists(`/tmp/pwned-${name}`));

  test('the quoting helper gives sh back each text exactly', async () => {
    await withPage(suite, {}, async ({ page, device }) => {
      const echoed = await page.evaluate(async (texts) => {
        const { run, sh } = await import('/shell.js');
        const out = [];
        // The bar keeps a final line feed from being taken for the end of output.
        for (const value of texts) out.push((await run(sh`printf '%s|' ${value}`)).stdout);
        out.push((await run(sh`printf '%s|' ${texts}`)).stdout);
        return out;
      }, HOSTILE);
      assert.deepEqual(echoed, [...HOSTILE.map((value) => `${value}|`), HOSTILE.map((value) => `${value}|`).join('')]);
      assert.deepEqual(canaries(device), []);
      await assert.rejects(page.evaluate(async () => (await import('/shell.js')).quote('a\0b')), /NUL/);
      await assert.rejects(page.evaluate(async () => (await import('/shell.js')).run('id')), /built by sh/);
    });
  });

  test('hostile package names are listed, saved and resolved as themselves', async () => {
    const prepare = (device) => device.setPackages({ user: HOSTILE });
    await withPage(suite, { prepare }, async ({ page, device, outside }) => {
      await showScreen(page, 'apps');
      const expected = {};
      for (const [i, name] of HOSTILE.entries()) {
        await pickMode(page, name, MODES[i % MODES.length]);
        expected[name] = MODES[i % MODES.length];
      }
      assert.deepEqual(
        await page.$$eval('#app-list .label', (labels) => labels.map((label) => label.textContent).sort()),
        [...HOSTILE].sort(),
        'shown as text',
      );
      await pressSave(page);
      assert.equal(await toastText(page), 'Saved');
      assert.deepEqual((await resolve(device)).apps, expected);
      assert.deepEqual(canaries(device), []);
      assert.equal(await page.evaluate(() => window.pwned), undefined);
      assert.equal(await page.$('#app-list img'), null);
      assert.deepEqual(outside, []);

      // Read back from the file, the page shows the same names unchanged.
      await page.reload();
      await page.waitForSelector('body[data-ready=true]');
      await showScreen(page, 'apps');
      await page.waitForFunction((n) => document.querySelectorAll('#app-list li').length === n, {}, HOSTILE.length);
      const rows = await page.$$eval('#app-list li', (items) => items.map((li) => [li.dataset.package, li.querySelector('select').value]));
      assert.deepEqual(Object.fromEntries(rows), expected);
    });
  });

  test('file contents with shell syntax are written byte for byte', async () => {
    await withPage(suite, {}, async ({ page, device }) => {
      const draft = `${device.read(CONFIG)}\n# '$(touch /tmp/pwned-subst)' \`touch /tmp/pwned-back\` "'\\ ü 😀\n# no final line feed`;
      await showScreen(page, 'file');
      await page.$eval('#editor', (area, value) => {
        area.value = value;
        area.dispatchEvent(new Event('input'));
      }, draft);
      await pressSave(page);
      assert.equal(await toastText(page), 'Saved');
      assert.equal(device.read(CONFIG), draft);
      assert.deepEqual(canaries(device), []);
    });
  });
});
