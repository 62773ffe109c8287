// What every browser test shares: why it cannot run here (if it cannot),
// the device with the page open on it, and small waits.
import fs from 'node:fs';
import { canBrowse, launch, openPage, stageWebroot } from './browser.js';
import { canSimulate, SimulatedDevice } from './device.js';
import { binaryPath } from './paths.js';

export * from './browser.js';
export * from './device.js';

// Why the browser tests cannot run here, or false.
export function skipReason() {
  const reason = canSimulate() ?? canBrowse();
  if (reason) return reason;
  for (const binary of ['quillon', 'quillon-check']) {
    if (!fs.existsSync(binaryPath(binary))) return `${binaryPath(binary)} is not built (make build)`;
  }
  return false;
}

// One browser and one staged webroot/ per test file.
export function browserSuite({ before, after }) {
  const suite = { browser: null, webroot: null };
  let session;
  before(async () => {
    suite.webroot = stageWebroot();
    session = await launch();
    suite.browser = session.browser;
  });
  after(async () => {
    await session?.close();
    if (suite.webroot) fs.rmSync(suite.webroot, { recursive: true, force: true });
  });
  return suite;
}

// A fresh device with the page open on it; both are closed afterwards.
export async function withPage(suite, options, body) {
  const device = await SimulatedDevice.create(options);
  try {
    options.prepare?.(device);
    const opened = await openPage(suite.browser, device, suite.webroot, options);
    try {
      await body({ device, ...opened });
      if (opened.errors.length) throw new Error(`the page threw: ${opened.errors.join('; ')}`);
    } finally {
      await opened.page.close();
    }
  } finally {
    await device.close();
  }
}

export async function waitFor(what, probe, timeoutMs = 10000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

export const text = (page, selector) => page.$eval(selector, (node) => node.textContent);
export const visible = (page, selector) => page.$eval(selector, (node) => !node.closest('[hidden]'));

export async function showScreen(page, name) {
  await page.click(`[data-screen=${name}]`);
  await page.waitForFunction((id) => !document.getElementById(id).hidden, {}, name);
}

// The Apps screen's row of a package, found by exact name.
export async function appRow(page, name) {
  await page.waitForFunction((pkg) => [...document.querySelectorAll('#app-list li')].some((li) => li.dataset.package === pkg), {}, name);
  return page.evaluateHandle((pkg) => [...document.querySelectorAll('#app-list li')].find((li) => li.dataset.package === pkg), name);
}

export async function pickMode(page, name, mode) {
  await showScreen(page, 'apps');
  const row = await appRow(page, name);
  const select = await row.$('select');
  await select.select(mode);
}

export async function answerDialog(page, value) {
  await page.waitForSelector('#dialog[open]');
  await page.click(`#dialog-buttons button[value=${value}]`);
  await page.waitForFunction(() => !document.getElementById('dialog').open);
}

// Presses Save and waits until the save is over: the bar gone (saved) or a
// dialog, a toast or an error in its place.
export async function pressSave(page) {
  await page.click('#save');
}

export const toastText = (page) =>
  waitFor('a toast', () => page.$eval('#toast', (node) => (!node.hidden ? node.textContent : '')));

// The configuration as the daemon's reader resolves it (quillon-check runs
// the daemon's own code), on the device.
export async function resolve(device, file = CONFIG_PATH) {
  const result = await device.exec(`/data/adb/modules/quillon/quillon-check --config '${file}' --json`, { record: false });
  return JSON.parse(result.stdout);
}
const CONFIG_PATH = '/data/media/0/Android/quillon/config.toml';
