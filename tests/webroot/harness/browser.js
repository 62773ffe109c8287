// The page in headless Chromium at phone size, served from the staged
// webroot/ (exactly what the zip carries) under a made-up origin, with a
// test double of the manager's `ksu` bridge that runs each command on a
// simulated device.
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { REPO, SCREENSHOTS, chromiumPath } from './paths.js';

export const ORIGIN = 'http://webroot.invalid';
export const PHONE = { width: 412, height: 915, deviceScaleFactor: 1, isMobile: true, hasTouch: true };

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.png': 'image/png' };

let puppeteer = null;
try {
  puppeteer = (await import('puppeteer-core')).default;
} catch {
  // Reported by canBrowse().
}

export function canBrowse() {
  if (!puppeteer) return 'puppeteer-core is not installed: run `npm ci`';
  if (!fs.existsSync(path.join(REPO, 'node_modules/kernelsu/index.js'))) return 'kernelsu is not installed: run `npm ci`';
  const chromium = chromiumPath();
  if (spawnSync(chromium, ['--version']).status !== 0) return `no chromium at ${chromium} (apt-get install chromium)`;
  return null;
}

// The webroot/ that the zip would carry.
export function stageWebroot() {
  const dest = fs.mkdtempSync(path.join(os.tmpdir(), 'quillon-webroot-stage-'));
  execFileSync(path.join(REPO, 'scripts/stage-webroot.sh'), [path.join(dest, 'webroot')]);
  return path.join(dest, 'webroot');
}

export async function launch() {
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'quillon-chromium-'));
  const args = [
    '--headless',
    '--disable-gpu',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    `--user-data-dir=${userDataDir}`,
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true, args, pipe: true });
  return {
    browser,
    async close() {
      await browser.close();
      fs.rmSync(userDataDir, { recursive: true, force: true });
    },
  };
}

// The bridge as the manager provides it: exec runs the command with sh and
// calls back with the exit status and the output, which the manager
// collects line by line and joins without the final line feed.
function installBridge({ labels }) {
  window.ksu = {
    exec(command, options, callback) {
      window.__ksuExec(command, options).then(({ code, stdout, stderr }) => window[callback](code, stdout, stderr));
    },
    toast() {},
    fullScreen() {},
  };
  if (labels) {
    window.ksu.getPackagesInfo = (json) =>
      JSON.stringify(JSON.parse(json).filter((name) => name in labels).map((name) => ({ packageName: name, appLabel: labels[name] })));
  }
}

function icon(name, label) {
  let hue = 0;
  for (const c of name) hue = (hue * 31 + c.codePointAt(0)) % 360;
  const letter = [...label][0]?.replace(/[<&]/g, '') ?? '?';
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 48 48"><rect width="48" height="48" rx="12" fill="hsl(${hue} 55% 48%)"/>` +
    `<text x="24" y="32" font-family="sans-serif" font-size="22" font-weight="700" fill="#fff" text-anchor="middle">${letter}</text></svg>`;
}

const joinLines = (text) => text.split('\n').filter((line, i, all) => i < all.length - 1 || line !== '').join('\n');

// Opens the page on the device. `requests` collects every URL the page asks
// for outside webroot/ (each is refused: the page runs offline).
export async function openPage(browser, device, webroot, { dark = false, labels = null } = {}) {
  const page = await browser.newPage();
  await page.setViewport(PHONE);
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: dark ? 'dark' : 'light' }]);
  const outside = [];
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    const url = new URL(request.url());
    // The manager serves app icons under ksu://icon/<package>: a drawn one
    // for each app it has a label for.
    if (url.protocol === 'ksu:' && url.host === 'icon' && labels) {
      const name = decodeURIComponent(url.pathname.slice(1));
      if (name in labels) {
        request.respond({ status: 200, contentType: 'image/svg+xml', body: icon(name, labels[name]) });
        return;
      }
    }
    const file = path.join(webroot, url.pathname === '/' ? 'index.html' : url.pathname);
    if (url.origin === ORIGIN && file.startsWith(webroot) && fs.existsSync(file)) {
      request.respond({ status: 200, contentType: TYPES[path.extname(file)] ?? 'application/octet-stream', body: fs.readFileSync(file) });
    } else {
      outside.push(request.url());
      request.abort();
    }
  });
  await page.exposeFunction('__ksuExec', async (command) => {
    const result = await device.exec(command);
    return { code: result.code, stdout: joinLines(result.stdout), stderr: joinLines(result.stderr) };
  });
  await page.evaluateOnNewDocument(installBridge, { labels });
  await page.goto(`${ORIGIN}/index.html`);
  await page.waitForSelector('body[data-ready=true]');
  return { page, outside, errors };
}

export async function screenshot(page, name) {
  fs.mkdirSync(SCREENSHOTS, { recursive: true });
  const file = path.join(SCREENSHOTS, `${name}.png`);
  await page.screenshot({ path: file });
  return file;
}
