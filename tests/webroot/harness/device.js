// A simulated phone for the page's tests: a directory tree that becomes the
// root of a private mount namespace, with the host's /usr and /etc bound in
// read-only, and Android's tools stubbed in /system/bin. Commands run there
// with sh through nsenter, so the page's command lines change real files of
// the tree and nothing on the host. Needs root.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { REPO, binaryPath } from './paths.js';

export const MODDIR = '/data/adb/modules/quillon';
export const CONFIG = '/data/media/0/Android/quillon/config.toml';
export const STATUS = '/dev/quillon/status';
export const LOG = '/data/media/0/Android/quillon/quillon.log';

const TOOLS = path.join(REPO, 'tests/webroot/harness/tools');

// Builds the namespace: everything below runs in a fresh mount namespace,
// whose last process (the holder) is chrooted into the tree and sleeps.
const SETUP = String.raw`
set -e
r=$1
for d in usr etc; do
  mkdir -p "$r/$d"
  mount --bind "/$d" "$r/$d"
  mount -o remount,bind,ro "$r/$d"
done
for l in bin lib lib64 sbin; do [ -e "/$l" ] && ln -sfn "usr/$l" "$r/$l"; done
for f in null zero urandom random; do
  : > "$r/dev/$f"
  mount --bind "/dev/$f" "$r/dev/$f"
done
mount -t proc proc "$r/proc"
echo ready
exec chroot "$r" /bin/sleep infinity
`;

export function canSimulate() {
  if (process.getuid?.() !== 0) return 'the simulated device needs root (a private mount namespace)';
  for (const tool of ['unshare', 'nsenter', 'chroot']) {
    if (spawnSync('sh', ['-c', `command -v ${tool}`]).status !== 0) return `${tool} is missing (util-linux)`;
  }
  return null;
}

export class SimulatedDevice {
  static async create(options = {}) {
    const device = new SimulatedDevice();
    await device.#build(options);
    return device;
  }

  #dir;
  #holder;
  commands = [];

  get root() {
    return path.join(this.#dir, 'root');
  }

  // Host path of a path on the device.
  at(devicePath) {
    return path.join(this.root, devicePath);
  }

  write(devicePath, text, mode = 0o644) {
    const file = this.at(devicePath);
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, text, { mode });
    fs.chmodSync(file, mode);
  }

  read(devicePath) {
    return fs.readFileSync(this.at(devicePath), 'utf8');
  }

  exists(devicePath) {
    return fs.existsSync(this.at(devicePath));
  }

  // What `pm list packages -3` (user) and `-s` (system) print, as given.
  setPackages({ user = [], system = [] }) {
    this.write('/e2e/packages.user', user.map((name) => `package:${name}\n`).join(''));
    this.write('/e2e/packages.system', system.map((name) => `package:${name}\n`).join(''));
  }

  // What dumpsys tells: the app on top and the screen.
  setForeground(pkg, pid, screenOn = true) {
    this.write('/e2e/foreground', `${pkg} ${pid}\n`);
    this.write('/e2e/screen', screenOn ? 'on\n' : 'off\n');
  }

  // The supervisor's status file, as the module's service writes it.
  setStatus(fields) {
    const text = Object.entries(fields).map(([key, value]) => `${key}=${value}\n`).join('');
    this.write(STATUS, text);
  }

  async #build({ config, descriptor } = {}) {
    this.#dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quillon-webroot-'));
    fs.chmodSync(this.#dir, 0o755);
    for (const dir of ['dev', 'proc', 'tmp', 'data/local/tmp', 'data/media/0/Android/quillon', 'e2e', 'system/bin']) {
      fs.mkdirSync(this.at(dir), { recursive: true });
    }
    fs.chmodSync(this.at('tmp'), 0o1777);
    for (const tool of fs.readdirSync(TOOLS)) {
      fs.copyFileSync(path.join(TOOLS, tool), this.at(`/system/bin/${tool}`));
      fs.chmodSync(this.at(`/system/bin/${tool}`), 0o755);
    }
    this.write('/e2e/props/sys.boot_completed', '1\n');
    this.write('/e2e/props/ro.product.cpu.abi', 'arm64-v8a\n');
    this.write('/sys/class/power_supply/battery/status', 'Discharging\n');
    this.setPackages({});
    this.setForeground('com.android.launcher3', 1200);
    this.write('/data/powercfg.json', descriptor ?? '{"entry": "/data/powercfg.sh", "features": {"strict": true, "pedestal": false}}\n');
    // The profile script records each call with the time it came.
    this.write('/data/powercfg.sh', '#!/bin/sh\necho "$(date +%s.%N) $1 $pkg" >> /e2e/profile.calls\n', 0o755);
    this.#installModule();
    this.write(CONFIG, config ?? fs.readFileSync(path.join(REPO, 'packaging/config.toml'), 'utf8'), 0o664);
    await this.#enter();
  }

  #installModule() {
    const moddir = this.at(MODDIR);
    fs.mkdirSync(moddir, { recursive: true });
    for (const name of fs.readdirSync(path.join(REPO, 'packaging'))) {
      const from = path.join(REPO, 'packaging', name);
      if (fs.statSync(from).isFile() && !name.endsWith('.in')) fs.copyFileSync(from, path.join(moddir, name));
    }
    fs.writeFileSync(path.join(moddir, 'module.prop'), 'id=quillon\nname=quillon\nversion=0.0.0-test\nversionCode=1\n');
    for (const binary of ['quillon', 'quillon-check']) {
      fs.copyFileSync(binaryPath(binary), path.join(moddir, binary));
      fs.chmodSync(path.join(moddir, binary), 0o755);
    }
  }

  #enter() {
    return new Promise((resolve, reject) => {
      const holder = spawn('unshare', ['--mount', '--propagation', 'private', 'sh', '-c', SETUP, 'setup', this.root], {
        stdio: ['ignore', 'pipe', 'pipe'],
      });
      let output = '';
      const fail = (why) => reject(new Error(`cannot enter the simulated device: ${why}\n${output}`));
      holder.on('error', (error) => fail(error.message));
      holder.on('exit', (code) => fail(`the namespace ended with status ${code}`));
      holder.stderr.on('data', (data) => (output += data));
      holder.stdout.on('data', (data) => {
        output += data;
        if (output.includes('ready')) {
          holder.removeAllListeners('exit');
          this.#holder = holder;
          resolve();
        }
      });
    });
  }

  // Runs a command line with sh on the device, as root, with Android's
  // tools first on PATH. Resolves to {code, stdout, stderr} once sh has
  // ended: a background process that keeps the output open (as a shell
  // function started with `&` does) gets half a second more, then is no
  // longer listened to.
  exec(command, { timeoutMs = 20000, record = true } = {}) {
    if (record) this.commands.push(command);
    return new Promise((resolve, reject) => {
      const child = spawn('nsenter', ['-t', String(this.#holder.pid), '-m', '-r', '-w', 'sh', '-c', command], {
        env: { PATH: '/system/bin:/usr/bin:/bin', HOME: '/', LANG: 'C.UTF-8' },
        stdio: ['ignore', 'pipe', 'pipe'],
      });
      const out = [];
      const err = [];
      let status = null;
      let done = false;
      const finish = () => {
        if (done) return;
        done = true;
        clearTimeout(timer);
        clearTimeout(grace);
        child.stdout.destroy();
        child.stderr.destroy();
        resolve({
          code: status,
          stdout: Buffer.concat(out).toString('utf8'),
          stderr: Buffer.concat(err).toString('utf8'),
        });
      };
      let grace = null;
      const timer = setTimeout(() => child.kill('SIGKILL'), timeoutMs);
      child.stdout.on('data', (data) => out.push(data));
      child.stderr.on('data', (data) => err.push(data));
      child.on('error', reject);
      child.on('exit', (code, signal) => {
        status = code ?? 128 + (os.constants.signals[signal] ?? 0);
        grace = setTimeout(finish, 500);
      });
      child.on('close', () => status !== null && finish());
    });
  }

  // The processes that run inside the tree (the holder aside): those whose
  // root directory is the tree's.
  #devicePids() {
    const rootOf = (pid) => {
      try {
        const stat = fs.statSync(`/proc/${pid}/root/`);
        return `${stat.dev}:${stat.ino}`;
      } catch {
        return null;
      }
    };
    const ours = rootOf(this.#holder.pid);
    return fs
      .readdirSync('/proc')
      .filter((name) => /^\d+$/.test(name) && Number(name) !== this.#holder.pid && rootOf(name) === ours)
      .map(Number);
  }

  async close() {
    if (this.#holder) {
      for (let round = 0; round < 20; round++) {
        const pids = this.#devicePids();
        if (!pids.length) break;
        for (const pid of pids) {
          try {
            process.kill(pid, 'SIGKILL');
          } catch {
            // Gone already.
          }
        }
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      const ended = new Promise((resolve) => this.#holder.once('exit', resolve));
      this.#holder.kill('SIGKILL');
      await ended;
    }
    // The mounts lived only in the namespace: on the host these are plain,
    // empty directories.
    fs.rmSync(this.#dir, { recursive: true, force: true });
  }
}
