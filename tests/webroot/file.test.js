// The File screen: a draft that quillon-check refuses is never saved, and
// its message is shown with the caret at the place, whatever characters
// stand before it.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { browserSuite, CONFIG, pressSave, resolve, showScreen, skipReason, text, toastText, visible, waitFor, withPage } from './harness/index.js';
import { REPO } from './harness/paths.js';

const skip = skipReason();
const TEMPLATE = fs.readFileSync(path.join(REPO, 'packaging/config.toml'), 'utf8');
const lineOf = (draft, marker) => draft.split('\n').findIndex((line) => line.includes(marker)) + 1;

async function typeDraft(page, draft) {
  await showScreen(page, 'file');
  await page.$eval('#editor', (area, value) => {
    area.value = value;
    area.dispatchEvent(new Event('input'));
  }, draft);
}

const selection = (page) => page.$eval('#editor', (area) => area.value.slice(area.selectionStart, area.selectionEnd));

describe('file screen', { skip }, () => {
  const suite = browserSuite({ before, after });

  const rows = [
    {
      name: 'a string where a list belongs',
      draft: TEMPLATE.replace('[performance]\n# Apps that get "performance".\nlist = []', '[performance]\n# Apps that get "performance".\nlist = "app.alpha"'),
      marker: 'list = "app.alpha"',
      column: 8,
      message: 'invalid type: string "app.alpha", expected a sequence',
      problem: /^The configuration config\.toml \(draft\) /,
      marked: '"app.alpha"',
    },
    {
      name: 'a wide character before the place (two UTF-16 units, one column)',
      draft: TEMPLATE.replace('onscreen_mode = "balance"', 'onscreen_mode = "😀" x'),
      marker: 'onscreen_mode = "😀" x',
      column: 21,
      message: 'invalid key-value pair, expected `#`, newline',
      marked: 'x',
    },
    {
      name: 'a marked span of several bytes (carets count bytes)',
      draft: TEMPLATE.replace('[fast]\n# Apps that get "fast".\nlist = []', '[fast]\n# Apps that get "fast".\nlist = "ü" # ü'),
      marker: 'list = "ü" # ü',
      column: 8,
      message: 'invalid type: string "ü", expected a sequence',
      marked: '"ü"',
    },
    {
      name: 'a mode that does not exist (no place)',
      draft: TEMPLATE.replace('onscreen_mode = "balance"', 'onscreen_mode = "Balanced"'),
      marker: null,
      message: 'illegal Mode',
    },
  ];

  for (const row of rows) {
    test(`refuses ${row.name}, leaving the file untouched`, async () => {
      await withPage(suite, {}, async ({ page, device }) => {
        const before = device.read(CONFIG);
        await typeDraft(page, row.draft);
        assert.equal(await visible(page, '#save-bar'), true);
        await pressSave(page);
        assert.equal(await toastText(page), 'Not saved: the draft has an error');
        assert.equal(await text(page, '#error-message'), row.message);
        if (row.problem) assert.match(await text(page, '#error-problem'), row.problem);
        if (row.marker) {
          const line = lineOf(row.draft, row.marker);
          assert.equal(await text(page, '#error-place'), `Line ${line}, column ${row.column}`);
          assert.equal(await selection(page), row.marked, 'the caret marks the place');
          assert.equal(await text(page, '#error-line mark'), row.marked);
          assert.equal(await text(page, '#error-line'), `${line} | ${row.marker}`);
        } else {
          assert.equal(await text(page, '#error-place'), '');
        }
        assert.equal(device.read(CONFIG), before, 'config.toml untouched');
        assert.equal(device.exists(`${CONFIG}.draft`), false, 'no draft left beside it');
        assert.equal(await visible(page, '#save-bar'), true, 'the edit is still pending');
      });
    });
  }

  test('Check reports without writing; a fixed draft then saves', async () => {
    await withPage(suite, {}, async ({ page, device }) => {
      const before = device.read(CONFIG);
      const broken = TEMPLATE.replace('[balance]\n# Apps that get "balance".\nlist = []', '[balance]\n# Apps that get "balance".\nlist = [');
      await typeDraft(page, broken);
      await page.click('#check');
      await waitFor('the check', () => visible(page, '#file-error'));
      assert.match(await text(page, '#error-place'), /^Line \d+, column \d+$/);
      assert.equal(device.read(CONFIG), before);
      assert.equal(device.exists(`${CONFIG}.draft`), false);

      const fixed = TEMPLATE.replace('[balance]\n# Apps that get "balance".\nlist = []', "[balance]\n# Apps that get \"balance\".\nlist = ['org.example.reader'] # mine");
      await typeDraft(page, fixed);
      await page.click('#check');
      await waitFor('the check', async () => (await text(page, '#check-result')).startsWith('No problems'));
      assert.equal(await visible(page, '#file-error'), false);
      assert.equal(device.read(CONFIG), before, 'a check writes nothing');

      await pressSave(page);
      assert.equal(await toastText(page), 'Saved');
      assert.equal(device.read(CONFIG), fixed, 'the text exactly as typed');
      assert.deepEqual((await resolve(device)).apps, { 'org.example.reader': 'balance' });
    });
  });

  test('a broken file on disk is shown with its error, and the other screens wait for a fix', async () => {
    const config = TEMPLATE.replace('offscreen_mode = "powersave"', 'offscreen_mode = 3');
    await withPage(suite, { config }, async ({ page }) => {
      await showScreen(page, 'file');
      await waitFor('the error', () => visible(page, '#file-error'));
      assert.equal(await text(page, '#error-message'), 'invalid type: integer `3`, expected a string');
      assert.match(await text(page, '#error-problem'), /^The configuration config\.toml /);
      assert.equal(await page.$eval('#editor', (area) => area.value), config);
      await showScreen(page, 'apps');
      assert.match(await text(page, '#apps-notice'), /has an error/);
      await showScreen(page, 'modes');
      assert.equal(await page.$eval('#onscreen-mode', (select) => select.disabled), true);
    });
  });
});
