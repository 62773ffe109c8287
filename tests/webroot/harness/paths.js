// Where the tests find the repository, the build and the browser.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const REPO = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const BUILD = process.env.QUILLON_BUILD_DIR ?? path.join(REPO, 'build');

export function binaryPath(name) {
  return path.join(BUILD, name);
}

// Debian's chromium, or the one QUILLON_CHROMIUM names.
export function chromiumPath() {
  if (process.env.QUILLON_CHROMIUM) return process.env.QUILLON_CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(':')) {
    const candidate = path.join(dir, 'chromium');
    if (dir && fs.existsSync(candidate)) return candidate;
  }
  return '/usr/bin/chromium';
}

export const SCREENSHOTS = process.env.QUILLON_SCREENSHOT_DIR ?? path.join(BUILD, 'webroot-screenshots');
